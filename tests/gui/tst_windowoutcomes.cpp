#include "control/readercontroller.h"
#include "emulatorport.h"
#include "guitest.h"
#include "journalreset.h"
#include "lang/strings.h"
#include "link/linktimings.h"
#include "lngfiles.h"
#include "mainwindow.h"
#include "programlanguage.h"
#include "protocol/readermap.h"
#include "readeremulator.h"
#include "testpart.h"
#include "texts.h"
#include "tlemuprocess.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMutex>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <optional>

using namespace Qt::StringLiterals;
using namespace tl;

// What the window shows after each action the user starts against a reader that
// misbehaves: one box (or, for a raw request the panel refuses, its line in the
// panel's log), the status line, the description, and a window that takes the next
// click.

namespace {

const QString Port = u"emu:TL-5410: VERTO TL-5410 (emulator) "_s;

// Every job the controller starts from now on, and every time one ends.
class TJobEnds
{
public:
    explicit TJobEnds(TReaderController &ctl)
        : Started(&ctl, &TReaderController::FlowStarted), Ended(&ctl, &TReaderController::ActionEnded)
    {
    }
    // What is wrong with the ends so far: a job that ended twice or never, or an end of a
    // job that never started (empty when each started job ended exactly once).
    QString Problem() const
    {
        QMap<quint32, int> ends;
        for (const QList<QVariant> &e : Ended)
            ++ends[e.at(0).toUInt()];
        QStringList wrong;
        for (const QList<QVariant> &s : Started)
            if (const int n = ends.take(s.at(0).toUInt()); n != 1)
                wrong << u"job %1 (action %2) ended %3 times"_s.arg(s.at(0).toUInt())
                             .arg(int(s.at(1).value<TReaderStates::TAction>()))
                             .arg(n);
        for (auto it = ends.cbegin(); it != ends.cend(); ++it)
            wrong << u"job %1 ended without starting"_s.arg(it.key());
        return wrong.join(u"; "_s);
    }
    // The code the first job started (the action's own) ended with; -1 when none started.
    TOutcomeCode FirstCode() const
    {
        const quint32 first = Started.isEmpty() ? 0 : Started.first().at(0).toUInt();
        for (const QList<QVariant> &e : Ended)
            if (e.at(0).toUInt() == first)
                return e.at(4).value<TOutcomeCode>();
        return TOutcomeCode(-1);
    }

private:
    QSignalSpy Started;
    QSignalSpy Ended;
};

// The frames the reader received ("C0 ADDR CMD COUNT SUB ... CRC" in hex), kept from
// the reader's own trace.
class TReaderLog
{
public:
    void Attach(TReaderEmulator &reader)
    {
        reader.SetTrace([this](const QString &line) {
            if (line.endsWith(u"port opened"_s)) {
                QMutexLocker lock(&Mutex);
                ++OpenCount;
                return;
            }
            const qsizetype in = line.indexOf(u" IN    "_s);
            if (in < 0 || line.contains(u"ignored"_s))
                return;
            QMutexLocker lock(&Mutex);
            Lines << line.mid(in + 7).trimmed();
        });
    }
    QStringList Frames() const
    {
        QMutexLocker lock(&Mutex);
        return Lines;
    }
    // How often the port was opened on the reader.
    int Opens() const
    {
        QMutexLocker lock(&Mutex);
        return OpenCount;
    }
    void Clear()
    {
        QMutexLocker lock(&Mutex);
        Lines.clear();
        OpenCount = 0;
    }

private:
    mutable QMutex Mutex;
    QStringList Lines;
    int OpenCount = 0;
};

// Command and sub-command of a frame: "05 02" closes an area, "05 07" applies the
// settings, "05 05" is the firmware reset, "04 06" asks for the identity.
QString Request(const QString &frame)
{
    const QStringList bytes = frame.split(u' ');
    return bytes.size() > 4 ? bytes[2] + u' ' + bytes[4] : QString();
}

int CountFrames(const QStringList &frames, const QString &request)
{
    int n = 0;
    for (const QString &f : frames)
        n += Request(f) == request ? 1 : 0;
    return n;
}

// A translator's phrases for the answers that trip over one another and over the hex
// text that follows them: the identity error inside the identity phrase, one letter, a
// blank, the hex digits "C0" every frame starts with. What the program does must not
// change with them.
const QString CollidingPhrases = u"[ResourceStrings]\n"
                                 "00205_Strings_AnsDevInfoRead='read the identity '\n"
                                 "00212_Strings_AnsDevInfoError='read'\n"
                                 "00209_Strings_AnsWriteError='E'\n"
                                 "00208_Strings_AnsFileCloseError=' '\n"
                                 "00207_Strings_AnsFileOpenError=''\n"
                                 "00210_Strings_AnsReadError='a'\n"
                                 "00206_Strings_AnsSettingsApplied='C0'\n"
                                 "00204_Strings_AnsFirmwareReset='0'\n"
                                 "00215_Strings_AnsDataRead='data'\n"
                                 "00216_Strings_AnsBadDataRead='bad data'\n"
                                 "00214_Strings_AnsUnknownCommand='2'\n"_s;

} // namespace

