// The link's worker thread against the emulated reader behind an emu: port name, the
// reader also changed and inspected from the test's thread while the worker talks to it
// (as a window and a test harness do).
#include "emulatorport.h"
#include "frames.h"
#include "link/readportthread.h"
#include "protocol/answerdecoder.h"
#include "protocol/requestframe.h"
#include "readeremulator.h"
#include "recordingowner.h"
#include "util/hexutil.h"
#include "waitfor.h"

#include <QMutex>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace tl;
using tl::test::QueuedFrame;
using tl::test::ReadData;
using tl::test::TRecordingOwner;
using tl::test::WriteData;

namespace {

const QString PortName = u"emu:TL-5410"_s;

// Trace lines arrive on the worker thread.
struct TTraceLines
{
    QMutex Mutex;
    QStringList Lines;
    void Add(const QString &line)
    {
        QMutexLocker lock(&Mutex);
        Lines << line;
    }
    int Count(const QString &part)
    {
        QMutexLocker lock(&Mutex);
        int n = 0;
        for (const QString &l : std::as_const(Lines))
            n += l.contains(part) ? 1 : 0;
        return n;
    }
};

} // namespace

class TestEmulatorWorker : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<TRecordingOwner> Owner;
    std::unique_ptr<TReadPortThread> Worker;
    std::shared_ptr<TReaderEmulator> Reader;

    // Puts a reader made here behind PortName, opens the worker's port on it and waits
    // for the identity answer and for the worker to be free for the next request.
    void OpenShared()
    {
        Reader = std::make_shared<TReaderEmulator>();
        RegisterEmulator(PortName, Reader);
        Worker->RequestOpen(PortName);
        TL_WAIT_COMPARE(Owner->Count(u"AnswerReady"_s), 1, 5000);
        QVERIFY(Owner->Results.first().startsWith(u"code C002043C06"_s));
        TL_WAIT_VERIFY(!Worker->QueueBusy.load(), 5000);
    }

