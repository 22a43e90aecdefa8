// Nothing wrong reaches the reader: tlctl against tlemu over a pseudo-terminal, each case
// judged by the exit code, the message and the emulator's own trace of the requests it
// got, which is the proof of what was (or was not) sent to reader memory.
#include "files.h"
#include "tlctlrun.h"
#include "tlemuprocess.h"

#include <QDir>
#include <QFile>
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

    // tlctl with its own data folder (the write journal lives there).
    static TRun Run(const QStringList &args, const QString &dataHome)
    {
        return Tlctl(args, 90000, {u"XDG_DATA_HOME="_s + dataHome});
    }

private Q_SLOTS:
    void initTestCase()
    {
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
    }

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
        const QString uploadFailed = u"Ошибка при записи в считыватель"_s;

        // An error code with status 0 is still an error: the upload stops at its first piece.
        QTest::newRow("1 sound upload, pieces refused with status 0")
            << QStringList{u"--error"_s, u"03:83:00"_s} << upload << 1 << uploadFailed << QString() << 1;
        QTest::newRow("1 sound upload, pieces refused")
            << QStringList{u"--error"_s, u"03:83"_s} << upload << 1 << uploadFailed << QString() << 1;
        // Text that is not hex never becomes zeros in reader memory.
        QTest::newRow("2 scen write, file not hex")
            << none << QStringList{u"scen"_s, u"write"_s, u"--light"_s, u"8"_s, u"IN.nothex.scn"_s} << 1
            << u"Некорректный формат файла"_s << QString() << 0;
        QTest::newRow("2 raw, data not hex")
            << none << QStringList{u"raw"_s, u"05"_s, u"03001002ZZZZ"_s} << 1
            << u"Символ «Z» в позиции 9 не является шестнадцатеричной цифрой"_s << QString() << 0;
        QTest::newRow("2 raw, command not hex")
            << none << QStringList{u"raw"_s, u"0x"_s, u"06"_s} << 1 << u"Символ «x» в позиции 2"_s << QString() << 0;
        // Values out of range are refused before the reader is touched, named with their range.
        const QStringList write{u"settings"_s, u"write"_s};
        QTest::newRow("3 settings write, option out of range")
            << none << write + QStringList{u"IN.interface7.xml"_s} << 1
            << u"InterfaceType (Тип интерфейса связи) = 7, допустимо 0..1"_s << QString() << 0;
        QTest::newRow("3 settings write, colour out of range")
            << none << write + QStringList{u"IN.colour-5.xml"_s} << 1 << u"AcceptColor = -5, допустимо 0..16777215"_s
            << QString() << 0;
        QTest::newRow("2 settings write, standard sound not hex")
            << none << write + QStringList{u"IN.soundGGXX.xml"_s} << 1 << u"StandartSound"_s << QString() << 0;
        QTest::newRow("3 provision, option out of range")
            << none << QStringList{u"provision"_s, u"--settings"_s, u"IN.interface7.xml"_s} << 1
            << u"InterfaceType (Тип интерфейса связи) = 7"_s << QString() << 0;
        QTest::newRow("3 sound upload, negative count")
            << none << QStringList{u"sound"_s, u"upload"_s, u"--sine"_s, u"--count"_s, u"-5"_s} << 2
            << u"--count takes a whole number from 0"_s << QString() << 0;
        QTest::newRow("3 sound upload, no samples")
            << none << QStringList{u"sound"_s, u"upload"_s, u"--sine"_s, u"--count"_s, u"0"_s} << 1
            << u"no samples to upload"_s << QString() << 0;
        // Usage errors say what is wrong, in one line.
        QTest::newRow("4 info, extra word") << none << QStringList{u"info"_s, u"extra"_s} << 2
                                            << u"tlctl: unexpected argument \"extra\""_s << QString() << 0;
        QTest::newRow("4 raw, no command")
            << none << QStringList{u"raw"_s} << 2 << u"tlctl: an argument is missing"_s << QString() << 0;
        QTest::newRow("4 settings write, no file")
            << none << write << 2 << u"tlctl: an argument is missing"_s << QString() << 0;
        // The time-out bounds silence: a slow reader that keeps answering is waited for
        // (42 answers of 40 ms each take more than the second of the time-out).
        QTest::newRow("6 settings read, longer than the time-out, never silent that long")
            << QStringList{u"--latency"_s, u"40"_s} << QStringList{u"--timeout"_s, u"1"_s, u"settings"_s, u"read"_s}
            << 0 << QString() << u"InterfaceType"_s << 0;
        // Bytes ahead of the start byte are skipped, not a failed answer.
        QTest::newRow("5 settings read, stray bytes before every answer")
            << QStringList{u"--stray-every"_s, u"1"_s} << QStringList{u"settings"_s, u"read"_s} << 0 << QString()
            << u"InterfaceType"_s << 0;
        QTest::newRow("5 sound upload, stray bytes before every answer")
            << QStringList{u"--stray-every"_s, u"1"_s} << upload << 0 << QString() << u"Запись завершена успешно"_s
            << -1;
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

        TEmu emu;
        QVERIFY(emu.Start(emulator, Dir.filePath(u"trace.txt"_s)));
        QStringList args{u"--port"_s, emu.Port()};
        for (const QString &a : command)
            args << (a.startsWith(u"IN."_s) ? Dir.filePath(a.mid(3)) : a);
        const TRun r = Run(args, Dir.filePath(u"data"_s));
        QCOMPARE(r.Code, code);
        QVERIFY2(r.Err.contains(err), qPrintable(r.Err));
        QVERIFY2(oneLine(r), qPrintable(r.Err));
        QVERIFY2(r.Out.contains(out), qPrintable(r.Out));
        if (code != 0)
            QVERIFY2(!r.Out.contains(u"успешно"_s), qPrintable(r.Out));
        const int writes = emu.MemoryWrites();
        if (memoryWrites >= 0)
            QVERIFY2(writes <= memoryWrites, qPrintable(QString::number(writes)));
        else
            QVERIFY(writes > 0);
    }

    // A write cut off half way is told at once and remembered: the next connection to that
    // reader says so, and a write that ends well clears it.
    void partialWriteToldAndRemembered_data()
    {
        QTest::addColumn<int>("stopAfter"); // the reader answers this many requests, then falls silent
        QTest::addColumn<QString>("took");
        // 1 identity, 41 reads, then: open 01, options, close, open 02, sound 1, close, open 03, lights.
        QTest::newRow("silent after the open") << 43 << u"nothing"_s;
        QTest::newRow("silent after two blocks") << 48 << u"options, sound 1"_s;
        QTest::newRow("silent among the lights") << 51 << u"options, sound 1, light "_s;
    }
    void partialWriteToldAndRemembered()
    {
        QFETCH(int, stopAfter);
        QFETCH(QString, took);
        const QString data = Dir.filePath(u"journal-%1"_s.arg(stopAfter));
        const QString settings = Dir.filePath(u"in.xml"_s);
        {
            TEmu emu;
            QVERIFY(emu.Start({u"--stop-after"_s, QString::number(stopAfter)}, Dir.filePath(u"trace.txt"_s)));
            const TRun r = Run({u"--port"_s, emu.Port(), u"settings"_s, u"write"_s, settings}, data);
            QCOMPARE(r.Code, 1);
            QVERIFY2(r.Err.contains(u"tlctl: the reader took "_s + took), qPrintable(r.Err));
        }
        {
            TEmu emu;
            QVERIFY(emu.Start({}, Dir.filePath(u"trace.txt"_s)));
            const TRun r = Run({u"--port"_s, emu.Port(), u"info"_s, u"--json"_s}, data);
            QCOMPARE(r.Code, 0);
            QVERIFY2(r.Err.contains(u"не была завершена"_s) && r.Err.contains(settings), qPrintable(r.Err));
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
            const TRun again = Run({u"--port"_s, emu.Port(), u"settings"_s, u"write"_s, settings}, data);
            QCOMPARE(again.Code, 0);
            QVERIFY2(again.Out.contains(u"written: options, sound 1, light "_s), qPrintable(again.Out));
            const TRun after = Run({u"--port"_s, emu.Port(), u"info"_s, u"--json"_s}, data);
            QCOMPARE(after.Code, 0);
            QVERIFY(!QJsonDocument::fromJson(after.RawOut).object().contains(u"unfinishedWrite"_s));
            QVERIFY2(!after.Err.contains(u"не была завершена"_s), qPrintable(after.Err));
        }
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
        const TRun r = Run({u"--port"_s, emu.Port(), u"settings"_s, u"write"_s, Dir.filePath(u"in.xml"_s)},
                           Dir.filePath(u"data-busy"_s));
        holder.kill();
        holder.waitForFinished();
        QCOMPARE(r.Code, 1);
        QVERIFY2(r.Err.contains(u"the port is busy"_s), qPrintable(r.Err));
        QVERIFY2(!r.Err.contains(u"did not come back"_s), qPrintable(r.Err));
    }
};

QTEST_GUILESS_MAIN(TestTlctlRefusals)
#include "tst_tlctl_refusals.moc"
