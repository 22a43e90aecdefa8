#include "emulatorport.h"
#include "files.h"
#include "guitest.h"
#include "readeremulator.h"
#include "samplewaveview.h"
#include "soundpage.h"
#include "texts.h"
#include "tlemuprocess.h"
#include "wavmaker.h"

#include <QAccessible>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTabWidget>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using tl::test::FileBytes;
using namespace tl;
using tl::test::MakePythonWav;
using tl::test::StrHead;
using tl::test::StrLine;

namespace {

// Back from a restart before the link first looks for it.
const QString EmuPort = test::FastEmulatorPort();

// The lines of the report on a sine (line 0 is its heading).
QString SinLine(int line)
{
    return StrLine(TStr::SoundFromSin, line);
}
QString Points(int n)
{
    return SinLine(1).arg(n);
}
QString Period(int period, int hz)
{
    return SinLine(2).arg(period).arg(hz);
}
QString Amplitude(TStr id, int line, int from, int to)
{
    return StrLine(id, line).arg(from).arg(to);
}
// "Writing n bytes at address a" as the report gives it.
QString UploadLine(int bytes, const QString &address)
{
    return Str(TStr::SoundUploadLine).arg(bytes).arg(address);
}

// Levels as the text file holds them.
QByteArray TextLines(const QList<int> &levels)
{
    QByteArray text;
    for (int l : levels)
        text += QByteArray::number(l) + "\r\n";
    return text;
}

} // namespace

class TestSoundPage : public QObject, private TWindowFixture<>
{
    Q_OBJECT
private:
    QTemporaryDir Dir;
    TSoundPage *Page = nullptr;
    QLineEdit *Edit(const QString &name) { return Find<QLineEdit>(*Page, name); }
    QCheckBox *Box(const QString &name) { return Find<QCheckBox>(*Page, name); }
    void Press(const QString &name) { Find<QAbstractButton>(*Page, name)->click(); }
    QString Text(const QString &name) { return Find<QLabel>(*Page, name)->text(); }
    QStringList Report() { return Find<QPlainTextEdit>(*Page, u"M_SNDinfo"_s)->toPlainText().split(u'\n'); }
    QProgressBar *Bar() { return Find<QProgressBar>(*Page, u"SndProgress"_s); }
    // The fields for a sine of n levels written to the text file `log`.
    void SineFields(const QString &count, const QString &log)
    {
        Edit(u"E_snum"_s)->setText(count);
        Edit(u"E_SNDlogfile"_s)->setText(Dir.filePath(log));
    }
    void WaitForUploadEnd() { TL_WAIT_VERIFY(!Page->Uploading(), 15000); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(Dir.isValid());
        InstallEmulatorPorts();
    }
    void init()
    {
        Begin();
        Page = Find<TSoundPage>(Make(), u"pVoice"_s);
    }
    void cleanup() { End(); }

    void initialState()
    {
        QCOMPARE(Edit(u"E_sndaddr"_s)->text(), u"4096"_s);
        QCOMPARE(Edit(u"E_snul"_s)->text(), u"647"_s);
        QCOMPARE(Edit(u"E_smax"_s)->text(), u"647"_s);
        QCOMPARE(Edit(u"E_sinperiod"_s)->text(), u"9"_s);
        QVERIFY(Edit(u"E_snum"_s)->text().isEmpty());
        QVERIFY(Box(u"CB_sndlog"_s)->isChecked());
        QVERIFY(!Box(u"CB_SNDnotwrite"_s)->isChecked());
        QVERIFY(!Find<QPushButton>(*Page, u"B_writeSNDfile"_s)->isEnabled());
        QCOMPARE(Find<QPushButton>(*Page, u"B_writeSNDsin"_s)->text(), u"Записать в считыватель sin"_s);
        // No figures and no progress before there is anything to show.
        for (const QString &label : {u"L_slen"_s, u"L_sndwrsnum"_s, u"L_sndwraddr"_s})
            QCOMPARE(Text(label), QString());
        QVERIFY(Find<QProgressBar>(*Page, u"SndProgress"_s)->isHidden());
    }

