// The link's worker thread against the emulated reader behind an emu: port name.
#include "emulatorport.h"
#include "frames.h"
#include "link/frame.h"
#include "link/hexutil.h"
#include "link/readportowner.h"
#include "link/readportthread.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace tl;

namespace {

// Records the worker's calls; accepts answers with a good CRC and a success code.
class TOwner : public QObject, public TReadPortOwner
{
public:
    TCommandQueue Queue;
    TReadPortThread *Worker = nullptr;
    QStringList Calls;
    QStringList Results;

    void Enqueue(quint8 cmd, const QByteArray &data)
    {
        TCmdBuffer b;
        b.Buf = test::StuffFrame(test::MakeFrame(cmd, data));
        b.Len = int(b.Buf.size());
        Queue.Append(b);
        Worker->NotifyQueued();
    }

    void SetConnected() override { Calls << u"SetConnected"_s; }
    void RequestDeviceInfo() override
    {
        Calls << u"RequestDeviceInfo"_s;
        Enqueue(0x04, QByteArray(1, 0x06));
    }
    void ShowPortError() override { Calls << u"ShowPortError"_s; }
    void ClearDeviceInfo() override { Calls << u"ClearDeviceInfo"_s; }
    void SetDisconnected() override { Calls << u"SetDisconnected"_s; }
    void ShowErrorDot() override { Calls << u"ShowErrorDot"_s; }
    void ProcessAnswer() override { Results << Worker->ResultText; }
    void BlockProgress(quint32, quint32) override {}
    void BlockFailed() override { Calls << u"BlockFailed"_s; }
    void BlockDone() override { Calls << u"BlockDone"_s; }
    void SetRequestContext(const TCmdBuffer &) override {}
    bool DecodeAnswer(quint8 *answer, int count, QString &resultText) override
    {
        const quint16 crc = Crc16(answer, count - 2);
        const bool crcOk = answer[count - 2] == (crc >> 8) && answer[count - 1] == (crc & 0xFF);
        resultText = BytesToHex(answer, count);
        return crcOk && answer[4] >= 1 && answer[4] <= 7;
    }
};

} // namespace

class TestEmulatorWorker : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<TOwner> Owner;
    std::unique_ptr<TReadPortThread> Worker;

private Q_SLOTS:
    void initTestCase() { InstallEmulatorPorts(); }
    void init()
    {
        Owner = std::make_unique<TOwner>();
        Worker = std::make_unique<TReadPortThread>(Owner->Queue, *Owner, Owner.get());
        Owner->Worker = Worker.get();
    }
    void cleanup()
    {
        QVERIFY(Worker->StopWorker(true));
        Worker.reset();
        Owner.reset();
        ForgetEmulators();
    }

    void identityAndBlockWrite_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<bool>("retried");
        QTest::newRow("paced") << u"emu:TL-5310"_s << false;
        QTest::newRow("unpaced") << u"emu:TL-5310?no-pacing"_s << false;
        QTest::newRow("first answer damaged") << u"emu:TL-5310?corrupt=1"_s << true;
        QTest::newRow("stray bytes first") << u"emu:TL-5310?stray=1"_s << true;
        QTest::newRow("first answer lost") << u"emu:TL-5310?drop=1&no-pacing"_s << true;
        QTest::newRow("in pieces") << u"emu:TL-5310?split=7&split-gap=3"_s << false;
    }
    void identityAndBlockWrite()
    {
        QFETCH(QString, port);
        QFETCH(bool, retried);
        Worker->RequestOpen(port + u": VERTO TL-5310 (emulator) "_s);
        QTRY_COMPARE_WITH_TIMEOUT(Owner->Results.size(), 1, 10000);
        QVERIFY2(Owner->Results.first().startsWith(u"C002043C0600"_s), qPrintable(Owner->Results.first()));
        QVERIFY(Owner->Results.first().contains(BytesToHex(QByteArray("HID_EM"))));
        QCOMPARE(Owner->Calls.contains(u"ShowErrorDot"_s), retried);

        // A sample upload: 300 bytes in pieces of 128, 128 and 44.
        QByteArray block(300, '\0');
        for (int i = 0; i < block.size(); ++i)
            block[i] = char(i * 13);
        QTRY_VERIFY(!Worker->QueueBusy.load());
        QVERIFY(Worker->DirectWriteBuf(4096, reinterpret_cast<const quint8 *>(block.constData()), 300, 5000));
        QTRY_VERIFY_WITH_TIMEOUT(Owner->Calls.contains(u"BlockDone"_s) || Owner->Calls.contains(u"BlockFailed"_s),
                                 20000);
        QVERIFY(Owner->Calls.contains(u"BlockDone"_s));
        QString error;
        QCOMPARE(EmulatorFor(port, error)->Memory(4096, 300), block);
    }

    void readerInDiskModeCannotBeReopened()
    {
        Worker->RequestOpen(u"emu:TL-5410?no-pacing: VERTO TL-5410 (emulator) "_s);
        QTRY_COMPARE(Owner->Results.size(), 1);
        Owner->Enqueue(0x05, QByteArray(1, 0x05));
        QTRY_COMPARE(Owner->Results.size(), 2);
        QVERIFY(Owner->Results.last().startsWith(u"C002050205"_s));
        Worker->RequestClose();
        QTRY_COMPARE(Owner->Calls.count(u"SetDisconnected"_s), 1);
        Worker->RequestOpen(u"emu:TL-5410?no-pacing: VERTO TL-5410 (emulator) "_s);
        QTRY_COMPARE(Owner->Calls.count(u"ShowPortError"_s), 1);
        QVERIFY(!Worker->PortOpen.load());
    }
};

QTEST_GUILESS_MAIN(TestEmulatorWorker)
#include "tst_emulatorworker.moc"