class TestWindowOutcomes : public QObject, private TWindowFixture<>
{
    Q_OBJECT
private:
    std::shared_ptr<TReaderEmulator> Reader;
    TReaderLog ReaderLog;

    void MakeReader(const TEmulatorFaults &faults = {}, const std::function<void(TEmulatorOptions &)> &more = {})
    {
        TEmulatorOptions options = test::FastReaderOptions(faults);
        if (more)
            more(options);
        Reader = std::make_shared<TReaderEmulator>(options);
        ReaderLog.Clear();
        ReaderLog.Attach(*Reader);
        RegisterEmulator(u"emu:TL-5410"_s, Reader);
    }
    // The window, shown, with the emulated reader in its port list.
    void MakeWithReader(const QStringList &parameters) { MakeShown(parameters).Controller().RefreshPortList({Port}); }
    TReaderController &Ctl() { return Window->Controller(); }
    QString Status() { return Find<QLabel>(*Window, u"l_Mode"_s)->text(); }
    QPushButton *Button(const QString &name) { return Find<QPushButton>(*Window, name); }
    int Boxes() const { return int(Prompter->Errors.size() + Prompter->Infos.size()); }

    // Connects through the window; the automatic read ends with its one message.
    void Connect()
    {
        ConnectWindow(*Window, Port);
        QCOMPARE(Prompter->Infos, QStringList{Str(TStr::DataReadDone)});
        QVERIFY(Prompter->Errors.isEmpty());
        TL_WAIT_COMPARE(Status(), Str(TStr::ModeConnectedText), 5000);
        QVERIFY(Window->centralWidget()->isEnabled());
    }

    // Waits until nothing is under way any more (the link free too) and the status line
    // reads `status`, then one reconnect interval longer, the longest timer of the link,
    // so a second box or a late change would be seen.
    void Settle(const QString &status, int boxes)
    {
        TL_WAIT_VERIFY(Boxes() >= boxes && Ctl().Outstanding() == 0 && !Ctl().Reconnecting() && Status() == status &&
                           Window->centralWidget()->isEnabled() && Ctl().Queue().IsEmpty() &&
                           !Ctl().Worker().QueueBusy.load(),
                       20000);
        QTest::qWait(Ctl().Worker().Timings().ReconnectIntervalMs);
    }

private Q_SLOTS:
    void initTestCase() { InstallEmulatorPorts(); }