    // Sines written to the text file only, and what the report says of them.
    void sine_data()
    {
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("period");
        QTest::addColumn<QString>("zero");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("initial settings")
            << u"9"_s << u"9"_s << u"647"_s
            << QStringList{SinLine(0), Points(9), Period(9, 1000), Amplitude(TStr::SoundFromSin, 3, 0, 1294)}
            << TextLines({647, 1063, 1284, 1207, 868, 426, 87, 10, 231});
        QTest::newRow("period 7") << u"3"_s << u"7"_s << u"647"_s << QStringList{Points(3), Period(7, 1285)}
                                  << TextLines({647, 1153, 1278});
        QTest::newRow("empty count") << QString() << u"9"_s << u"647"_s << QStringList{Points(0)} << QByteArray();
        QTest::newRow("not a number") << u"many"_s << u"9"_s << u"647"_s << QStringList{Points(0)} << QByteArray();
        // Levels below 0 are kept as their low 16 bits.
        QTest::newRow("zero below amplitude")
            << u"9"_s << u"9"_s << u"0"_s << QStringList{Amplitude(TStr::SoundFromSin, 3, -647, 647)}
            << TextLines({0, 416, 637, 560, 221, 65315, 64976, 64899, 65120});
        QTest::newRow("hex period") << u"2"_s << u"$4"_s << u"647"_s << QStringList{Period(4, 2250)}
                                    << TextLines({647, 1294});
    }
    void sine()
    {
        QFETCH(QString, count);
        QFETCH(QString, period);
        QFETCH(QString, zero);
        QFETCH(QStringList, lines);
        QFETCH(QByteArray, text);
        const QString log = QString::fromUtf8(QTest::currentDataTag()) + u".txt"_s;
        SineFields(count, log);
        Edit(u"E_sinperiod"_s)->setText(period);
        Edit(u"E_snul"_s)->setText(zero);
        Box(u"CB_SNDnotwrite"_s)->setChecked(true);
        Press(u"B_writeSNDsin"_s);
        const QStringList report = Report();
        for (const QString &line : lines)
            QVERIFY2(report.contains(line), qPrintable(report.join(u" | "_s)));
        QCOMPARE(report.last(), Str(TStr::SoundTextFileWrite).arg(Dir.filePath(log)));
        QCOMPARE(FileBytes(Dir.filePath(log)), text);
        QVERIFY(Prompter->Errors.isEmpty());
    }

