#include "fakeport.h"
#include "frames.h"
#include "link/frame.h"
#include "link/readportowner.h"
#include "link/readportthread.h"
#include "protocol/answerdecoder.h"
#include "protocol/requestframe.h"
#include "recordinglog.h"
#include "recordingowner.h"
#include "util/hexutil.h"
#include "waitfor.h"

#include <QElapsedTimer>
#include <QTest>

#include <optional>

using namespace Qt::StringLiterals;
using namespace tl;
using tl::test::TFakePort;
using TOwner = tl::test::TRecordingOwner;
using tl::test::QueuedFrame;

namespace {

// Forwards to a port the test keeps, so the test can script it while the worker owns it.
class TBorrowedPort : public SerialPort
{
public:
    explicit TBorrowedPort(SerialPort &port) : Port(port) {}
    bool Open(const QString &name) override { return Port.Open(name); }
    void Close() override { Port.Close(); }
    bool IsOpen() const override { return Port.IsOpen(); }
    void SetTimeouts(const TPortTimeouts &t) override { Port.SetTimeouts(t); }
    bool Read(quint8 *b, int c, int &g) override { return Port.Read(b, c, g); }
    bool Write(const quint8 *b, int c, int &w) override { return Port.Write(b, c, w); }
    void Purge() override { Port.Purge(); }
    QString ErrorText() const override { return Port.ErrorText(); }
    bool DeviceGone() const override { return Port.DeviceGone(); }
    std::optional<QString> AccessDeniedGroup() const override { return Port.AccessDeniedGroup(); }

private:
    SerialPort &Port;
};

} // namespace

class TestReadPortThread : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<TFakePort> Port;
    std::unique_ptr<TOwner> Owner;
    std::unique_ptr<TReadPortThread> Worker;

    void MakeWorker(const TLinkTimings &timings)
    {
        Worker = std::make_unique<TReadPortThread>(
            Owner->Queue, *Owner, Owner.get(),
            [this](const QString &) { return std::make_unique<TBorrowedPort>(*Port); }, timings);
        Owner->Worker = Worker.get();
    }
    // Short polls while a restart is followed.
    void MakePollingWorker()
    {
        TLinkTimings timings = TLinkTimings::FromEnvironment();
        timings.RestartPollMs = 10;
        MakeWorker(timings);
        Owner->QueueIdentityOnConnect = true;
    }
    // What each poll writes: the switch to binary mode, then the identity request.
    static QByteArray Poll() { return "#BIN\r" + test::StuffFrame(test::MakeFrame(0x04, QByteArray(1, 0x06))); }

    void OpenWorker()
    {
        Worker->RequestOpen(u" fake: Test port "_s);
        TL_WAIT_VERIFY(Worker->PortOpen.load(), 5000);
        TL_WAIT_COMPARE(Owner->Count(u"RequestDeviceInfo"_s), 1, 5000);
    }