    // Connect, read, write and a refused write, with the built-in texts and with a
    // language file whose answer phrases collide: the same boxes, in the same order.
    void outcomesDoNotDependOnPhrases_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("built-in texts") << QString();
        QTest::newRow("colliding phrases") << CollidingPhrases;
    }
    void outcomesDoNotDependOnPhrases()
    {
        QFETCH(QString, language);
        QTemporaryDir programDir;
        std::unique_ptr<TProgramLanguage> texts;
        const QString builtIn = Str(TStr::AnsDevInfoError);
        if (!language.isEmpty()) {
            WriteLngFile(programDir.filePath(u"Velmora.lng"_s), language);
            texts = std::make_unique<TProgramLanguage>();
        }
        MakeReader();
        MakeWithReader({});
        if (texts) {
            texts->AttachMainWindow(*Window, *Prompter, programDir.path());
            QCOMPARE(Prompter->Errors, QStringList{});
            QCOMPARE(Str(TStr::AnsDevInfoError), u"read"_s);
        }

        Connect();
        QCOMPARE(Find<QLabel>(*Window, u"name"_s)->text(), u"TL-5410"_s);

        Prompter->Infos.clear();
        Button(u"btnLoad"_s)->click();
        Settle(Str(TStr::ModeConnectedText), 1);
        QCOMPARE(Prompter->Infos, QStringList{Str(TStr::DataReadDone)});
        QCOMPARE(Prompter->Errors, QStringList{});

        // A good write restarts the reader; the read after the reconnect reports.
        Prompter->Infos.clear();
        Button(u"btnSave"_s)->click();
        Settle(Str(TStr::ModeConnectedText), 1);
        QCOMPARE(Prompter->Infos, QStringList{Str(TStr::DataReadDone)});
        QCOMPARE(Prompter->Errors, QStringList{});
        QCOMPARE(Find<QLabel>(*Window, u"name"_s)->text(), u"TL-5410"_s);

        // A write the reader refuses: its one box, and the reader stays connected.
        Prompter->Infos.clear();
        TEmulatorFaults refuse;
        refuse.ErrorCodes.insert(SubWrite, AnswerErrorBit | SubWrite);
        Reader->SetFaults(refuse);
        Button(u"btnSave"_s)->click();
        Settle(Str(TStr::ModeConnectedText), 1);
        QCOMPARE(Prompter->Errors, QStringList{Str(TStr::AnsWriteError)});
        QCOMPARE(Prompter->Infos, QStringList{});
        QVERIFY(Window->centralWidget()->isEnabled());

        Window.reset();
        texts.reset();
        QCOMPARE(Str(TStr::AnsDevInfoError), builtIn);
    }
    void init()
    {
        TL_SKIP_OTHER_PART();
        Begin();
    }
    void cleanup()
    {
        End();
        Reader.reset();
    }

    void oneOutcome_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QStringList>("errors");
        QTest::addColumn<QStringList>("infos");
        QTest::addColumn<bool>("connected");    // afterwards
        QTest::addColumn<TOutcomeCode>("code"); // how the action's own job ended

        using L = QStringList;
        using C = TOutcomeCode;
        const QString noId = Str(TStr::DevInfoReadFailed), readErr = Str(TStr::AnsReadError),
                      writeErr = Str(TStr::AnsWriteError);
        QTest::newRow("connect, reader never answers")
            << u"connect"_s << u"drop-every=1"_s << L{noId} << L{} << false << C::NoAnswer;
        QTest::newRow("connect, answers corrupt")
            << u"connect"_s << u"corrupt-every=1"_s << L{noId} << L{} << false << C::BadAnswer;
        QTest::newRow("connect, identity refused")
            << u"connect"_s << u"error=06:86"_s << L{noId} << L{} << false << C::Refused;
        QTest::newRow("write, refused by the reader")
            << u"write"_s << u"error=03:83"_s << L{writeErr} << L{} << true << C::Refused;
        QTest::newRow("write, reader falls silent")
            << u"write"_s << u"drop-every=1"_s << L{writeErr} << L{} << true << C::NoAnswer;
        // The reader refuses the area: the write stops there, without a block or the apply.
        QTest::newRow("write, area not opened")
            << u"write"_s << u"error=01:81"_s << L{writeErr} << L{} << true << C::Refused;
        QTest::newRow("read, reader falls silent")
            << u"read"_s << u"drop-every=1"_s << L{readErr} << L{} << true << C::NoAnswer;
        QTest::newRow("read, address cut short")
            << u"read"_s << u"address"_s << L{readErr} << L{} << true << C::BadInput;
        QTest::newRow("write, address cut short")
            << u"write"_s << u"address"_s << L{writeErr} << L{} << true << C::BadInput;
        // The panel's own log says what was wrong with the request; nothing went out.
        QTest::newRow("raw, data not whole bytes") << u"raw"_s << u"data"_s << L{} << L{} << true << C::BadInput;
        QTest::newRow("raw, address cut short") << u"raw"_s << u"address"_s << L{} << L{} << true << C::BadInput;
        QTest::newRow("raw, data not hex") << u"raw"_s << u"nothex"_s << L{} << L{} << true << C::BadInput;
        QTest::newRow("raw, reader falls silent")
            << u"raw"_s << u"drop-every=1"_s << L{Str(TStr::NoAnswer)} << L{} << true << C::NoAnswer;
    }
    void oneOutcome()
    {
        QFETCH(QString, action);
        QFETCH(QString, fault);
        QFETCH(QStringList, errors);
        QFETCH(QStringList, infos);
        QFETCH(bool, connected);
        QFETCH(TOutcomeCode, code);

        // Faults are written as the emulator's own options; the rest is typed into the panel.
        TEmulatorOptions options;
        if (fault.contains(u'=')) {
            QString error;
            QVERIFY2(ApplyEmulatorOption(options, fault.section(u'=', 0, 0), fault.section(u'=', 1), error),
                     qPrintable(error));
        }
        const TEmulatorFaults faults = options.Faults;
        MakeReader();
        MakeWithReader({u"/d"_s});
        auto *logInfo = Find<QPlainTextEdit>(*Window, u"LogInfo"_s);
        std::optional<TJobEnds> ends;
        if (action == u"connect"_s) {
            ends.emplace(Ctl());
            Reader->SetFaults(faults);
            Button(u"turnCOM"_s)->click();
        } else {
            Connect();
            Prompter->Infos.clear();
            Reader->SetFaults(faults);
            ReaderLog.Clear();
            ends.emplace(Ctl());
            // What the user types into the raw panel stays there for the next request.
            if (fault == u"address"_s)
                Find<QLineEdit>(*Window, u"addr"_s)->setText(u"2"_s);
            if (action == u"read"_s) {
                Button(u"btnLoad"_s)->click();
            } else if (action == u"write"_s) {
                Button(u"btnSave"_s)->click();
            } else {
                Find<QLineEdit>(*Window, u"cmd"_s)->setText(u"04"_s);
                Find<QLineEdit>(*Window, u"DataVal"_s)
                    ->setText(fault == u"data"_s     ? u"061"_s
                              : fault == u"nothex"_s ? u"0Z"_s
                                                     : u"06"_s);
                Button(u"SendCMD1"_s)->click();
            }
        }
        const QString status = Str(connected ? TStr::ModeConnectedText : TStr::NotConnected);
        Settle(status, int(errors.size() + infos.size()));
        QCOMPARE(Prompter->Errors, errors);
        QCOMPARE(Prompter->Infos, infos);
        QCOMPARE(Status(), status);
        QVERIFY(Window->centralWidget()->isEnabled());
        QVERIFY(Button(u"turnCOM"_s)->isEnabled());
        QCOMPARE(Button(u"turnCOM"_s)->text(), Str(connected ? TStr::Disconnect : TStr::Connect));
        QCOMPARE(Find<QLabel>(*Window, u"name"_s)->text().isEmpty(), !connected);
        QCOMPARE(Ctl().Queue().Count(), 0);
        // Every job the action started ended exactly once; the first, the action's own,
        // with the code that says why.
        QVERIFY2(ends->Problem().isEmpty(), qPrintable(ends->Problem()));
        QCOMPARE(ends->FirstCode(), code);

        const QStringList frames = ReaderLog.Frames();
        if (fault == u"address"_s || fault == u"data"_s || fault == u"nothex"_s) {
            // A request the composer refuses leaves nothing half sent.
            QVERIFY2(frames.isEmpty(), qPrintable(frames.join(u'\n')));
            if (action == u"raw"_s)
                QVERIFY(logInfo->toPlainText().section(u'\n', -1).startsWith(Str(TStr::BadCommand)));
            if (fault == u"nothex"_s)
                QVERIFY2(logInfo->toPlainText().section(u'\n', -1).contains(Str(TStr::NotHexDigit).arg(u"Z"_s).arg(2)),
                         qPrintable(logInfo->toPlainText()));
            Find<QLineEdit>(*Window, u"addr"_s)->setText(u"02"_s);
        }
        if (fault == u"error=01:81"_s) {
            // The refused open was the write's last request: no block, close or apply after it.
            QCOMPARE(CountFrames(frames, u"05 01"_s), 1);
            QCOMPARE(Request(frames.last()), u"05 01"_s);
            QCOMPARE(CountFrames(frames, u"05 03"_s), 0);
            QCOMPARE(CountFrames(frames, u"05 07"_s), 0);
        }
        if (fault == u"error=03:83"_s) {
            // The area the refused write opened was closed again, and nothing was applied.
            QCOMPARE(CountFrames(frames, u"05 02"_s), 1);
            QCOMPARE(Request(frames.last()), u"05 02"_s);
            QCOMPARE(frames.last().split(u' ').value(5), u"01"_s);
            QCOMPARE(CountFrames(frames, u"05 07"_s), 0);
        }

        // The one button the user always has left does its job, silently.
        Reader->SetFaults({});
        Prompter->Errors.clear();
        Prompter->Infos.clear();
        const QString other = Str(connected ? TStr::NotConnected : TStr::ModeConnectedText);
        ends.emplace(Ctl());
        Button(u"turnCOM"_s)->click();
        if (connected) {
            Settle(other, 0);
            QCOMPARE(Boxes(), 0);
            QVERIFY(Find<QLabel>(*Window, u"name"_s)->text().isEmpty());
        } else {
            // A clean connection after a failed one reads the reader with one message.
            Settle(other, 1);
            QCOMPARE(Prompter->Infos, QStringList{Str(TStr::DataReadDone)});
            QCOMPARE(Prompter->Errors, QStringList{});
            QCOMPARE(Find<QLabel>(*Window, u"name"_s)->text(), u"TL-5410"_s);
            QCOMPARE(ends->FirstCode(), TOutcomeCode::Ok);
        }
        QVERIFY2(ends->Problem().isEmpty(), qPrintable(ends->Problem()));
    }

    // A write cut off half way is remembered for the reader, and the next connection to it
    // says so with what the reader took; a write that ends well clears it.
    void unfinishedWriteToldAtTheNextConnection()
    {
        MakeReader();
        MakeWithReader({});
        Connect();
        const QString id = Ctl().DevUid();
        QVERIFY(!id.isEmpty());
        QVERIFY(!Ctl().UnfinishedWrite());
        // The reader takes the open and the options, then falls silent.
        TEmulatorFaults silent;
        silent.StopAfter = 44; // 42 requests went to the connection and its read
        Reader->SetFaults(silent);
        Prompter->Infos.clear();
        Button(u"btnSave"_s)->click();
        Settle(Str(TStr::ModeConnectedText), 1);
        QCOMPARE(Prompter->Errors, QStringList{Str(TStr::AnsWriteError)});
        QCOMPARE(Ctl().LastWriteTaken(), QStringList{u"options"_s});
        const std::optional<TWriteRecord> left = Ctl().Journal().Unfinished(id);
        QVERIFY(left);
        QCOMPARE(left->Taken, QStringList{u"options"_s});
        QCOMPARE(left->Source, Str(TStr::WriteSourceWindow));

        Button(u"turnCOM"_s)->click();
        Settle(Str(TStr::NotConnected), 0);
        MakeReader();
        Prompter->Errors.clear();
        Prompter->Infos.clear();
        ConnectWindow(*Window, Port);
        QCOMPARE(Prompter->Infos.size(), 2);
        QCOMPARE(Prompter->Infos.first(), TReaderController::UnfinishedWriteText(*left));
        // Told in one language: the block the reader took is named as the message is.
        const QString options = Str(TStr::BlockOptions);
        QVERIFY(Prompter->Infos.first().contains(test::TextHead(test::StrLine(TStr::UnfinishedWrite, 1).arg(options)) +
                                                 options));
        QVERIFY(Ctl().UnfinishedWrite());

        // Writing again finishes it.
        Prompter->Infos.clear();
        Button(u"btnSave"_s)->click();
        Settle(Str(TStr::ModeConnectedText), 1);
        QVERIFY(Prompter->Errors.isEmpty());
        QVERIFY(!Ctl().Journal().Unfinished(id));
    }

    // A write whose journal record cannot be saved asks first: No sends nothing, Yes writes.
    void journalThatCannotBeSavedAsksFirst_data()
    {
        QTest::addColumn<bool>("goOn");
        QTest::newRow("no") << false;
        QTest::newRow("yes") << true;
    }
    void journalThatCannotBeSavedAsksFirst()
    {
        QFETCH(bool, goOn);
        MakeReader();
        MakeWithReader({});
        Connect();
        QTemporaryDir dir;
        const QString file = dir.filePath(u"a-file"_s);
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        Ctl().Journal().SetFolder(file + u"/writes"_s);
        Prompter->Answer = goOn;
        Prompter->Infos.clear();
        ReaderLog.Clear();
        Button(u"btnSave"_s)->click();
        Settle(Str(TStr::ModeConnectedText), goOn ? 1 : 0);
        QVERIFY(!Ctl().JournalError().isEmpty());
        QCOMPARE(Prompter->Questions, QStringList{Str(TStr::JournalQuestion).arg(Ctl().JournalError())});
        QCOMPARE(Prompter->Errors, QStringList{});
        const QStringList frames = ReaderLog.Frames();
        QCOMPARE(CountFrames(frames, u"05 03"_s) > 0, goOn);
        QCOMPARE(CountFrames(frames, u"05 07"_s), goOn ? 1 : 0);
    }

    // A reader that does not come back after a settings write: the last attempt's box,
    // and no description of a reader that is no longer there.
    void failedReconnectClearsDescription()
    {
        TEmulatorFaults faults;
        faults.NoComeback = true;
        MakeReader(faults);
        MakeWithReader({});
        Connect();
        QCOMPARE(Find<QLabel>(*Window, u"name"_s)->text(), u"TL-5410"_s);
        Prompter->Infos.clear();
        Button(u"btnSave"_s)->click();
        Settle(Str(TStr::NotConnected), 1);
        QCOMPARE(Prompter->Errors, QStringList{Str(TStr::PortOpenError)});
        QCOMPARE(Prompter->Infos, QStringList{});
        for (const QString &field : {u"name"_s, u"uid"_s, u"sw_ver"_s, u"hw_ver"_s})
            QVERIFY2(Find<QLabel>(*Window, field)->text().isEmpty(), qPrintable(field));
        QCOMPARE(Button(u"turnCOM"_s)->text(), Str(TStr::Connect));
        QVERIFY(Button(u"btnUpdate"_s)->isEnabled());
        QVERIFY(!Button(u"btnLoad"_s)->isEnabled());
    }

    // A reader slow to restart after a settings write, on a port that stays while it
    // restarts (opened before the reader is back): it is polled until it answers, on that
    // same opening, without an attempt that counts as failed (no error dot), and the
    // write ends with its read-back as usual.
    void slowRestartFollowedOnThePortThatStays()
    {
        // Three answer times: 3 s with the program's own timings, longer than the wait
        // between reconnect attempts, so the first attempt opens the port before it is back.
        MakeReader({}, [](TEmulatorOptions &options) {
            options.RestartMs = 3 * TLinkTimings::FromEnvironment().AnswerTimeoutMs;
            options.PortStays = true;
        });
        MakeWithReader({});
        Connect();
        Prompter->Infos.clear();
        ReaderLog.Clear();
        QSignalSpy dot(&Ctl().Link(), &TConnection::ErrorDotChanged);
        Button(u"btnSave"_s)->click();
        Settle(Str(TStr::ModeConnectedText), 1);
        QCOMPARE(Prompter->Errors, QStringList{});
        QCOMPARE(Prompter->Infos, QStringList{Str(TStr::DataReadDone)});
        QCOMPARE(ReaderLog.Opens(), 1);
        QCOMPARE(dot.count(), 0);
        QCOMPARE(Find<QLabel>(*Window, u"name"_s)->text(), u"TL-5410"_s);
    }

    // The reset is sent twice; the reader leaves for its disk after the first, and the
    // window says what to do next. Once the port has closed, nothing of it is left to go
    // out when the reflashed reader is connected again.
    void firmwareResetLeavesNothingQueued()
    {
        MakeReader();
        MakeWithReader({u"/x"_s});
        Connect();
        Prompter->Infos.clear();
        Prompter->Answer = true;
        ReaderLog.Clear();
        Find<QTabWidget>(*Window, u"Pages"_s)->setCurrentIndex(3);
        Button(u"Reset"_s)->click();
        QCOMPARE(Prompter->Questions, QStringList{Str(TStr::FirmwareConfirm)});
        Settle(Str(TStr::NotConnected), 1);
        QCOMPARE(CountFrames(ReaderLog.Frames(), u"05 05"_s), 1);
        QCOMPARE(Ctl().Queue().Count(), 0);
        QCOMPARE(Status(), Str(TStr::NotConnected));
        QVERIFY(Find<QLabel>(*Window, u"name"_s)->text().isEmpty());
        // The reader is in its disk now, as expected: the window says so and what comes
        // next, once, and no error box.
        QCOMPARE(Prompter->Errors, QStringList{});
        QCOMPARE(Prompter->Infos, QStringList{Str(TStr::FirmwareDiskMode)});

        // The reader, reflashed, is back: the connection starts with its identity and reads.
        MakeReader();
        Prompter->Infos.clear();
        Connect();
        Settle(Str(TStr::ModeConnectedText), 1);
        const QStringList frames = ReaderLog.Frames();
        QCOMPARE(CountFrames(frames, u"05 05"_s), 0);
        QCOMPARE(CountFrames(frames, u"04 06"_s), 1);
        QCOMPARE(Request(frames.first()), u"04 06"_s);
        QCOMPARE(Prompter->Infos, QStringList{Str(TStr::DataReadDone)});
        QCOMPARE(Prompter->Errors, QStringList{});
    }
};

QTEST_MAIN(TestWindowOutcomes)
#include "tst_windowoutcomes.moc"