    // The wave shows what a press would send, and follows the fields as they change.
    void wave()
    {
        TSampleWaveView *wave = Page->Wave;
        QCOMPARE(wave->Source(), TSampleWaveView::None); // no count yet
        QAccessibleInterface *access = QAccessible::queryAccessibleInterface(wave);
        QCOMPARE(access->role(), QAccessible::Graphic);
        QCOMPARE(access->text(QAccessible::Name), u"Форма сигнала"_s);
        // The description from the wave's own texts (a language file sets them).
        const auto sineFit = [wave](int fit, int of) {
            return wave->SineText() + u": "_s + wave->FitText().arg(fit).arg(of);
        };

        SineFields(u"9"_s, u"sine.txt"_s);
        QTRY_COMPARE(wave->Levels().size(), 9);
        QCOMPARE(wave->Source(), TSampleWaveView::Sine);
        QCOMPARE(wave->Levels(), (QList<quint16>{647, 1063, 1284, 1207, 868, 426, 87, 10, 231}));
        QCOMPARE(access->text(QAccessible::Description), sineFit(9, 9));
        Edit(u"E_snul"_s)->setText(u"700"_s);
        QTRY_COMPARE(wave->Levels().first(), quint16(700));

        // Six bytes below the top of memory: three samples fit, the rest are drawn red.
        Edit(u"E_sndaddr"_s)->setText(u"65530"_s);
        QTRY_COMPARE(wave->Address(), qint64(65530));
        QCOMPARE(access->text(QAccessible::Description), sineFit(3, 9));
        auto *pages = Find<QTabWidget>(*Window, u"Pages"_s);
        pages->setTabVisible(pages->indexOf(Page), true);
        pages->setCurrentWidget(Page);
        Window->show();
        QVERIFY(QTest::qWaitForWindowExposed(Window.get()));
        const QImage image = wave->grab().toImage();
        int red = 0;
        for (int x = 0; x < image.width(); ++x)
            for (int y = 0; y < image.height(); ++y)
                red += image.pixelColor(x, y) == QColor(Qt::red);
        QVERIFY(red > 0);
        Edit(u"E_snum"_s)->setText(u"400"_s);
        Edit(u"E_sndaddr"_s)->setText(u"65000"_s);
        QTRY_COMPARE(access->text(QAccessible::Description), sineFit(268, 400));
        Shot(*Window, u"sound-wave"_s);
        Edit(u"E_sndaddr"_s)->setText(u"4096"_s);

        // A WAV file chosen: its levels after scaling, as the text file gets them.
        const QString wav = Dir.filePath(u"wave.wav"_s);
        if (!MakePythonWav(wav, {0, 1000, -2000, 500}))
            QSKIP("python3 could not write a WAV file");
        Edit(u"E_snul"_s)->setText(u"647"_s);
        Prompter->File = wav;
        Press(u"B_selectSNDfile"_s);
        QTRY_COMPARE(wave->Source(), TSampleWaveView::Wav);
        // 647 * v / 2000 + 647, halves to even.
        QCOMPARE(wave->Levels(), (QList<quint16>{647, 971, 0, 809}));
        Box(u"CB_SNDnotwrite"_s)->setChecked(true);
        Press(u"B_writeSNDfile"_s);
        QCOMPARE(FileBytes(Dir.filePath(u"wave.log"_s)), TextLines({647, 971, 0, 809}));
    }

    void textOutputAndRefusals()
    {
        // Neither text nor writing: only the report lines.
        SineFields(u"9"_s, u"none.txt"_s);
        Box(u"CB_sndlog"_s)->setChecked(false);
        Box(u"CB_SNDnotwrite"_s)->setChecked(true);
        Press(u"B_writeSNDsin"_s);
        QCOMPARE(Report().size(), 4);
        QVERIFY(!QFile::exists(Dir.filePath(u"none.txt"_s)));

        // No reader: the request line, then why nothing was written. A non-number
        // address gives 1000.
        Box(u"CB_SNDnotwrite"_s)->setChecked(false);
        Edit(u"E_sndaddr"_s)->setText(u"abc"_s);
        Press(u"B_writeSNDsin"_s);
        QCOMPARE(Report().mid(Report().size() - 2),
                 (QStringList{UploadLine(18, u"1000 (0x03E8)"_s), Str(TStr::SoundUploadNotConnected)}));
        QVERIFY(!Page->Uploading());

        // A text file that cannot be written says so.
        Box(u"CB_sndlog"_s)->setChecked(true);
        Box(u"CB_SNDnotwrite"_s)->setChecked(true);
        Edit(u"E_SNDlogfile"_s)->setText(Dir.filePath(u"no/such/dir/x.txt"_s));
        Press(u"B_writeSNDsin"_s);
        QVERIFY(Report().last().startsWith(StrHead(TStr::SoundTextFileFailed)));
    }

