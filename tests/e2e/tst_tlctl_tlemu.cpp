// tlctl against tlemu over a real pseudo-terminal, through the real serial port code.
#include "lang/strings.h"
#include "tlctlrun.h"
#include "tlemuprocess.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace tl::test;

// Runs tlctl against one tlemu and judges it by exit code, printed text and the files it writes.
// initTestCase() starts the emulator, and OnReader() puts its port and a timeout in front of the
// command's own arguments. The emulator's memory carries over from test to test:
// settingsRoundTrip() expects the default volume and leaves it halved, so it cannot pass twice on
// the same emulator. noSuchPort() starts the program itself because it must name another port.
class TestTlctlTlemu : public QObject
{
    Q_OBJECT
private:
    TTlemu Emu;
    QTemporaryDir Dir;

    TRun OnReader(const QStringList &args)
    {
        return Tlctl(QStringList{u"--port"_s, Emu.Port(), u"--timeout"_s, u"30"_s} + args, 60000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(Dir.isValid());
        QVERIFY(Emu.Start(FastTlemuSwitches()));
        QVERIFY2(Emu.Port().startsWith(u"/dev/"_s), qPrintable(Emu.Port()));
    }
    void cleanupTestCase() { Emu.Stop(); }

    void info()
    {
        const TRun r = OnReader({u"info"_s});
        QCOMPARE(r.Code, 0);
        QVERIFY2(r.Out.contains(u"type\tTL-5410"_s), qPrintable(r.Out + r.Err));
    }

    void settingsRoundTrip()
    {
        const QString file = Dir.filePath(u"settings.xml"_s);
        TRun r = OnReader({u"settings"_s, u"read"_s, u"-o"_s, file});
        QCOMPARE(r.Code, 0);
        // Byte 9 of these 16 is the volume: hexadecimal 64 is 100 here, and the last check expects
        // 32, which is 50.
        QVERIFY2(r.Out.startsWith(u"0001180001000201016464000001B80B\n"_s), qPrintable(r.Out + r.Err));

        // Volume 100 % -> 50 % in the file, then written and read back.
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QString xml = QString::fromUtf8(f.readAll());
        f.close();
        const QString before = uR"(<Option ID="Volume">64</Option>)"_s;
        // Without this check a replace that finds nothing would show up only at the last read.
        QVERIFY2(xml.contains(before), qPrintable(xml));
        xml.replace(before, uR"(<Option ID="Volume">32</Option>)"_s);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(xml.toUtf8());
        // Closing flushes the text, so that tlctl finds the whole file.
        f.close();

        r = OnReader({u"settings"_s, u"write"_s, file});
        QVERIFY2(r.Code == 0, qPrintable(r.Out + r.Err));
        r = OnReader({u"settings"_s, u"read"_s});
        QCOMPARE(r.Code, 0);
        QVERIFY2(r.Out.startsWith(u"0001180001000201013264000001B80B\n"_s), qPrintable(r.Out));
    }

    void scenarioRoundTrip()
    {
        const QString file = Dir.filePath(u"light8.txt"_s);
        TRun r = OnReader({u"scen"_s, u"read"_s, u"--light"_s, u"8"_s, u"-o"_s, file});
        QCOMPARE(r.Code, 0);
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray line = f.readAll();
        // A scenario is 124 bytes, so 248 hex digits. Two characters follow them in the file, but
        // one newline in the printed form compared below.
        QCOMPARE(line.size(), 248 + 2);
        QVERIFY(line.startsWith("0200"));
        r = OnReader({u"scen"_s, u"write"_s, u"--light"_s, u"19"_s, file});
        QVERIFY2(r.Code == 0, qPrintable(r.Out + r.Err));
        r = OnReader({u"scen"_s, u"read"_s, u"--light"_s, u"19"_s});
        QCOMPARE(r.Code, 0);
        QCOMPARE(r.Out.toLatin1(), line.left(248) + "\n");
    }

    void soundUpload()
    {
        TRun r = OnReader({u"sound"_s, u"upload"_s, u"--sine"_s, u"--count"_s, u"300"_s, u"--addr"_s, u"8192"_s});
        QVERIFY2(r.Code == 0, qPrintable(r.Out + r.Err));
        QVERIFY(r.Out.contains(tl::Str(tl::TStr::SoundUploadLine).arg(600).arg(u"8192 (0x2000)"_s)));
        QVERIFY(r.Out.contains(tl::Str(tl::TStr::UploadDone)));
        // Past the top of the reader's address space: refused before anything is sent.
        r = OnReader({u"sound"_s, u"upload"_s, u"--sine"_s, u"--count"_s, u"300"_s, u"--addr"_s, u"65500"_s});
        // The upload above reported 600 for a count of 300; 65500 + 600 is 66100, beyond 65536.
        // The refusal exits with 1, a missing port with 3.
        QCOMPARE(r.Code, 1);
    }

    void noSuchPort()
    {
        QProcess p;
        p.start(qEnvironmentVariable("TLCTL"), {u"--port"_s, Dir.filePath(u"nothing"_s), u"info"_s});
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 3);
    }
};

QTEST_GUILESS_MAIN(TestTlctlTlemu)
#include "tst_tlctl_tlemu.moc"
