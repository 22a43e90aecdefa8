// tlctl against tlemu over a real pseudo-terminal, through the real serial port code.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

struct TRun
{
    int ExitCode = -1;
    QString Out;
    QString Err;
};

} // namespace

class TestTlctlTlemu : public QObject
{
    Q_OBJECT
private:
    QProcess Emu;
    QString PtyPath;
    QTemporaryDir Dir;

    TRun Tlctl(const QStringList &args)
    {
        QProcess p;
        p.start(qEnvironmentVariable("TLCTL"), QStringList{u"--port"_s, PtyPath, u"--timeout"_s, u"30"_s} + args);
        TRun run;
        if (!p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished();
        }
        run.ExitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        run.Out = QString::fromUtf8(p.readAllStandardOutput());
        run.Err = QString::fromUtf8(p.readAllStandardError());
        return run;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(Dir.isValid());
        Emu.start(qEnvironmentVariable("TLEMU"), {u"--model"_s, u"TL-5410"_s, u"--no-pacing"_s, u"--restart-ms"_s, u"300"_s});
        QVERIFY(Emu.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(Emu.canReadLine(), 10000);
        PtyPath = QString::fromUtf8(Emu.readLine()).trimmed();
        QVERIFY2(PtyPath.startsWith(u"/dev/"_s), qPrintable(PtyPath));
    }
    void cleanupTestCase()
    {
        Emu.terminate();
        if (!Emu.waitForFinished(5000))
            Emu.kill();
    }

    void info()
    {
        const TRun r = Tlctl({u"info"_s});
        QCOMPARE(r.ExitCode, 0);
        QVERIFY2(r.Out.contains(u"type\tTL-5410"_s), qPrintable(r.Out + r.Err));
    }

    void settingsRoundTrip()
    {
        const QString file = Dir.filePath(u"settings.xml"_s);
        TRun r = Tlctl({u"settings"_s, u"read"_s, u"-o"_s, file});
        QCOMPARE(r.ExitCode, 0);
        QVERIFY2(r.Out.startsWith(u"0001180001000201016464000001B80B\n"_s), qPrintable(r.Out + r.Err));

        // Volume 100 % -> 50 % in the file, then written and read back.
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QString xml = QString::fromUtf8(f.readAll());
        f.close();
        const QString before = uR"(<Option ID="Volume">64</Option>)"_s;
        QVERIFY2(xml.contains(before), qPrintable(xml));
        xml.replace(before, uR"(<Option ID="Volume">32</Option>)"_s);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(xml.toUtf8());
        f.close();

        r = Tlctl({u"settings"_s, u"write"_s, file});
        QVERIFY2(r.ExitCode == 0, qPrintable(r.Out + r.Err));
        r = Tlctl({u"settings"_s, u"read"_s});
        QCOMPARE(r.ExitCode, 0);
        QVERIFY2(r.Out.startsWith(u"0001180001000201013264000001B80B\n"_s), qPrintable(r.Out));
    }

    void scenarioRoundTrip()
    {
        const QString file = Dir.filePath(u"light8.txt"_s);
        TRun r = Tlctl({u"scen"_s, u"read"_s, u"--light"_s, u"8"_s, u"-o"_s, file});
        QCOMPARE(r.ExitCode, 0);
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray line = f.readAll();
        QCOMPARE(line.size(), 248 + 2);
        QVERIFY(line.startsWith("0200"));
        r = Tlctl({u"scen"_s, u"write"_s, u"--light"_s, u"19"_s, file});
        QVERIFY2(r.ExitCode == 0, qPrintable(r.Out + r.Err));
        r = Tlctl({u"scen"_s, u"read"_s, u"--light"_s, u"19"_s});
        QCOMPARE(r.ExitCode, 0);
        QCOMPARE(r.Out.toLatin1(), line.left(248) + "\n");
    }

    void soundUpload()
    {
        TRun r = Tlctl({u"sound"_s, u"upload"_s, u"--sine"_s, u"--count"_s, u"300"_s, u"--addr"_s, u"8192"_s});
        QVERIFY2(r.ExitCode == 0, qPrintable(r.Out + r.Err));
        QVERIFY(r.Out.contains(u"Запись 600 байт по адресу 2000"_s));
        QVERIFY(r.Out.contains(u"Запись завершена успешно"_s));
        // Past the top of the reader's address space: refused before anything is sent.
        r = Tlctl({u"sound"_s, u"upload"_s, u"--sine"_s, u"--count"_s, u"300"_s, u"--addr"_s, u"65500"_s});
        QCOMPARE(r.ExitCode, 1);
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