private Q_SLOTS:
    void init()
    {
        Port = std::make_unique<TFakePort>();
        Owner = std::make_unique<TOwner>();
        MakeWorker(TLinkTimings::FromEnvironment());
    }
    void cleanup()
    {
        QVERIFY(Worker->StopWorker(true));
        Worker.reset();
        Owner.reset();
        Port.reset();
    }

    void openSwitchesToBinaryAndAnswersIdentity()
    {
        test::TRecordingLog log;
        Owner->QueueIdentityOnConnect = true;
        Port->ReplyOnWrite(QByteArray()); // nothing answers "#BIN\r"
        Port->ReplyOnWrite(test::AnswerOnLine(0x06, 0, "TL"));
        OpenWorker();
        QCOMPARE(Worker->PortName(), u"fake: Test port"_s);
        TL_WAIT_COMPARE(Owner->Count(u"AnswerReady"_s), 1, 5000);
        QCOMPARE(Owner->Calls, (QStringList{u"SetConnected"_s, u"RequestDeviceInfo"_s, u"AnswerReady"_s}));
        QVERIFY(Owner->Results.first().startsWith(u"code C00204"_s));
        QVERIFY(Owner->DecodeThread.load() == Worker.get());
        TL_WAIT_VERIFY(!Worker->QueueBusy.load(), 5000);
        QVERIFY(Owner->Queue.IsEmpty());
        QVERIFY(Port->Written().startsWith("#BIN\r" + test::StuffFrame(test::MakeFrame(0x04, QByteArray(1, 0x06)))));
        TL_WAIT_COMPARE(Port->CurrentTimeouts(), TPortTimeouts::Idle(), 5000);
        QVERIFY(log.Contains(u"Start opening COM port fake: Test port"_s));
        QVERIFY(log.Contains(u"The COM port fake: Test portis opened"_s));
    }

    void openFailureReportsPortError()
    {
        test::TRecordingLog log;
        Port->FailOpen(true);
        Worker->RequestOpen(u"fake: Test"_s);
        TL_WAIT_COMPARE(Owner->Count(u"ShowPortError"_s), 1, 5000);
        QVERIFY(!Worker->PortOpen.load());
        QVERIFY(!Worker->OpenDeniedGroup);
        QCOMPARE(log.Starting(u"The COM port :fakecannot be opened, err="_s).size(), 1);

        // A port this user may not open says so, and a later plain failure forgets it.
        Port->DenyOpen(u"dialout"_s);
        Worker->RequestOpen(u"fake: Test"_s);
        TL_WAIT_COMPARE(Owner->Count(u"ShowPortError"_s), 2, 5000);
        QCOMPARE(Worker->OpenDeniedGroup, std::optional<QString>(u"dialout"_s));
        Port->FailOpen(true);
        Worker->RequestOpen(u"fake: Test"_s);
        TL_WAIT_COMPARE(Owner->Count(u"ShowPortError"_s), 3, 5000);
        QVERIFY(!Worker->OpenDeniedGroup);
    }

    void retriesThenSuccess()
    {
        OpenWorker();
        QByteArray bad = test::MakeFrame(0x04, QByteArray::fromHex("0300"));
        bad[bad.size() - 1] = char(bad[bad.size() - 1] ^ 1);
        Port->ReplyOnWrite(test::StuffFrame(bad));
        Port->ReplyOnWrite(test::StuffFrame(bad));
        Port->ReplyOnWrite(test::AnswerOnLine(0x03));
        Owner->Enqueue(QueuedFrame(0x05, QByteArray::fromHex("03001B0100")));
        TL_WAIT_COMPARE(Owner->Count(u"AnswerReady"_s), 1, 5000);
        QCOMPARE(Owner->Count(u"ShowErrorDot"_s), 2);
        // The worker ends the chain of errors once the owner has taken the answer.
        TL_WAIT_COMPARE(Worker->ErrChain(), 0, 5000);
        QVERIFY(Owner->Results.first().startsWith(u"code "_s));
    }

    void giveUpLimits_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("attempts");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("handlerSeesIt");
        QByteArray bad = test::MakeFrame(0x04, QByteArray::fromHex("0300"));
        bad[bad.size() - 1] = char(bad[bad.size() - 1] ^ 1);
        QTest::newRow("silent reader") << QByteArray() << 4 << u"Read error timeout: read 0 of 4 bytes"_s << false;
        // Bytes without a start byte are noise: as good as silence.
        QTest::newRow("no FEND") << QByteArray::fromHex("C1020402") << 4 << u"Read error timeout: read 0 of 4 bytes"_s
                                 << false;
        QTest::newRow("short body") << QByteArray::fromHex("C0020403AA") << 3
                                    << u"Read error timeout: read 1 of 5 bytes"_s << false;
        QTest::newRow("bad CRC") << test::StuffFrame(bad) << 3
                                 << u"Read error #5: buffer 8 bytes ok not accepted, reason= bad crc "_s << true;
        QTest::newRow("error code") << test::AnswerOnLine(0x83, 1) << 3
                                    << u"Read error #5: buffer 8 bytes ok not accepted, reason= code "_s << true;
    }
    void giveUpLimits()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, attempts);
        QFETCH(QString, error);
        QFETCH(bool, handlerSeesIt);
        test::TRecordingLog log;
        OpenWorker();
        for (int i = 0; i < attempts + 1; ++i)
            Port->ReplyOnWrite(reply);
        const TCmdBuffer frame = QueuedFrame(0x05, QByteArray::fromHex("03001B0100"));
        Owner->Enqueue(frame);
        Owner->Enqueue(QueuedFrame(0x05, QByteArray::fromHex("07")));
        TL_WAIT_VERIFY(log.Starting(u"TReadPortThread.Execute: Error in"_s).size() == 1, 20000);
        QCOMPARE(log.Starting(error).size(), 1);
        QCOMPARE(Owner->Count(u"ShowErrorDot"_s), attempts - 1);
        QCOMPARE(Owner->Count(u"AnswerReady"_s), handlerSeesIt ? 1 : 0);
        // The worker drops the queue just after the record waited for above.
        TL_WAIT_VERIFY(Owner->Queue.IsEmpty(), 5000);
        TL_WAIT_VERIFY(!Worker->QueueBusy.load(), 5000);
        // The head frame went out once per attempt; the second frame never did.
        QCOMPARE(Port->Written().count(frame.Buf), attempts);
        QCOMPARE(log.Starting(u"Error: "_s).size(), attempts);
        QVERIFY(log.Starting(u"Error: "_s).last().endsWith(u", retry: "_s + QString::number(attempts)));
        QVERIFY(Worker->PortOpen.load());

        // The chain carries over: the next failure gives up at once.
        Port->ClearWritten();
        log.Clear();
        Port->ReplyOnWrite(reply);
        Owner->Enqueue(frame);
        TL_WAIT_VERIFY(log.Starting(u"TReadPortThread.Execute: Error in"_s).size() == 1, 5000);
        QCOMPARE(Port->Written().count(frame.Buf), 1);
        QCOMPARE(Owner->Count(u"ShowErrorDot"_s), attempts - 1);
    }

    void corruptedAnswerIsRetriedOnceTheLineIsQuiet()
    {
        // A drain that waited out its whole time would outlast the test's wait many
        // times over: the retry may only wait for the line to fall quiet.
        TLinkTimings timings = TLinkTimings::FromEnvironment();
        timings.DrainReadMs = 600000;
        Worker = std::make_unique<TReadPortThread>(
            Owner->Queue, *Owner, Owner.get(),
            [this](const QString &) { return std::make_unique<TBorrowedPort>(*Port); }, timings);
        Owner->Worker = Worker.get();
        test::TRecordingLog log;
        OpenWorker();
        QByteArray bad = test::MakeFrame(0x04, QByteArray::fromHex("0300"));
        bad[bad.size() - 1] = char(bad[bad.size() - 1] ^ 1);
        // Noise right behind the refused answer is read off before the frame goes again.
        Port->ReplyOnWrite(test::StuffFrame(bad) + QByteArray::fromHex("55AA00"));
        Port->ReplyOnWrite(test::AnswerOnLine(0x03));
        const TCmdBuffer frame = QueuedFrame(0x05, QByteArray::fromHex("03001B0100"));
        Owner->Enqueue(frame);
        TL_WAIT_COMPARE(Owner->Count(u"AnswerReady"_s), 1, 5000);
        QCOMPARE(Port->Written().count(frame.Buf), 2);
        QCOMPARE(Owner->Count(u"ShowErrorDot"_s), 1);
        QStringList order;
        for (const auto &r : log.Records()) {
            if (r.Text == u"Read some trash"_s)
                order << u"trash "_s + QString::fromLatin1(r.Dump.toHex());
            else if (r.Text == u"Send buffer"_s || r.Text.startsWith(u"Error: "_s))
                order << r.Text.section(u',', 0, 0);
        }
        QCOMPARE(order,
                 (QStringList{u"Send buffer"_s, u"Error: decode packet"_s, u"trash 55aa00"_s, u"Send buffer"_s}));
        // Reads between exchanges do not wait again.
        TL_WAIT_COMPARE(Port->CurrentTimeouts(), TPortTimeouts::Idle(), 5000);
    }

    // A restart followed on a port that stays open while the reader restarts: each
    // attempt is a short poll after a fresh "#BIN", beyond the attempts of an ordinary
    // request and without the error dot, until the reader answers. From then on the
    // opening is an ordinary one.
    void restartFollowPollsUntilTheReaderAnswers()
    {
        MakePollingWorker();
        const int polls = 6; // more than an ordinary request's 4 attempts
        for (int i = 0; i < 2 * polls - 1; ++i)
            Port->ReplyOnWrite(QByteArray());
        Port->ReplyOnWrite(test::AnswerOnLine(0x06, 0, "TL"));
        Worker->RequestOpen(u"fake: Test port"_s, 60000);
        TL_WAIT_COMPARE(Owner->Count(u"AnswerReady"_s), 1, 10000);
        QCOMPARE(Port->Written(), Poll().repeated(polls));
        QCOMPARE(Owner->Count(u"ShowErrorDot"_s), 0);
        TL_WAIT_VERIFY(!Worker->QueueBusy.load(), 5000);

        // A request after the answer gets the usual attempts, without "#BIN" between them.
        test::TRecordingLog log;
        Port->ClearWritten();
        const TCmdBuffer frame = QueuedFrame(0x05, QByteArray::fromHex("07"));
        Owner->Enqueue(frame);
        TL_WAIT_VERIFY(log.Starting(u"TReadPortThread.Execute: Error in"_s).size() == 1, 20000);
        QCOMPARE(Port->Written(), frame.Buf.repeated(4));
        QCOMPARE(Owner->Count(u"ShowErrorDot"_s), 3);
    }

    // A reader that does not come back: the polls end with the follow's time, and the
    // request fails as an unanswered one does, once.
    void restartFollowEndsWithItsTime()
    {
        MakePollingWorker();
        test::TRecordingLog log;
        Worker->RequestOpen(u"fake: Test port"_s, 200);
        TL_WAIT_VERIFY(log.Starting(u"TReadPortThread.Execute: Error in"_s).size() == 1, 10000);
        QCOMPARE(log.Starting(u"Read error timeout: read 0 of 4 bytes"_s).size(), 1);
        QVERIFY(log.Contains(u"The restarted reader did not answer within 200 ms of the opening"_s));
        TL_WAIT_COMPARE(Owner->Count(u"FramesDropped 1"_s), 1, 5000);
        QCOMPARE(Owner->Count(u"ShowErrorDot"_s), 0);
        const qsizetype polls = Port->Written().count(Poll());
        QVERIFY(polls >= 1);
        QCOMPARE(Port->Written(), Poll().repeated(polls));
        QVERIFY(Worker->PortOpen.load());
    }

    void strayBytesAreDrainedFirst()
    {
        test::TRecordingLog log;
        OpenWorker();
        // Stop the worker from sending until the stray bytes are in place.
        Port->Deliver(QByteArray(257 + 10, 'x'));
        Port->ReplyOnWrite(test::AnswerOnLine(0x07));
        Owner->Enqueue(QueuedFrame(0x05, QByteArray::fromHex("07")));
        TL_WAIT_COMPARE(Owner->Count(u"AnswerReady"_s), 1, 5000);
        const auto recs = log.Records();
        QStringList order;
        for (const auto &r : recs)
            if (r.Text == u"Read some trash"_s)
                order << QString::number(r.Dump.size());
            else if (r.Text == u"Send buffer"_s)
                order << r.Text;
        QCOMPARE(order, (QStringList{u"257"_s, u"10"_s, u"Send buffer"_s}));
        QCOMPARE(Worker->ErrCount(), 2);
    }

    void closeDropsQueuedFrames()
    {
        OpenWorker();
        const TCmdBuffer frame = QueuedFrame(0x05, QByteArray::fromHex("07"));
        Port->ReplyOnWrite(QByteArray()); // no answer while we close
        Owner->Enqueue(frame);
        Owner->Enqueue(QueuedFrame(0x05, QByteArray::fromHex("05")));
        TL_WAIT_VERIFY(Port->Written().contains(frame.Buf), 5000);
        Worker->RequestClose();
        TL_WAIT_VERIFY(!Worker->PortOpen.load(), 5000);
        TL_WAIT_COMPARE(Owner->Count(u"SetDisconnected"_s), 1, 5000);
        // The owner hears of both frames before the port is reported closed.
        QCOMPARE(Owner->Calls.mid(Owner->Calls.indexOf(u"FramesDropped 2"_s), 3),
                 (QStringList{u"FramesDropped 2"_s, u"ClearDeviceInfo"_s, u"SetDisconnected"_s}));
        QCOMPARE(Owner->Queue.Count(), 0);
        QVERIFY(!Worker->QueueBusy.load());
        // The next connection starts clean: only the binary-mode switch goes out.
        Port->ClearWritten();
        Worker->RequestOpen(u"fake: Test port"_s);
        TL_WAIT_COMPARE(Owner->Count(u"SetConnected"_s), 2, 5000);
        QTest::qWait(100);
        QCOMPARE(Port->Written(), QByteArray("#BIN\r"));
    }

    void openRequestedWhileClosingIsKept()
    {
        // A reconnect asks to open as soon as the close has been reported.
        OpenWorker();
        Owner->OnCall = [this](const QString &call) {
            if (call == u"SetDisconnected"_s && Owner->Count(call) == 1)
                Worker->RequestOpen(u"fake: Test port"_s);
        };
        Worker->RequestClose();
        TL_WAIT_COMPARE(Owner->Count(u"SetConnected"_s), 2, 5000);
        QVERIFY(Worker->PortOpen.load());
    }

    void requestsMadeWhileOpeningOrClosingAreKept()
    {
        // The owner's procedures run while the worker opens or closes the port; a user
        // who asks for the opposite meanwhile gets it afterwards.
        Owner->OnCall = [this](const QString &call) {
            if (call == u"SetConnected"_s && Owner->Count(call) == 1)
                Worker->RequestClose();
            if (call == u"ClearDeviceInfo"_s && Owner->Count(call) == 1)
                Worker->RequestOpen(u"fake: Test port"_s);
        };
        Worker->RequestOpen(u"fake: Test port"_s);
        TL_WAIT_COMPARE(Owner->Count(u"SetConnected"_s), 2, 5000);
        TL_WAIT_COMPARE(Owner->Count(u"RequestDeviceInfo"_s), 2, 5000);
        QCOMPARE(Owner->Calls, (QStringList{u"SetConnected"_s, u"RequestDeviceInfo"_s, u"ClearDeviceInfo"_s,
                                            u"SetDisconnected"_s, u"SetConnected"_s, u"RequestDeviceInfo"_s}));
        QCOMPARE(Port->OpenCount(), 2);
        QVERIFY(Worker->PortOpen.load());
        QVERIFY(Port->IsOpen());
    }

    void stopWhileWaitingForAnswer()
    {
        OpenWorker();
        Port->ReplyOnWrite(QByteArray());
        Owner->Enqueue(QueuedFrame(0x05, QByteArray::fromHex("07")));
        TL_WAIT_VERIFY(Port->Written().size() > 5, 5000);
        QElapsedTimer t;
        t.start();
        QVERIFY(Worker->StopWorker(true));
        QVERIFY2(t.elapsed() < 2100, qPrintable(QString::number(t.elapsed())));
        QVERIFY(!Worker->PortOpen.load());
        QCOMPARE(Owner->Calls.last(), u"SetDisconnected"_s);
    }

    void deviceGoneClosesThePort()
    {
        OpenWorker();
        Port->FailReads(true, true);
        TL_WAIT_COMPARE(Owner->Count(u"SetDisconnected"_s), 1, 5000);
        QVERIFY(!Worker->PortOpen.load());
        // No spinning on the dead port afterwards: a worker that went on would have failed
        // another read within one attempt's time-out and drain.
        const int errors = Worker->ErrCount();
        const TLinkTimings &t = Worker->Timings();
        QTest::qWait(t.AnswerTimeoutMs + t.DrainReadMs + t.RetryPauseMs);
        QCOMPARE(Worker->ErrCount(), errors);
    }

    void blockWrite300At4096()
    {
        test::TRecordingLog log;
        OpenWorker();
        for (int i = 0; i < 3; ++i)
            Port->ReplyOnWrite(test::AnswerOnLine(0x03, 0, {}, 0x05));
        QByteArray data(300, '\0');
        for (int i = 0; i < 300; ++i)
            data[i] = char(i);
        Port->ClearWritten();
        // The link is free when the owner hears the block is done: a new block may follow
        // from there.
        std::optional<bool> pendingAtDone;
        Owner->OnCall = [&](const QString &call) {
            if (call == u"BlockDone"_s)
                pendingAtDone = Worker->BlockPending.load();
        };
        QVERIFY(Worker->DirectWriteBuf(4096, BlockWritePieces(4096, data.left(300)), JudgeBlockAnswer));
        data.fill('\xEE'); // the worker has its own copy
        QVERIFY(!Worker->DirectWriteBuf(0, BlockWritePieces(0, data.left(1)), JudgeBlockAnswer));
        TL_WAIT_COMPARE(Owner->Count(u"BlockDone"_s), 1, 5000);
        QCOMPARE(Owner->Calls.mid(2),
                 (QStringList{u"Progress 4096 0"_s, u"Progress 4224 128"_s, u"Progress 4352 256"_s, u"BlockDone"_s}));
        QCOMPARE(Worker->ProgressAddr.load(), 4396u);
        QCOMPARE(Worker->ProgressCount.load(), 300u);
        QCOMPARE(pendingAtDone, std::optional<bool>(false));
        // Back to reads that do not wait, as after any exchange.
        QCOMPARE(Port->CurrentTimeouts(), TPortTimeouts::Idle());
        // Three piece frames with their addresses and lengths, the data unchanged.
        const QByteArray written = Port->Written();
        for (int k = 0; k < 3; ++k) {
            QByteArray piece;
            for (int i = k * 128; i < qMin(300, k * 128 + 128); ++i)
                piece.append(char(i));
            const int address = 4096 + k * 128;
            QByteArray request;
            request.append(char(0x03))
                .append(char(address >> 8))
                .append(char(address & 0xFF))
                .append(char(piece.size()))
                .append(piece);
            QVERIFY2(written.contains(test::StuffFrame(test::MakeFrame(0x05, request))),
                     qPrintable(QString::number(k)));
        }
        QVERIFY(log.Contains(u"DirectWriteBuf::Start Addr=1000, Len=300, Pieces=3"_s));
    }

    void blockWriteRefusals()
    {
        const quint8 byte = 1;
        QVERIFY(!Worker->DirectWriteBuf(0, BlockWritePieces(0, QByteArray(1, char(byte))),
                                        JudgeBlockAnswer)); // port closed
        OpenWorker();
        Port->ReplyOnWrite(QByteArray());
        Owner->Enqueue(QueuedFrame(0x05, QByteArray::fromHex("07")));
        QVERIFY(!Worker->DirectWriteBuf(0, BlockWritePieces(0, QByteArray(1, char(byte))),
                                        JudgeBlockAnswer)); // frames queued
    }

    void blockWritePieceFails()
    {
        OpenWorker();
        Port->ReplyOnWrite(test::AnswerOnLine(0x03, 0, {}, 0x05));
        Port->ReplyOnWrite(test::AnswerOnLine(0x83, 1, {}, 0x05));
        QByteArray data(300, 'a');
        QVERIFY(Worker->DirectWriteBuf(100, BlockWritePieces(100, data.left(300)), JudgeBlockAnswer));
        TL_WAIT_COMPARE(Owner->Count(u"BlockFailed"_s), 1, 5000);
        QCOMPARE(Owner->Calls.mid(2), (QStringList{u"Progress 100 0"_s, u"Progress 228 128"_s, u"BlockFailed"_s}));
        TL_WAIT_VERIFY(!Worker->BlockPending.load(), 5000);
        // The link is usable again afterwards.
        Port->ReplyOnWrite(test::AnswerOnLine(0x07));
        Owner->Enqueue(QueuedFrame(0x05, QByteArray::fromHex("07")));
        TL_WAIT_COMPARE(Owner->Count(u"AnswerReady"_s), 1, 5000);
    }

    void blockWriteAddressWraps()
    {
        OpenWorker();
        Port->ReplyOnWrite(test::AnswerOnLine(0x03, 0, {}, 0x05));
        Port->ReplyOnWrite(test::AnswerOnLine(0x03, 0, {}, 0x05));
        QByteArray data(200, 'b');
        Port->ClearWritten();
        QVERIFY(Worker->DirectWriteBuf(65500, BlockWritePieces(65500, data.left(200)), JudgeBlockAnswer));
        TL_WAIT_COMPARE(Owner->Count(u"BlockDone"_s), 1, 5000);
        // Second piece: 65500 + 128 = 65628, sent as 0x005C.
        QVERIFY(Port->Written().contains(QByteArray::fromHex("C002054C03005C48")));
    }

    void emptyBlockSucceedsAtOnce()
    {
        OpenWorker();
        QVERIFY(Worker->DirectWriteBuf(10, {}, JudgeBlockAnswer));
        TL_WAIT_COMPARE(Owner->Count(u"BlockDone"_s), 1, 5000);
        QCOMPARE(Owner->Calls.mid(2), QStringList{u"BlockDone"_s});
    }
};

QTEST_GUILESS_MAIN(TestReadPortThread)
#include "tst_readportthread.moc"
