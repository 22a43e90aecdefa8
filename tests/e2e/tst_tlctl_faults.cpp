// tlctl's online commands against a misbehaving tlemu over a pseudo-terminal: each stops
// at the first failed step with its reason and exit code 1, writes nothing to the reader
// after a failed read, leaves its output file alone, and ends long before its time-out.
#include "files.h"
#include "lang/strings.h"
#include "tlctlrun.h"
#include "tlemuprocess.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace tl::test;
using tl::Str;
using tl::TStr;

class TestTlctlFaults : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir Dir;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(Dir.isValid());
        // A settings file and a scenario file to write.
        const TRun made =
            Tlctl({u"settings"_s, u"defaults"_s, u"--model"_s, u"TL-5410"_s, u"-o"_s, Dir.filePath(u"in.xml"_s)});
        QCOMPARE(made.Code, 0);
        const TRun scen = Tlctl({u"scen"_s, u"make"_s, u"#00FF00:1000"_s, u"-o"_s, Dir.filePath(u"in.scn"_s)});
        QCOMPARE(scen.Code, 0);
    }

    void failedStepStopsTheCommand_data()
    {
        QTest::addColumn<QStringList>("emulator"); // tlemu's fault switches
        QTest::addColumn<QStringList>("command");  // tlctl's command; OUT stands for the output file
        QTest::addColumn<QString>("reason");       // expected on stderr
        QTest::addColumn<bool>("killMidRead");     // the reader is killed once the read is under way

        const QString readErr = Str(TStr::AnsReadError).trimmed(), noId = Str(TStr::DevInfoReadFailed).trimmed();
        const QString restartErr = Str(TStr::AnsRestartError).trimmed();
        const QStringList settingsRead{u"settings"_s, u"read"_s, u"-o"_s, u"OUT"_s};
        const QStringList settingsWrite{u"settings"_s, u"write"_s, u"IN.xml"_s};
        const QStringList scenRead{u"scen"_s, u"read"_s, u"--light"_s, u"3"_s, u"-o"_s, u"OUT"_s};
        const QStringList scenWrite{u"scen"_s, u"write"_s, u"--light"_s, u"3"_s, u"IN.scn"_s};
        const QStringList e84{u"--error"_s, u"04:84"_s}, e86{u"--error"_s, u"06:86"_s}, e87{u"--error"_s, u"07:87"_s};
        const QStringList stop10{u"--stop-after"_s, u"10"_s}, slow{u"--latency"_s, u"40"_s};

        QTest::newRow("info, identity refused") << e86 << QStringList{u"info"_s} << noId << false;
        QTest::newRow("settings read, reads refused") << e84 << settingsRead << readErr << false;
        QTest::newRow("settings read, identity refused") << e86 << settingsRead << noId << false;
        QTest::newRow("settings read, reader falls silent") << stop10 << settingsRead << readErr << false;
        QTest::newRow("settings read, reader killed") << slow << settingsRead << u"tlctl: "_s << true;
        QTest::newRow("settings write, reads refused") << e84 << settingsWrite << readErr << false;
        QTest::newRow("settings write, identity refused") << e86 << settingsWrite << noId << false;
        QTest::newRow("settings write, reader falls silent") << stop10 << settingsWrite << readErr << false;
        QTest::newRow("settings write, apply refused") << e87 << settingsWrite << restartErr << false;
        QTest::newRow("scen read, reads refused") << e84 << scenRead << readErr << false;
        QTest::newRow("scen read, reader falls silent") << stop10 << scenRead << readErr << false;
        QTest::newRow("scen write, reads refused") << e84 << scenWrite << readErr << false;
        QTest::newRow("scen write, apply refused") << e87 << scenWrite << restartErr << false;
        QTest::newRow("raw, reader falls silent")
            << QStringList{u"--stop-after"_s, u"1"_s} << QStringList{u"raw"_s, u"04"_s, u"06"_s} << Str(TStr::NoAnswer)
            << false;
    }

    void failedStepStopsTheCommand()
    {
        QFETCH(QStringList, emulator);
        QFETCH(QStringList, command);
        QFETCH(QString, reason);
        QFETCH(bool, killMidRead);

        const QString trace = Dir.filePath(u"trace.txt"_s);
        QFile::remove(trace);
        TTlemu emu;
        QVERIFY(emu.Start(FastTlemuSwitches() + QStringList{u"--trace"_s, trace} + emulator));

        // An output file that was there before must stay as it was.
        const QString out = Dir.filePath(u"out.txt"_s);
        const QByteArray before = "what was here before\n";
        QVERIFY(WriteFileBytes(out, before));
        QStringList args{u"--port"_s, emu.Port()};
        for (const QString &a : command)
            args << (a == u"OUT"_s ? out : a.startsWith(u"IN."_s) ? Dir.filePath(u"in"_s + a.mid(2)) : a);

        QProcess tlctl;
        QElapsedTimer clock;
        clock.start();
        tlctl.start(qEnvironmentVariable("TLCTL"), args);
        QVERIFY(tlctl.waitForStarted());
        if (killMidRead) {
            // The options and the first scenario have been asked for: the read is under way,
            // however fast or slow this machine runs the two programs.
            QTRY_VERIFY_WITH_TIMEOUT(TracedRequests(trace, 0x04, 0x04) >= 2, 20000);
            QCOMPARE(tlctl.state(), QProcess::Running);
            emu.Process().kill();
        }
        QVERIFY(tlctl.waitForFinished(60000));
        const qint64 ms = clock.elapsed();
        const QString err = QString::fromUtf8(tlctl.readAllStandardError());
        qInfo("%s: exit %d after %lld ms", QTest::currentDataTag(), tlctl.exitCode(), ms);
        emu.Stop();

        QCOMPARE(tlctl.exitCode(), 1);
        QVERIFY2(err.contains(reason), qPrintable(err));
        // Far below the 30 s time-out: the command ends when its outcome is known.
        QVERIFY2(ms < 15000, qPrintable(QString::number(ms)));
        QCOMPARE(FileBytes(out), before);
        // No write-side request (area open, memory write, close) reached the reader after a
        // failed read; a refused apply is the one write-side failure that comes after them.
        if (reason != Str(TStr::AnsRestartError).trimmed())
            QVERIFY2(TracedRequests(trace, 0x05) == 0, FileBytes(trace).constData());
    }
};

QTEST_GUILESS_MAIN(TestTlctlFaults)
#include "tst_tlctl_faults.moc"
