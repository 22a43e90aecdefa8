// Nothing wrong reaches the reader: tlctl against tlemu over a pseudo-terminal, each case
// judged by the exit code, the message and the emulator's own trace of the requests it
// got, which is the proof of what was (or was not) sent to reader memory.
#include "clitext.h"
#include "files.h"
#include "testpart.h"
#include "texts.h"
#include "tlctlrun.h"
#include "tlemuprocess.h"

#include "indication/scenstore.h"
#include "lang/strings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace tl::test;
using tl::Str;
using tl::TStr;
using tl::cli::Tr;

namespace {

// One tlemu on a pseudo-terminal, with its trace.
struct TEmu : TTlemu
{
    QString Trace;
    bool Start(const QStringList &switches, const QString &trace)
    {
        Trace = trace;
        QFile::remove(trace);
        return TTlemu::Start(FastTlemuSwitches() + QStringList{u"--trace"_s, trace} + switches);
    }
    // The memory writes (command 05, sub-command 03) the reader received.
    int MemoryWrites() const { return TracedRequests(Trace, 0x05, 0x03); }
};

} // namespace

class TestTlctlRefusals : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir Dir;
    // The reader without faults that serves every row of nothingWrongReachesTheReader that
    // asks for none, started by the first of them.
    std::unique_ptr<TEmu> Plain;

    // tlctl with its own data folder (the write journal lives there).
    static TRun Run(const QStringList &args, const QString &dataHome)
    {
        return Tlctl(args, 90000, {u"XDG_DATA_HOME="_s + dataHome});
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The texts tlctl gives under the tests' Russian locale.
        tl::cli::SetTextLanguage(tl::TTextLanguage::Russian);
        QVERIFY(Dir.isValid());
        QCOMPARE(
            Tlctl({u"settings"_s, u"defaults"_s, u"--model"_s, u"TL-5410"_s, u"-o"_s, Dir.filePath(u"in.xml"_s)}).Code,
            0);
        // A scenario file of the right length whose every character is not a hex digit.
        QVERIFY(WriteFileBytes(Dir.filePath(u"nothex.scn"_s), QByteArray(248, 'G') + "\r\n"));
        // Settings files with one thing wrong each.
        const QString good = QString::fromUtf8(FileBytes(Dir.filePath(u"in.xml"_s)));
        auto variant = [&](const QString &name, const QString &pattern, const QString &with) {
            QString text = good;
            text.replace(QRegularExpression(pattern), with);
            QVERIFY(text != good);
            QVERIFY(WriteFileBytes(Dir.filePath(name), text.toUtf8()));
        };
        variant(u"interface7.xml"_s, u"(ID=\"InterfaceType\">)[0-9A-F]+"_s, u"\\107"_s);
        variant(u"colour-5.xml"_s, u"(ID=\"AcceptColor\">)[0-9]+"_s, u"\\1-5"_s);
        variant(u"soundGGXX.xml"_s, u"(ID=\"StandartSound\">)[0-9A-F]*"_s, u"\\1GGXX"_s);
        // A light scenario whose second step's colour is out of range (H 400, S 101).
        tl::TLightScen scen{};
        scen.StepCount = 2;
        scen.Step(1) = {120, 100, 100, 500};
        scen.Step(2) = {400, 101, 100, 500};
        QVERIFY(WriteFileBytes(Dir.filePath(u"hsv400.scn"_s), tl::LightScenToHex(scen).toLatin1() + "\r\n"));
        QVERIFY(QDir().mkpath(Dir.filePath(u"folder.xml"_s)));
    }
    void init() { TL_SKIP_OTHER_PART(); }

    void nothingWrongReachesTheReader_data()
    {
        QTest::addColumn<QStringList>("emulator"); // tlemu's fault switches
        QTest::addColumn<QStringList>("command");  // IN.x stands for a file made above
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("err");      // expected on stderr
        QTest::addColumn<QString>("out");      // expected on stdout
        QTest::addColumn<int>("memoryWrites"); // the most memory writes the reader may get; -1: any

        const QStringList none;
        const QStringList upload{u"sound"_s, u"upload"_s, u"--sine"_s, u"--count"_s, u"300"_s};
        const QString uploadFailed = Str(TStr::UploadFailed);

        // An error code with status 0 is still an error: the upload stops at its first piece.
        QTest::newRow("1 sound upload, pieces refused with status 0")
            << QStringList{u"--error"_s, u"03:83:00"_s} << upload << 1 << uploadFailed << QString() << 1;
        QTest::newRow("1 sound upload, pieces refused")
            << QStringList{u"--error"_s, u"03:83"_s} << upload << 1 << uploadFailed << QString() << 1;
        // Text that is not hex never becomes zeros in reader memory.
        QTest::newRow("2 scen write, file not hex")
            << none << QStringList{u"scen"_s, u"write"_s, u"--light"_s, u"8"_s, u"IN.nothex.scn"_s} << 1
            << Str(TStr::BadScenFile).trimmed() << QString() << 0;
        QTest::newRow("2 raw, data not hex") << none << QStringList{u"raw"_s, u"05"_s, u"03001002ZZZZ"_s} << 1
                                             << Str(TStr::NotHexDigit).arg(u"Z"_s).arg(9) << QString() << 0;
        QTest::newRow("2 raw, command not hex") << none << QStringList{u"raw"_s, u"0x"_s, u"06"_s} << 1
                                                << Str(TStr::NotHexDigit).arg(u"x"_s).arg(2) << QString() << 0;
        // Values out of range are refused before the reader is touched, named with their range.
        const QStringList write{u"settings"_s, u"write"_s};
        const QString interface7 = Str(TStr::SetFileOptionOutOfRange)
                                       .arg(u"InterfaceType"_s, Str(TStr::OptInterfaceType), u"7"_s, u"0"_s, u"1"_s);
        QTest::newRow("3 settings write, option out of range")
            << none << write + QStringList{u"IN.interface7.xml"_s} << 1 << interface7 << QString() << 0;
        QTest::newRow("3 settings write, colour out of range")
            << none << write + QStringList{u"IN.colour-5.xml"_s} << 1
            << Str(TStr::SetFileColourOutOfRange).arg(u"AcceptColor"_s).arg(-5) << QString() << 0;
        QTest::newRow("2 settings write, standard sound not hex")
            << none << write + QStringList{u"IN.soundGGXX.xml"_s} << 1 << u"StandartSound"_s << QString() << 0;
        QTest::newRow("3 provision, option out of range")
            << none << QStringList{u"provision"_s, u"--settings"_s, u"IN.interface7.xml"_s} << 1 << interface7
            << QString() << 0;
        QTest::newRow("3 sound upload, negative count")
            << none << QStringList{u"sound"_s, u"upload"_s, u"--sine"_s, u"--count"_s, u"-5"_s} << 2
            << u"--count "_s + Tr(u"takes a whole number from 0, not %1"_s).arg(-5) << QString() << 0;
        QTest::newRow("3 sound upload, no samples")
            << none << QStringList{u"sound"_s, u"upload"_s, u"--sine"_s, u"--count"_s, u"0"_s} << 1
            << Tr(u"no samples to upload (--count is 0); nothing was sent"_s) << QString() << 0;
        // Usage errors say what is wrong, in one line.
        const QString missing = u"tlctl: "_s + Tr(u"an argument is missing"_s);
        QTest::newRow("4 info, extra word")
            << none << QStringList{u"info"_s, u"extra"_s} << 2
            << u"tlctl: "_s + Tr(u"unexpected argument \"%1\""_s).arg(u"extra"_s) << QString() << 0;
        QTest::newRow("4 raw, no command") << none << QStringList{u"raw"_s} << 2 << missing << QString() << 0;
        QTest::newRow("4 settings write, no file") << none << write << 2 << missing << QString() << 0;
        QTest::newRow("4 settings write, a folder")
            << none << write + QStringList{u"IN.folder.xml"_s} << 2 << u"folder.xml: "_s + Tr(u"a folder, not a file"_s)
            << QString() << 0;
        QTest::newRow("4 settings write, a device") << none << write + QStringList{u"/dev/null"_s} << 2
                                                    << u"/dev/null: "_s + Tr(u"not a regular file"_s) << QString() << 0;
        QTest::newRow("4 settings read, empty output name")
            << none << QStringList{u"settings"_s, u"read"_s, u"-o"_s, QString()} << 2
            << Tr(u"%1 needs a value"_s).arg(u"-o"_s) << QString() << 0;
        const QString timeout = TextHead(Tr(u"--timeout takes a number of seconds from 0.1 to 86400, not %1"_s));
        QTest::newRow("4 timeout nan") << none << QStringList{u"--timeout"_s, u"nan"_s, u"info"_s} << 2 << timeout
                                       << QString() << 0;
        QTest::newRow("4 timeout inf") << none << QStringList{u"--timeout"_s, u"inf"_s, u"info"_s} << 2 << timeout
                                       << QString() << 0;
        QTest::newRow("4 timeout below a tenth")
            << none << QStringList{u"--timeout"_s, u"0.05"_s, u"info"_s} << 2 << timeout << QString() << 0;
        QTest::newRow("4 station, count too large")
            << none << QStringList{u"station"_s, u"--settings"_s, u"IN.in.xml"_s, u"--count"_s, u"99999999999"_s} << 2
            << u"--count "_s + TextHead(Tr(u"takes a whole number from 0 to %1, not %2"_s).arg(1000000)) << QString()
            << 0;
        // A request that does not fit the frame is refused with what does not fit.
        QTest::newRow("2 raw, data of an odd length")
            << none << QStringList{u"raw"_s, u"04"_s, u"060"_s} << 1
            << TextHead(Tr(u"DATA takes whole bytes, two hex digits each, not %1 digits"_s)) << QString() << 0;
        QTest::newRow("2 raw, command of three digits")
            << none << QStringList{u"raw"_s, u"104"_s, u"06"_s} << 1
            << Tr(u"CMD takes two hex digits, not \"%1\""_s).arg(u"104"_s) << QString() << 0;
        QTest::newRow("2 raw, address of three digits")
            << none << QStringList{u"raw"_s, u"--addr"_s, u"1FF"_s, u"04"_s, u"06"_s} << 1
            << Tr(u"--addr takes two hex digits, not \"%1\""_s).arg(u"1FF"_s) << QString() << 0;
        QTest::newRow("2 raw, data longer than a frame")
            << none << QStringList{u"raw"_s, u"04"_s, QString(600, u'0')} << 1
            << Tr(u"DATA holds at most 255 bytes, not %1"_s).arg(300) << QString() << 0;
        // A light colour the reader would show as another one never reaches it.
        const QString hsv400 = Str(TStr::LightStepOutOfRange).arg(u"3"_s, u"2"_s, u"400,101,100"_s);
        QTest::newRow("3 scen write, light colour out of range")
            << none << QStringList{u"scen"_s, u"write"_s, u"--light"_s, u"3"_s, u"IN.hsv400.scn"_s} << 1 << hsv400
            << QString() << 0;
        QTest::newRow("3 provision, light colour out of range")
            << none << QStringList{u"provision"_s, u"--settings"_s, u"IN.in.xml"_s, u"--light"_s, u"3=IN.hsv400.scn"_s}
            << 1 << hsv400 << QString() << 0;
        // A refused area open stops the write: no block, no close, no apply goes out after it.
        QTest::newRow("6 settings write, area open refused")
            << QStringList{u"--error"_s, u"01:81"_s} << write + QStringList{u"IN.in.xml"_s} << 1
            << u"tlctl: "_s + Tr(u"the reader took %1"_s).arg(Tr(u"nothing"_s)) << QString() << 0;
        // The time-out bounds silence: a slow reader that keeps answering is waited for
        // (42 answers of 20 ms each take more than the half second of the time-out).
        QTest::newRow("6 settings read, longer than the time-out, never silent that long")
            << QStringList{u"--latency"_s, u"20"_s} << QStringList{u"--timeout"_s, u"0.5"_s, u"settings"_s, u"read"_s}
            << 0 << QString() << u"InterfaceType"_s << 0;
        // Bytes ahead of the start byte are skipped, not a failed answer.
        QTest::newRow("5 settings read, stray bytes before every answer")
            << QStringList{u"--stray-every"_s, u"1"_s} << QStringList{u"settings"_s, u"read"_s} << 0 << QString()
            << u"InterfaceType"_s << 0;
        QTest::newRow("5 sound upload, stray bytes before every answer")
            << QStringList{u"--stray-every"_s, u"1"_s} << upload << 0 << QString() << Str(TStr::UploadDone) << -1;
    }

    void nothingWrongReachesTheReader()
    {
        // Every usage error is one line.
        auto oneLine = [](const TRun &r) { return r.Code != 2 || r.Err.count(u'\n') == 1; };
        QFETCH(QStringList, emulator);
        QFETCH(QStringList, command);
        QFETCH(int, code);
        QFETCH(QString, err);
        QFETCH(QString, out);
        QFETCH(int, memoryWrites);

        // A row with faults has a reader of its own; the others share one, and what it got
        // for this row is what its trace holds beyond what it held before.
        TEmu own;
        TEmu *emu = &own;
        if (!emulator.isEmpty()) {
            QVERIFY(own.Start(emulator, Dir.filePath(u"trace.txt"_s)));
        } else {
            if (!Plain) {
                Plain = std::make_unique<TEmu>();
                QVERIFY(Plain->Start({}, Dir.filePath(u"trace-plain.txt"_s)));
            }
            emu = Plain.get();
        }
        const int writesBefore = emu->MemoryWrites(), appliesBefore = TracedRequests(emu->Trace, 0x05, 0x07);
        QStringList args{u"--port"_s, emu->Port()};
        for (QString a : command) {
            if (const qsizetype in = a.indexOf(u"IN."_s); in >= 0)
                a = a.left(in) + Dir.filePath(a.mid(in + 3));
            args << a;
        }
        const TRun r = Run(args, Dir.filePath(u"data"_s));
        QCOMPARE(r.Code, code);
        QVERIFY2(r.Err.contains(err), qPrintable(r.Err));
        QVERIFY2(oneLine(r), qPrintable(r.Err));
        QVERIFY2(r.Out.contains(out), qPrintable(r.Out));
        if (code != 0)
            for (TStr success : {TStr::UploadDone, TStr::CommandSent})
                QVERIFY2(!r.Out.contains(Str(success).trimmed()), qPrintable(r.Out));
        const int writes = emu->MemoryWrites() - writesBefore;
        if (memoryWrites >= 0)
            QVERIFY2(writes <= memoryWrites, qPrintable(QString::number(writes)));
        else
            QVERIFY(writes > 0);
        // Nothing wrong is applied either: no restart after a refused or failed write.
        if (code != 0)
            QCOMPARE(TracedRequests(emu->Trace, 0x05, 0x07) - appliesBefore, 0);
    }

    // A write cut off half way is told at once and remembered: the next connection to that
    // reader (by its device id, or by its port when it tells none) says so, with the files
    // named in full, and a write that ends well clears it.
    void partialWriteToldAndRemembered_data()
    {
        QTest::addColumn<int>("stopAfter"); // the reader answers this many requests, then falls silent
        QTest::addColumn<QString>("took");
        QTest::addColumn<QStringList>("identity"); // tlemu's identity switches
        // 1 identity, 41 reads, then: open 01, options, close, open 02, sound 1, close, open 03, lights.
        QTest::newRow("silent after the open") << 43 << u"nothing"_s << QStringList();
        QTest::newRow("silent after two blocks") << 48 << u"options, sound 1"_s << QStringList();
        QTest::newRow("silent among the lights") << 51 << u"options, sound 1, light "_s << QStringList();
        QTest::newRow("no device id, silent after two blocks")
            << 48 << u"options, sound 1"_s << QStringList{u"--no-device-id"_s};
        QTest::newRow("blank device id, silent after two blocks")
            << 48 << u"options, sound 1"_s << QStringList{u"--device-id"_s, u"    "_s};
    }
    void partialWriteToldAndRemembered()
    {
        QFETCH(int, stopAfter);
        QFETCH(QString, took);
        QFETCH(QStringList, identity);
        const QString data = Dir.filePath(
            u"journal-%1-%2"_s.arg(stopAfter).arg(QString::fromUtf8(QTest::currentDataTag()).replace(u' ', u'-')));
        const QString settings = Dir.filePath(u"in.xml"_s);
        // The reader is reached through a link that stays while the emulator behind it changes,
        // as a /dev/serial/by-id name stays with its adapter.
        const QString link = Dir.filePath(u"by-id-%1"_s.arg(stopAfter));
        {
            TEmu emu;
            QVERIFY(emu.Start(identity + QStringList{u"--stop-after"_s, QString::number(stopAfter)},
                              Dir.filePath(u"trace.txt"_s)));
            QFile::remove(link);
            QVERIFY(QFile::link(emu.Port(), link));
            // The settings file named as typed, from the folder it is in.
            QProcess p;
            p.setWorkingDirectory(Dir.path());
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(u"XDG_DATA_HOME"_s, data);
            p.setProcessEnvironment(env);
            p.start(qEnvironmentVariable("TLCTL"), {u"--port"_s, link, u"settings"_s, u"write"_s, u"in.xml"_s});
            QVERIFY(p.waitForFinished(90000));
            const QString err = QString::fromUtf8(p.readAllStandardError());
            QCOMPARE(p.exitCode(), 1);
            QVERIFY2(
                err.contains(u"tlctl: "_s + Tr(u"the reader took %1"_s).arg(took == u"nothing"_s ? Tr(took) : took)),
                qPrintable(err));
        }
        {
            TEmu emu;
            QVERIFY(emu.Start(identity, Dir.filePath(u"trace.txt"_s)));
            QFile::remove(link);
            QVERIFY(QFile::link(emu.Port(), link));
            const TRun r = Run({u"--port"_s, link, u"info"_s, u"--json"_s}, data);
            QCOMPARE(r.Code, 0);
            QVERIFY2(r.Err.contains(StrHead(TStr::UnfinishedWrite)) && r.Err.contains(settings), qPrintable(r.Err));
            const QJsonObject unfinished =
                QJsonDocument::fromJson(r.RawOut).object().value(u"unfinishedWrite"_s).toObject();
            QCOMPARE(unfinished.value(u"source"_s).toString(), settings);
            QStringList taken;
            for (const QJsonValue &v : unfinished.value(u"taken"_s).toArray())
                taken << v.toString();
            QVERIFY2((took == u"nothing"_s ? taken.isEmpty() : taken.join(u", "_s).startsWith(took)),
                     qPrintable(taken.join(u", "_s)));
            QVERIFY(unfinished.value(u"planned"_s).toArray().size() > taken.size());
            QVERIFY(!unfinished.value(u"started"_s).toString().isEmpty());

            // Writing again finishes it.
            const TRun again = Run({u"--port"_s, link, u"settings"_s, u"write"_s, settings}, data);
            QCOMPARE(again.Code, 0);
            QVERIFY2(again.Out.contains(u"written: options, sound 1, light "_s), qPrintable(again.Out));
            const TRun after = Run({u"--port"_s, link, u"info"_s, u"--json"_s}, data);
            QCOMPARE(after.Code, 0);
            QVERIFY(!QJsonDocument::fromJson(after.RawOut).object().contains(u"unfinishedWrite"_s));
            QVERIFY2(!after.Err.contains(StrHead(TStr::UnfinishedWrite)), qPrintable(after.Err));
        }
    }

    // A write whose journal record or snapshot cannot be saved does not start, unless
    // told to go on.
    void journalThatCannotBeSaved_data()
    {
        QTest::addColumn<QStringList>("command"); // IN.x stands for a file made above
        QTest::addColumn<QString>("blocked");     // the data folder's entry that is a file
        QTest::addColumn<bool>("goOn");
        const QStringList write{u"settings"_s, u"write"_s, u"IN.in.xml"_s};
        const QStringList upload{u"sound"_s, u"upload"_s, u"--sine"_s, u"--count"_s, u"300"_s, u"--json"_s};
        QTest::newRow("settings write") << write << u"writes"_s << false;
        QTest::newRow("settings write, --no-journal") << write << u"writes"_s << true;
        QTest::newRow("sound upload") << upload << u"writes"_s << false;
        QTest::newRow("sound upload, --no-journal") << upload << u"writes"_s << true;
        QTest::newRow("settings write, no snapshot") << write << u"snapshots"_s << false;
        QTest::newRow("settings write, --no-snapshot") << write << u"snapshots"_s << true;
    }
    void journalThatCannotBeSaved()
    {
        QFETCH(QStringList, command);
        QFETCH(QString, blocked);
        QFETCH(bool, goOn);
        const bool snapshot = blocked == u"snapshots"_s;
        // A file where the folder should be: nothing can be saved in it.
        const QString data = Dir.filePath(u"data-"_s + QString::fromUtf8(QTest::currentDataTag()).replace(u' ', u'-'));
        QVERIFY(QDir().mkpath(data + u"/ZVB/tlconf"_s));
        QVERIFY(WriteFileBytes(data + u"/ZVB/tlconf/"_s + blocked, "not a folder\n"));
        TEmu emu;
        QVERIFY(emu.Start({}, Dir.filePath(u"trace.txt"_s)));
        QStringList args{u"--port"_s, emu.Port()};
        if (goOn)
            args << (snapshot ? u"--no-snapshot"_s : u"--no-journal"_s);
        for (const QString &a : command)
            args << (a.startsWith(u"IN."_s) ? Dir.filePath(a.mid(3)) : a);
        const TRun r = Run(args, data);
        if (goOn) {
            QVERIFY2(r.Code == 0, qPrintable(r.Err));
            QVERIFY2(r.Err.contains(StrHead(snapshot ? TStr::WritingWithoutSnapshot : TStr::WritingWithoutJournal)),
                     qPrintable(r.Err));
            QVERIFY(emu.MemoryWrites() > 0);
            return;
        }
        QVERIFY2(r.Code == 1, qPrintable(r.Err));
        if (snapshot)
            QVERIFY2(r.Err.contains(Tr(u"nothing was written: the snapshot of the reader cannot be saved "
                                       "(--no-snapshot writes without it)"_s)) &&
                         r.Err.contains(StrHead(TStr::SnapshotNotSaved)),
                     qPrintable(r.Err));
        else
            QVERIFY2(r.Err.contains(Tr(u"nothing was written: the write journal cannot be saved "
                                       "(--no-journal writes without it)"_s)) &&
                         r.Err.contains(StrHead(TStr::JournalNotSaved)),
                     qPrintable(r.Err));
        QCOMPARE(emu.MemoryWrites(), 0);
        QCOMPARE(TracedRequests(emu.Trace, 0x05), 0);
        // A write refused for its snapshot leaves no journal record behind.
        if (snapshot)
            QVERIFY(!QFileInfo::exists(data + u"/ZVB/tlconf/writes"_s));
        if (command.contains(u"--json"_s)) {
            const QJsonObject o = QJsonDocument::fromJson(r.RawOut).object();
            QVERIFY(!o.value(u"ok"_s).toBool());
            QVERIFY(o.value(u"error"_s).toString().contains(u"journal"_s));
            QCOMPARE(o.value(u"code"_s).toString(), u"journal-unavailable"_s);
            QVERIFY(o.value(u"written"_s).toArray().isEmpty());
        }
    }

    // An upload cut off half way says what the reader took, and the next connection knows.
    void uploadCutOffToldAndRemembered()
    {
        const QString data = Dir.filePath(u"journal-upload"_s);
        TEmu emu;
        // The identity and two pieces of 128 bytes are answered, then nothing.
        QVERIFY(emu.Start({u"--stop-after"_s, u"3"_s}, Dir.filePath(u"trace.txt"_s)));
        const TRun r = Run({u"--port"_s, emu.Port(), u"sound"_s, u"upload"_s, u"--sine"_s, u"--count"_s, u"300"_s,
                            u"--addr"_s, u"4096"_s, u"--json"_s},
                           data);
        QVERIFY2(r.Code == 1, qPrintable(r.Err));
        QVERIFY2(r.Err.contains(u"tlctl: "_s + Tr(u"the reader took %1"_s).arg(u"samples 1000..10FF"_s)),
                 qPrintable(r.Err));
        const QJsonObject o = QJsonDocument::fromJson(r.RawOut).object();
        QVERIFY(!o.value(u"ok"_s).toBool());
        QCOMPARE(o.value(u"written"_s).toArray(), QJsonArray{u"samples 1000..10FF"_s});
        // The emulator's own log: two pieces written, the third never answered.
        QCOMPARE(emu.MemoryWrites(), 3);

        TEmu again;
        QVERIFY(again.Start({}, Dir.filePath(u"trace.txt"_s)));
        const TRun info = Run({u"--port"_s, again.Port(), u"info"_s, u"--json"_s}, data);
        QCOMPARE(info.Code, 0);
        const QJsonObject unfinished =
            QJsonDocument::fromJson(info.RawOut).object().value(u"unfinishedWrite"_s).toObject();
        QCOMPARE(unfinished.value(u"taken"_s).toArray(), QJsonArray{u"samples 1000..10FF"_s});
        QCOMPARE(unfinished.value(u"planned"_s).toArray(), QJsonArray{u"samples 1000..1257"_s});
        QVERIFY2(unfinished.value(u"source"_s).toString().startsWith(u"sine: 300 samples"_s),
                 qPrintable(unfinished.value(u"source"_s).toString()));
        // Uploaded whole, it is finished.
        const TRun whole =
            Run({u"--port"_s, again.Port(), u"sound"_s, u"upload"_s, u"--sine"_s, u"--count"_s, u"300"_s}, data);
        QVERIFY2(whole.Code == 0, qPrintable(whole.Err));
        QVERIFY2(whole.Out.contains(u"written: samples 1000..1257"_s), qPrintable(whole.Out));
        const TRun after = Run({u"--port"_s, again.Port(), u"info"_s, u"--json"_s}, data);
        QVERIFY(!QJsonDocument::fromJson(after.RawOut).object().contains(u"unfinishedWrite"_s));
    }

    // A relative port path is the path from the current folder.
    void relativePortPath()
    {
        TEmu emu;
        const QString link = Dir.filePath(u"sub/reader"_s);
        QVERIFY(QDir().mkpath(Dir.filePath(u"sub"_s)));
        QFile::remove(link);
        QVERIFY(emu.Start({}, Dir.filePath(u"trace.txt"_s)));
        QVERIFY(QFile::link(emu.Port(), link));
        QProcess p;
        p.setWorkingDirectory(Dir.path());
        p.start(qEnvironmentVariable("TLCTL"), {u"--port"_s, u"sub/reader"_s, u"info"_s});
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 0);
        QVERIFY(QString::fromUtf8(p.readAllStandardOutput()).contains(u"TL-5410"_s));
    }

    // One device is one lock whatever path names it; a reconnect that finds the port held
    // by another program says so.
    void onePortOneLock()
    {
        TEmu emu;
        // Slow enough that the first one still reads while the second starts.
        QVERIFY(emu.Start({u"--latency"_s, u"30"_s}, Dir.filePath(u"trace.txt"_s)));
        const QString link = Dir.filePath(u"by-id-reader"_s);
        QFile::remove(link);
        QVERIFY(QFile::link(emu.Port(), link));
        QProcess first;
        first.start(qEnvironmentVariable("TLCTL"), {u"--port"_s, emu.Port(), u"settings"_s, u"read"_s});
        QVERIFY(first.waitForStarted());
        // The first one is reading: it holds the port.
        QTRY_VERIFY_WITH_TIMEOUT(TracedRequests(emu.Trace, 0x04, 0x04) >= 1, 20000);
        const TRun second = Run({u"--port"_s, link, u"info"_s}, Dir.filePath(u"data"_s));
        QVERIFY(first.waitForFinished(60000));
        QCOMPARE(first.exitCode(), 0);
        QCOMPARE(second.Code, 3);
        QVERIFY2(second.Err.contains(u"busy"_s), qPrintable(second.Err));
    }

    void reconnectFindsThePortBusy()
    {
        TEmu emu;
        QVERIFY(emu.Start({u"--restart-ms"_s, u"600"_s}, Dir.filePath(u"trace.txt"_s)));
        // Another program that takes the port the moment tlctl lets go of it (when the
        // reader restarts after the write) and keeps it.
        QProcess holder;
        holder.start(
            u"python3"_s,
            {u"-c"_s,
             u"import fcntl, os, sys, time\n"
             u"print('ready', flush=True)\n"
             u"while not os.path.exists(sys.argv[2]) or b'binary mode' not in open(sys.argv[2], 'rb').read():\n"
             u"    time.sleep(0.02)\n"
             u"while True:\n"
             u"    try:\n"
             u"        fd = os.open(sys.argv[1], os.O_RDWR | os.O_NOCTTY)\n"
             u"    except OSError:\n"
             u"        time.sleep(0.02)\n"
             u"        continue\n"
             u"    try:\n"
             u"        fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)\n"
             u"        break\n"
             u"    except OSError:\n"
             u"        os.close(fd)\n"
             u"        time.sleep(0.02)\n"
             u"time.sleep(8)\n"_s,
             emu.Port(), emu.Trace});
        QVERIFY(holder.waitForStarted());
        // It watches before tlctl starts, however long the interpreter took to start, and
        // tlctl looks for the reader again only after half a second: time enough for the
        // other program to take the port on a loaded machine.
        QVERIFY(holder.waitForReadyRead(30000));
        const TRun r =
            Tlctl({u"--port"_s, emu.Port(), u"settings"_s, u"write"_s, Dir.filePath(u"in.xml"_s)}, 90000,
                  {u"XDG_DATA_HOME="_s + Dir.filePath(u"data-busy"_s),
                   u"TL_LINK_TIMINGS="_s + qEnvironmentVariable("TL_LINK_TIMINGS") + u",reconnect=500,attempts=2"_s});
        holder.kill();
        holder.waitForFinished();
        QCOMPARE(r.Code, 1);
        QVERIFY2(
            r.Err.contains(Tr(u"the port is busy: another program holds it, the reader could not be reached after its "
                              "restart"_s)),
            qPrintable(r.Err));
        QVERIFY2(!r.Err.contains(u"did not come back"_s), qPrintable(r.Err));
    }
};

QTEST_GUILESS_MAIN(TestTlctlRefusals)
#include "tst_tlctl_refusals.moc"
