/*
 * Checks the program-wide log hook: messages are dropped while no writer is installed, reach the
 * installed writer in call order, and an exception thrown by a writer does not get out to the
 * caller. The hook is state shared by the tests, so each one leaves it empty for the next.
 */
#include "log/logging.h"
#include "recordinglog.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace tl;

namespace {
class TThrowingLog : public TLogWriter
{
public:
    bool Write(int, const QString &) override { throw std::runtime_error("disk full"); }
    bool WriteDump(int, const QString &, int, const void *, int) override { throw std::runtime_error("disk full"); }
    bool Wants(int) const override { throw std::runtime_error("broken"); }
};
} // namespace

class TestLogging : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void withoutLogNothingHappens()
    {
        SetProgramLog(nullptr);
        Log(2, u"dropped"_s);
        LogDump(7, u"dropped"_s, "ab", 2);
        QVERIFY(!LogWants(1));
        {
            // The recorder hooks itself in for its lifetime, so leaving this block is what removes
            // it.
            test::TRecordingLog log;
            Log(2, u"kept"_s);
        }
        Log(2, u"after removal"_s);
        QCOMPARE(ProgramLog(), nullptr);
    }

    void forwards()
    {
        test::TRecordingLog log;
        Log(5, u"text"_s);
        LogDump(7, u"dump"_s, "\x01\x02", 2);
        LogDump(7, u"empty"_s, nullptr, 0);
        const auto recs = log.Records();
        QCOMPARE(recs.size(), 3);
        QCOMPARE(recs[0].Level, 5);
        QCOMPARE(recs[1].Dump, QByteArray("\x01\x02"));
        QVERIFY(recs[2].Dump.isEmpty());
        QVERIFY(LogWants(9));
    }

    void failingWriterIsSwallowed()
    {
        TThrowingLog log;
        SetProgramLog(&log);
        Log(2, u"x"_s);
        LogDump(2, u"x"_s, "a", 1);
        QVERIFY(!LogWants(2));
        // This writer was hooked in by hand and must be unhooked before it leaves scope, or the
        // hook would keep a dangling pointer.
        SetProgramLog(nullptr);
    }
};

QTEST_APPLESS_MAIN(TestLogging)
#include "tst_logging.moc"