private Q_SLOTS:
    void initTestCase() { InstallEmulatorPorts(); }
    void init()
    {
        Owner = std::make_unique<TRecordingOwner>();
        Owner->QueueIdentityOnConnect = true;
        // The worker makes its port from the name, as in the programs, and waits as the
        // test's timings say.
        Worker = std::make_unique<TReadPortThread>(Owner->Queue, *Owner, Owner.get(), TReadPortThread::TPortMaker{},
                                                   TLinkTimings::FromEnvironment());
        Owner->Worker = Worker.get();
    }
    void cleanup()
    {
        QVERIFY(Worker->StopWorker(true));
        Worker.reset();
        Owner.reset();
        ForgetEmulators();
        Reader.reset();
    }

    void identityAndBlockWrite_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<bool>("retried");
        QTest::newRow("paced") << u"emu:TL-5310"_s << false;
        QTest::newRow("unpaced") << u"emu:TL-5310?no-pacing"_s << false;
        QTest::newRow("first answer damaged") << u"emu:TL-5310?corrupt=1"_s << true;
        // Stray bytes before an answer are skipped, not a failed answer.
        QTest::newRow("stray bytes first") << u"emu:TL-5310?stray=1"_s << false;
        QTest::newRow("first answer lost") << u"emu:TL-5310?drop=1&no-pacing"_s << true;
        QTest::newRow("in pieces") << u"emu:TL-5310?split=7&split-gap=3"_s << false;
    }
    void identityAndBlockWrite()
    {
        QFETCH(QString, port);
        QFETCH(bool, retried);
        Worker->RequestOpen(port + u": VERTO TL-5310 (emulator) "_s);
        TL_WAIT_COMPARE(Owner->Results.size(), 1, 10000);
        QVERIFY2(Owner->Results.first().startsWith(u"code C002043C0600"_s), qPrintable(Owner->Results.first()));
        QVERIFY(Owner->Results.first().contains(BytesToHex(QByteArray("HID_EM"))));
        QCOMPARE(Owner->Calls.contains(u"ShowErrorDot"_s), retried);

        // A sample upload: 300 bytes in pieces of 128, 128 and 44.
        QByteArray block(300, '\0');
        for (int i = 0; i < block.size(); ++i)
            block[i] = char(i * 13);
        TL_WAIT_VERIFY(!Worker->QueueBusy.load(), 5000);
        QVERIFY(Worker->DirectWriteBuf(4096, BlockWritePieces(4096, block.left(300)), JudgeBlockAnswer));
        TL_WAIT_VERIFY(Owner->Calls.contains(u"BlockDone"_s) || Owner->Calls.contains(u"BlockFailed"_s), 20000);
        QVERIFY(Owner->Calls.contains(u"BlockDone"_s));
        QString error;
        QCOMPARE(EmulatorFor(port, error)->Memory(4096, 300), block);
    }

    void readerInDiskModeCannotBeReopened()
    {
        Worker->RequestOpen(u"emu:TL-5410?no-pacing: VERTO TL-5410 (emulator) "_s);
        TL_WAIT_COMPARE(Owner->Results.size(), 1, 5000);
        Owner->Enqueue(QueuedFrame(0x05, QByteArray(1, 0x05)));
        TL_WAIT_COMPARE(Owner->Results.size(), 2, 5000);
        QVERIFY(Owner->Results.last().startsWith(u"code C002050205"_s));
        Worker->RequestClose();
        TL_WAIT_COMPARE(Owner->Calls.count(u"SetDisconnected"_s), 1, 5000);
        Worker->RequestOpen(u"emu:TL-5410?no-pacing: VERTO TL-5410 (emulator) "_s);
        TL_WAIT_COMPARE(Owner->Calls.count(u"ShowPortError"_s), 1, 5000);
        QVERIFY(!Worker->PortOpen.load());
    }

    void exchangesWhileTheTestUsesTheReader()
    {
        OpenShared();
        TTraceLines trace;
        Reader->SetTrace([&trace](const QString &line) { trace.Add(line); });
        constexpr int Rounds = 12;
        for (int i = 0; i < Rounds; ++i) {
            Owner->Enqueue(QueuedFrame(0x05, WriteData(0x2000 + i, QByteArray(1, char(0x40 + i)))));
            Owner->Enqueue(QueuedFrame(0x04, ReadData(0x3000, 4)));
        }
        // Meanwhile the test's thread rewrites the block the worker reads, and looks at
        // everything the reader shows.
        int k = 0;
        while (Owner->Count(u"AnswerReady"_s) < 1 + 2 * Rounds && k < 20000) {
            ++k;
            Reader->SetMemory(0x3000, QByteArray(4, char(k & 0xFF)));
            QCOMPARE(Reader->Memory(0x3000, 4), QByteArray(4, char(k & 0xFF)));
            Reader->Memory(0x2000, Rounds);
            QVERIFY(Reader->RequestCount() <= 1 + 2 * Rounds);
            QVERIFY(Reader->PendingOutput() >= 0);
            QCOMPARE(Reader->Mode(Reader->NowNs()), TReaderEmulator::TMode::Binary);
            Reader->SetFaults(Reader->Faults());
            QTest::qWait(1);
        }
        QCOMPARE(Owner->Count(u"AnswerReady"_s), 1 + 2 * Rounds);
        QCOMPARE(Owner->Count(u"ShowErrorDot"_s), 0);
        QCOMPARE(Reader->RequestCount(), 1 + 2 * Rounds);
        QByteArray written;
        for (int i = 0; i < Rounds; ++i)
            written.append(char(0x40 + i));
        QCOMPARE(Reader->Memory(0x2000, Rounds), written);
        // Every read saw one whole SetMemory, never a mix of two.
        for (int i = 2; i < Owner->Results.size(); i += 2) {
            const QByteArray answer = HexToBytes(Owner->Results[i].mid(5));
            QCOMPARE(answer.size(), 12);
            QCOMPARE(answer.mid(6, 4), QByteArray(4, answer[6]));
        }
        TL_WAIT_COMPARE(trace.Count(u"IN    C0 02 05"_s), Rounds, 5000);
        QCOMPARE(trace.Count(u"OUT   C0 02 04 06 04 00"_s), Rounds);
    }

    void faultsSetFromTheTestReachTheWorker()
    {
        OpenShared();
        TEmulatorFaults faults;
        faults.Drop.Nth = Reader->AnswerCount() + 1;
        Reader->SetFaults(faults);
        Owner->Enqueue(QueuedFrame(0x04, ReadData(0x3000, 4)));
        TL_WAIT_COMPARE(Owner->Count(u"AnswerReady"_s), 2, 10000);
        QCOMPARE(Owner->Count(u"ShowErrorDot"_s), 1);
        QCOMPARE(Reader->RequestCount(), 3);
        QCOMPARE(Reader->AnswerCount(), 3);
    }

    void blockWriteLandsInReaderMemory()
    {
        OpenShared();
        QByteArray data(300, '\0');
        for (int i = 0; i < data.size(); ++i)
            data[i] = char(i * 7);
        const QByteArray before = Reader->Memory(0x1000, 300);
        QVERIFY(Worker->DirectWriteBuf(0x1000, BlockWritePieces(0x1000, data.left(300)), JudgeBlockAnswer));
        // Pieces land whole and in order: every look from here shows the first pieces
        // new and the rest as it was.
        const auto whole = [&](const QByteArray &now) {
            for (int m : {0, 128, 256, 300})
                if (now == data.left(m) + before.mid(m))
                    return true;
            return false;
        };
        while (Owner->Count(u"BlockDone"_s) + Owner->Count(u"BlockFailed"_s) == 0) {
            QVERIFY(whole(Reader->Memory(0x1000, 300)));
            QTest::qWait(2);
        }
        QCOMPARE(Owner->Calls.mid(3),
                 (QStringList{u"Progress 4096 0"_s, u"Progress 4224 128"_s, u"Progress 4352 256"_s, u"BlockDone"_s}));
        QCOMPARE(Reader->Memory(0x1000, 300), data);
    }

    void closedPortFreesTheReaderForAnother()
    {
        OpenShared();
        // The worker's port holds the reader: another port cannot have it.
        TEmulatorPort other(Reader);
        QVERIFY(!other.Open(PortName));
        Worker->RequestClose();
        TL_WAIT_COMPARE(Owner->Count(u"SetDisconnected"_s), 1, 5000);
        QVERIFY(other.Open(PortName));
        other.Close();
        // And the worker gets it back, with the reader's memory as it was.
        Reader->SetMemory(0x10, "\x5A");
        Owner->QueueIdentityOnConnect = false;
        Worker->RequestOpen(PortName);
        TL_WAIT_COMPARE(Owner->Count(u"SetConnected"_s), 2, 5000);
        Owner->Enqueue(QueuedFrame(0x04, ReadData(0x10, 1)));
        TL_WAIT_COMPARE(Owner->Count(u"AnswerReady"_s), 2, 5000);
        QVERIFY2(Owner->Results.last().startsWith(u"code C002040304005A"_s), qPrintable(Owner->Results.last()));
    }
};

QTEST_GUILESS_MAIN(TestEmulatorWorker)
#include "tst_emulatorworker.moc"