    // Settings that make no sense end in an error box, and nothing is written.
    void errors_data()
    {
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("period");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("error");
        QTest::newRow("period 0") << u"9"_s << u"0"_s << u"4096"_s << Str(TStr::SoundZeroPeriod);
        QTest::newRow("count above 32767 at 4096")
            << u"40000"_s << u"9"_s << u"4096"_s << Str(TStr::SoundUploadTooHigh).arg(65534).arg(u"4096 (0x1000)"_s);
        QTest::newRow("last byte past the top")
            << u"1"_s << u"9"_s << u"$FFFF"_s << Str(TStr::SoundUploadTooHigh).arg(2).arg(u"65535 (0xFFFF)"_s);
    }
    void errors()
    {
        QFETCH(QString, count);
        QFETCH(QString, period);
        QFETCH(QString, address);
        QFETCH(QString, error);
        SineFields(count, u"errors.txt"_s);
        Box(u"CB_sndlog"_s)->setChecked(false);
        Edit(u"E_sinperiod"_s)->setText(period);
        Edit(u"E_sndaddr"_s)->setText(address);
        Press(u"B_writeSNDsin"_s);
        QCOMPARE(Prompter->Errors.size(), 1);
        QVERIFY2(Prompter->Errors.first().startsWith(error), qPrintable(Prompter->Errors.first()));
        QCOMPARE(Report().last(), Prompter->Errors.first());
        // No refusal to start.
        for (TStr refusal : {TStr::SoundUploadNotConnected, TStr::SoundUploadExchanging, TStr::SoundUploadRunning,
                             TStr::JournalNotSaved, TStr::SnapshotNotSaved})
            QVERIFY(Report().filter(StrHead(refusal)).isEmpty());
    }

    void countAboveMaximumIsCut()
    {
        SineFields(u"40000"_s, u"max.txt"_s);
        Box(u"CB_SNDnotwrite"_s)->setChecked(true);
        Press(u"B_writeSNDsin"_s);
        QVERIFY(Report().contains(Points(32767)));
        QCOMPARE(FileBytes(Dir.filePath(u"max.txt"_s)).count('\n'), 32767);
    }

    void wavChoice()
    {
        // Cancelled: the button stays disabled and nothing is reported.
        Press(u"B_selectSNDfile"_s);
        QVERIFY(Report().join(QString()).isEmpty());
        QCOMPARE(Prompter->Choices.size(), 1);
        QCOMPARE(Prompter->Choices.first().DefaultSuffix, u"wav"_s);
        QVERIFY(Prompter->Choices.first().Filter.startsWith(u"wav files (*.wav);;all files"_s));

        // A file that is too short to hold a header.
        const QString shortFile = Dir.filePath(u"short.wav"_s);
        QFile f(shortFile);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("RIFF");
        f.close();
        Prompter->File = shortFile;
        Press(u"B_selectSNDfile"_s);
        QCOMPARE(Report().last(), Str(TStr::SoundCannotOpen));
        QCOMPARE(Edit(u"E_SNDlogfile"_s)->text(), Dir.filePath(u"short.log"_s));
        QVERIFY(!Find<QPushButton>(*Page, u"B_writeSNDfile"_s)->isEnabled());

        // A block size of 0: the header is described, then the choice is abandoned.
        QByteArray header(44, '\0');
        header.replace(0, 4, "RIFF");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(header + QByteArray(10, '\1'));
        f.close();
        Press(u"B_selectSNDfile"_s);
        QCOMPARE(Prompter->Errors.size(), 1);
        QCOMPARE(Report().last(), Prompter->Errors.first());
        QVERIFY(Report().contains(Str(TStr::SoundWavBlockSize).arg(0)));
        QCOMPARE(Text(u"L_slen"_s), QString());
        QVERIFY(!Find<QPushButton>(*Page, u"B_writeSNDfile"_s)->isEnabled());

        // All values 0: no scale, nothing written.
        const QString silent = Dir.filePath(u"silent.wav"_s);
        if (!MakePythonWav(silent, {0, 0, 0}))
            QSKIP("python3 could not write a WAV file");
        Prompter->File = silent;
        Press(u"B_selectSNDfile"_s);
        QVERIFY(Report().contains(Str(TStr::SoundSampleCount).arg(3)));
        QCOMPARE(Edit(u"E_snum"_s)->text(), u"3"_s);
        QCOMPARE(Text(u"L_slen"_s), u"6"_s);
        QVERIFY(Find<QPushButton>(*Page, u"B_writeSNDfile"_s)->isEnabled());
        Press(u"B_writeSNDfile"_s);
        QCOMPARE(Prompter->Errors.size(), 2);
        QCOMPARE(Report().mid(Report().size() - 2),
                 (QStringList{Amplitude(TStr::SoundSourceAmplitude, 0, 0, 0), Prompter->Errors.last()}));
        QVERIFY(!QFile::exists(Dir.filePath(u"silent.log"_s)));
    }

