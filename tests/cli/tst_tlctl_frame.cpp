/*
 * Starts the program that the TLCTL environment variable points to and checks what a caller of its
 * frame command sees: exit code, stdout and stderr. A data table feeds one test body, so a new
 * case needs only a new row; a separate test checks the help text.
 */
#include "lang/strings.h"

#include <QProcess>
#include <QTest>

using namespace Qt::StringLiterals;

class TestTlctlFrame : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void frame_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        QTest::newRow("identity") << QStringList{u"frame"_s, u"04"_s, u"06"_s} << 0 << u"C002040106FAE5\n"_s
                                  << QString();
        QTest::newRow("address") << QStringList{u"frame"_s, u"--addr"_s, u"02"_s, u"05"_s, u"07"_s} << 0
                                 << u"C002050107FA75\n"_s << QString();
        // "071" has three digits, hence the 3 in the expected text; no frame may reach stdout.
        QTest::newRow("odd data") << QStringList{u"frame"_s, u"05"_s, u"071"_s} << 1 << QString()
                                  << tl::Str(tl::TStr::BadCommand) +
                                         tl::Str(tl::TStr::OddHexDigits).arg(u"DATA"_s).arg(3);
        QTest::newRow("usage") << QStringList{u"frame"_s} << 2 << QString() << u"usage: tlctl frame"_s;
    }
    void frame()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QProcess p;
        p.start(qEnvironmentVariable("TLCTL"), args);
        // Also fails when TLCTL is unset or the program cannot start, before an exit code is read.
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitCode(), exitCode);
        QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()), out);
        // A prefix match: the usage row gives only the first words of its message.
        QVERIFY(QString::fromUtf8(p.readAllStandardError()).startsWith(err));
    }

    void helpListsCommands()
    {
        QProcess p;
        p.start(qEnvironmentVariable("TLCTL"), {u"--help"_s});
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitCode(), 0);
        QVERIFY(p.readAllStandardOutput().contains("frame [--addr HH] CMD [DATA]"));
    }
};

QTEST_GUILESS_MAIN(TestTlctlFrame)
#include "tst_tlctl_frame.moc"