    // A WAV file chosen and written into the emulated reader: the reader's memory holds
    // the levels, the text file beside it too, and the progress ends at 100 %.
    void wavIntoReader()
    {
        QList<int> values;
        QList<int> levels;
        for (int i = 0; i < 75; ++i) {
            values << -32768 << -16384 << 0 << 16384;
            levels << 0 << 323 << 647 << 971;
        }
        const QString path = Dir.filePath(u"tone.wav"_s);
        if (!MakePythonWav(path, values))
            QSKIP("python3 could not write a WAV file");
        ConnectWindow(*Window, EmuPort);
        Prompter->File = path;
        Press(u"B_selectSNDfile"_s);
        QVERIFY(Report().contains(Str(TStr::SoundSampleCount).arg(300)));
        QCOMPARE(Text(u"L_slen"_s), u"600"_s);
        QSignalSpy status(Page, &TSoundPage::UploadStatusChanged);
        Press(u"B_writeSNDfile"_s);
        QVERIFY(Page->Uploading());
        WaitForUploadEnd();
        const QStringList report = Report();
        QVERIFY(report.contains(StrLine(TStr::SoundFromWav, 0)));
        QVERIFY(report.contains(Amplitude(TStr::SoundFromWav, 2, 0, 1294)));
        QVERIFY(report.contains(Amplitude(TStr::SoundSourceAmplitude, 0, -32768, 16384)));
        QVERIFY(report.contains(UploadLine(600, u"4096 (0x1000)"_s)));
        QCOMPARE(report.last(), Str(TStr::UploadDone));
        QCOMPARE(FileBytes(Dir.filePath(u"tone.log"_s)), TextLines(levels));

        QString error;
        const auto reader = EmulatorFor(EmuPort, error);
        QVERIFY2(reader, qPrintable(error));
        QByteArray expected;
        for (int l : levels)
            expected += char(l & 0xFF) + QByteArray(1, char(l >> 8));
        QCOMPARE(reader->Memory(4096, 600), expected);

        // Five pieces of at most 128 bytes; at the end the figures say what the bar says:
        // every byte, up to the address after the last one. A screen reader has them too.
        QCOMPARE(Text(u"L_sndwraddr"_s), u"4696"_s);
        QCOMPARE(Text(u"L_sndwrsnum"_s), u"600"_s);
        QCOMPARE(Text(u"L_slen"_s), u"600"_s);
        QAccessibleInterface *length = QAccessible::queryAccessibleInterface(Find<QLabel>(*Page, u"L_slen"_s));
        QCOMPARE(length->text(QAccessible::Name), u"Длина"_s);
        QCOMPARE(length->text(QAccessible::Description), u"600"_s);
        QCOMPARE(Bar()->value(), Bar()->maximum());
        QVERIFY(Bar()->text().startsWith(Str(TStr::SoundUploadProgress).arg(600).arg(600)));
        // The status line showed the figure while the upload ran, and no longer does.
        QVERIFY(status.size() >= 2);
        QVERIFY(status.first().first().toString().endsWith(u"%"_s));
        QVERIFY(status.last().first().toString().isEmpty());
        QCOMPARE(Find<QLabel>(*Window, u"l_Mode"_s)->text(), Str(TStr::ModeConnectedText));
        auto *pages = Find<QTabWidget>(*Window, u"Pages"_s);
        pages->setTabVisible(2, true);
        pages->setCurrentWidget(Page);
        // The wave shows the file's levels once the fields have settled.
        QTRY_COMPARE(Page->Wave->Source(), TSampleWaveView::Wav);
        QCOMPARE(Page->Wave->Levels().size(), levels.size());
        Shot(*Window, u"sound"_s);
    }

    // With a reader: an empty count still ends in success; a request while commands are
    // queued or while a transfer runs is refused with its reason.
    void uploadsWithReader()
    {
        ConnectWindow(*Window, EmuPort);
        Box(u"CB_sndlog"_s)->setChecked(false);
        Press(u"B_writeSNDsin"_s);
        WaitForUploadEnd();
        QCOMPARE(Report().mid(Report().size() - 2),
                 (QStringList{UploadLine(0, u"4096 (0x1000)"_s), Str(TStr::UploadDone)}));
        QCOMPARE(Bar()->value(), Bar()->maximum());

        TReaderController &c = Window->Controller();
        // The window is disabled while commands are exchanged; the handler is not.
        c.SendReadCmd(27, 16, KindNone, -1, FlowPlain);
        Edit(u"E_snum"_s)->setText(u"9"_s);
        Page->B_writeSNDsinClick();
        QCOMPARE(Report().last(), Str(TStr::SoundUploadExchanging));
        QVERIFY(!Page->Uploading());
        TL_WAIT_VERIFY(c.Queue().IsEmpty() && !c.Worker().QueueBusy.load(), 5000);

        Edit(u"E_snum"_s)->setText(u"2000"_s);
        Press(u"B_writeSNDsin"_s);
        QVERIFY(Page->Uploading());
        Press(u"B_writeSNDsin"_s);
        QCOMPARE(Report().last(), Str(TStr::SoundUploadRunning));
        WaitForUploadEnd();
        QCOMPARE(Report().last(), Str(TStr::UploadDone));
        QVERIFY(Prompter->Errors.isEmpty());
    }

    // Closing the window while an upload runs asks first; No keeps it open.
    void closeDuringUpload()
    {
        ConnectWindow(*Window, EmuPort);
        Window->show();
        Box(u"CB_sndlog"_s)->setChecked(false);
        Edit(u"E_snum"_s)->setText(u"4000"_s);
        Press(u"B_writeSNDsin"_s);
        QVERIFY(Page->Uploading());
        Prompter->Answer = false;
        QVERIFY(!Window->close());
        QCOMPARE(Prompter->Questions.size(), 1);
        QVERIFY(Prompter->Questions.first().startsWith(StrLine(TStr::CloseDuringExchange, 0)));
        QVERIFY(Window->isVisible());
        WaitForUploadEnd();
        // The page hears of the end from the link, which lets go of the block right after.
        TL_WAIT_VERIFY(!Window->Controller().FlowOutstanding(), 5000);
        // Nothing under way: no question.
        QVERIFY(Window->close());
        QCOMPARE(Prompter->Questions.size(), 1);
    }

    // A piece the reader refuses stops the transfer and shows the bar's failure state.
    void failedPiece()
    {
        ConnectWindow(*Window, EmuPort);
        QString error;
        const auto reader = EmulatorFor(EmuPort, error);
        QVERIFY2(reader, qPrintable(error));
        TEmulatorFaults faults;
        faults.ErrorCodes.insert(0x03, 0x83);
        reader->SetFaults(faults);
        Box(u"CB_sndlog"_s)->setChecked(false);
        Edit(u"E_snum"_s)->setText(u"200"_s);
        Press(u"B_writeSNDsin"_s);
        WaitForUploadEnd();
        QCOMPARE(Report().last(), Str(TStr::UploadFailed));
        QVERIFY(Bar()->value() < Bar()->maximum());
        QVERIFY(Bar()->text().startsWith(Str(TStr::UploadFailed)));
        QCOMPARE(Find<QLabel>(*Window, u"l_Mode"_s)->text(), Str(TStr::ModeConnectedText));
    }
};

QTEST_MAIN(TestSoundPage)
#include "tst_soundpage.moc"
