/*
 * Checks the sending and receiving of frames as bytes on a scripted port. WriteStaff escapes bytes
 * on the way out, ReadStaff undoes that on the way in, and ReadPkt looks for the start byte, reads
 * the header, uses its count to read the body and then compares the CRC. A timeout shows as a
 * short count or a refused frame with a log entry, while a failing port raises TLinkError from
 * ReadStaff.
 */
#include "fakeport.h"
#include "frames.h"
#include "link/frame.h"
#include "link/framelink.h"
#include "link/linkerror.h"
#include "recordinglog.h"
#include "util/hexutil.h"

#include <QElapsedTimer>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace tl;
using tl::test::TFakePort;

namespace {

QByteArray Hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// Builds a plain frame with command byte 04 around the data. Callers escape it with Stuffed when
// it may hold C0 or DB after the start.
QByteArray AnswerFrame(const QByteArray &data)
{
    return test::MakeFrame(0x04, data);
}

QByteArray Stuffed(const QByteArray &frame)
{
    return test::StuffFrame(frame);
}

} // namespace

class TestFrameLink : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A new port for each test keeps undelivered bytes and scripted failures from reaching the
    // next one.
    void init()
    {
        Port = std::make_unique<TFakePort>();
        Port->Open(u"fake"_s);
        Port->SetTimeouts(TPortTimeouts::Idle());
    }

    void writeStaffStuffs_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<bool>("rawFirst");
        QTest::addColumn<QByteArray>("line");
        // Only a C0 in first place may go out raw, as the start of a frame. The DB behind it still
        // becomes DBDD.
        QTest::newRow("raw first C0") << Hex("C002DB") << true << Hex("C002DBDD");
        QTest::newRow("escaped first C0") << Hex("C002") << false << Hex("DBDC02");
        // Asking for a raw first byte concerns C0 alone, so a leading DB is escaped all the same.
        QTest::newRow("DB first always escaped") << Hex("DB01") << true << Hex("DBDD01");
        QTest::newRow("C0 in data") << Hex("C00405C0") << true << Hex("C00405DBDC");
    }
    void writeStaffStuffs()
    {
        QFETCH(QByteArray, input);
        QFETCH(bool, rawFirst);
        QFETCH(QByteArray, line);
        test::TRecordingLog log;
        QVERIFY(
            WriteStaff(*Port, reinterpret_cast<const quint8 *>(input.constData()), int(input.size()), rawFirst, 1000));
        QCOMPARE(Port->Written(), line);
        QCOMPARE(log.Starting(u"Write buffer, size="_s).size(), 1);
        // The written figure counts the caller's bytes and the staff figure counts those on the
        // line. For C002DB that is size 3, written 3 and staff 4.
        QVERIFY(
            log.Starting(u"Write buffer, size=%1 written=%1 staff=%2 "_s.arg(input.size()).arg(line.size())).size() ==
            1);
    }

    void writeStaffFailingWrite()
    {
        Port->FailWrites(true);
        const QByteArray input = Hex("C00204");
        QVERIFY(!WriteStaff(*Port, reinterpret_cast<const quint8 *>(input.constData()), 3, true, 1000));
    }

    void stuffedFrameReadsBack()
    {
        // Data and CRC holding C0 and DB: sent stuffed, read back intact.
        QByteArray frame = AnswerFrame(Hex("0400C0DB11"));
        Port->Deliver(Stuffed(frame));
        Port->SetTimeouts(TPortTimeouts::Exchange());
        quint8 buffer[MaxFrameBytes];
        int length = 0;
        QVERIFY(ReadPkt(*Port, buffer, sizeof buffer, 1000, length));
        // The escapes are gone from the buffer, and the length is that of the plain frame.
        QCOMPARE(QByteArray(reinterpret_cast<char *>(buffer), length), frame);
    }

    // Whatever comes before the start byte is noise on the line, skipped: the start byte
    // never occurs inside a stuffed frame.
    void readPktSkipsBytesBeforeTheStart_data()
    {
        QTest::addColumn<QByteArray>("noise");
        QTest::newRow("three stray bytes") << Hex("55AA00");
        // An escape left open by noise must not swallow the C0 that follows it.
        QTest::newRow("an escape byte") << Hex("DB");
        // DBDC decodes to C0, so the start has to be looked for among the raw bytes. Decoding
        // first would take this noise for the beginning of a frame.
        QTest::newRow("a stuffed start byte") << Hex("DBDC11");
    }
    void readPktSkipsBytesBeforeTheStart()
    {
        QFETCH(QByteArray, noise);
        const QByteArray frame = AnswerFrame(Hex("0400C0AA"));
        Port->Deliver(noise + Stuffed(frame));
        Port->SetTimeouts(TPortTimeouts::Exchange());
        quint8 buffer[MaxFrameBytes];
        int length = 0;
        QVERIFY(ReadPkt(*Port, buffer, sizeof buffer, 1000, length));
        QCOMPARE(QByteArray(reinterpret_cast<char *>(buffer), length), frame);
    }

    void readPktInPieces()
    {
        const QByteArray line = Stuffed(AnswerFrame(Hex("06000102030405")));
        // The line is cut every three bytes without regard to header, body or escapes, so the
        // reader has to join the parts itself.
        for (int i = 0; i < line.size(); i += 3)
            Port->Deliver(line.mid(i, 3), 5);
        Port->SetTimeouts(TPortTimeouts::Exchange());
        quint8 buffer[MaxFrameBytes];
        int length = 0;
        QVERIFY(ReadPkt(*Port, buffer, sizeof buffer, 1000, length));
        // Four header bytes, seven data bytes and two CRC bytes.
        QCOMPARE(length, 4 + 7 + 2);
    }

    void badEscape()
    {
        test::TRecordingLog log;
        Port->Deliver(Hex("01DB4102"));
        quint8 buffer[8];
        // Four raw bytes give three stored ones. The DB is dropped and the unexpected 41 behind it
        // is kept, so a wrong escape is logged but does not stop the read.
        QCOMPARE(ReadStaff(*Port, buffer, 3, 50), 3);
        QCOMPARE(QByteArray(reinterpret_cast<char *>(buffer), 3), Hex("014102"));
        // The index is the position in the decoded output, and the value is in hexadecimal.
        QCOMPARE(log.Starting(u"ReadStaff: bad staff["_s), QStringList{u"ReadStaff: bad staff[1]=41"_s});
    }

    void readStaffTimeouts_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<int>("stored");
        QTest::newRow("nothing") << QByteArray() << 0;
        QTest::newRow("partial") << Hex("C002") << 2;
        // The DB was taken from the line but waits for its second half, so only the C0 counts as
        // stored.
        QTest::newRow("escape left pending") << Hex("C0DB") << 1;
    }
    void readStaffTimeouts()
    {
        QFETCH(QByteArray, line);
        QFETCH(int, stored);
        Port->Deliver(line);
        quint8 buffer[8];
        QElapsedTimer t;
        t.start();
        QCOMPARE(ReadStaff(*Port, buffer, 4, 100), stored);
        // An incomplete read has to use up its whole waiting time before it gives up, even when
        // some bytes came at once.
        QVERIFY(t.elapsed() >= 100);
    }

    void readStaffPortFailureThrows()
    {
        Port->FailReads(true);
        quint8 buffer[4];
        try {
            ReadStaff(*Port, buffer, 4, 100);
            QFAIL("no error raised");
        } catch (const TLinkError &e) {
            // The port's own error text follows the name of the function.
            QCOMPARE(e.Message(), u"ReadStaff error: Scripted failure"_s);
        }
    }

    void readPktRefuses_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("reason");
        QByteArray badCrc = AnswerFrame(Hex("0400AA"));
        // Flipping one bit of the last byte is enough to break the CRC and leaves the length
        // right.
        badCrc[badCrc.size() - 1] = char(badCrc[badCrc.size() - 1] ^ 0x01);
        QTest::newRow("short header") << Hex("C002") << u"ReadPkt::Read error timeout: read 2 of 4 bytes"_s;
        // No C0 occurs in this line, so all of it is skipped as noise and the header stays at 0 of
        // 4 bytes.
        QTest::newRow("no FEND") << Hex("C102040300AA0000") << u"ReadPkt::Read error timeout: read 0 of 4 bytes"_s;
        // The two bytes read are the CRC alone. This frame is intact, yet an answer with no data
        // is refused.
        QTest::newRow("count 0") << Stuffed(AnswerFrame(QByteArray()))
                                 << u"ReadPkt::ReadPkt:Error: read 2 of 0 bytes"_s;
        // One data byte is refused as well, with three bytes read including the CRC. Two are
        // enough, as crcErrorText gets as far as the CRC with them.
        QTest::newRow("count 1") << Stuffed(AnswerFrame(Hex("04"))) << u"ReadPkt::ReadPkt:Error: read 3 of 1 bytes"_s;
        // Three of five body bytes: short by the CRC, which must not be checked.
        QTest::newRow("short body") << Hex("C0020403040011") << u"ReadPkt::ReadPkt:Error: read 3 of 3 bytes"_s;
        // Only the beginning is given, because the two CRC values follow in the log text.
        QTest::newRow("wrong CRC") << Stuffed(badCrc) << u"ReadPkt::CRC Error: read "_s;
    }
    void readPktRefuses()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, reason);
        test::TRecordingLog log;
        Port->Deliver(line);
        quint8 buffer[MaxFrameBytes];
        int length = 0;
        QVERIFY(!ReadPkt(*Port, buffer, sizeof buffer, 60, length));
        QCOMPARE(log.Starting(reason).size(), 1);
    }

    void readPktShortBodyWithStaleBytes()
    {
        // The buffer still holds the tail of an earlier good frame; a new answer cut
        // short after its payload must not borrow that tail's CRC.
        quint8 buffer[MaxFrameBytes];
        int length = 0;
        const QByteArray good = AnswerFrame(Hex("0400AA"));
        Port->Deliver(Stuffed(good));
        // This leaves the right CRC for the same payload in the buffer, exactly where the next
        // frame's CRC would be.
        QVERIFY(ReadPkt(*Port, buffer, sizeof buffer, 60, length));
        // Seven of nine bytes arrive. A check that ignored how many were read would find the old
        // CRC and accept them.
        Port->Deliver(good.left(good.size() - 2));
        QVERIFY(!ReadPkt(*Port, buffer, sizeof buffer, 60, length));
    }

    void crcErrorText()
    {
        test::TRecordingLog log;
        QByteArray frame = AnswerFrame(Hex("0400"));
        // The CRC travels low byte first, so 12 34 on the line is reported as 3412.
        frame[frame.size() - 2] = char(0x12);
        frame[frame.size() - 1] = char(0x34);
        Port->Deliver(frame);
        quint8 buffer[MaxFrameBytes];
        int length = 0;
        QVERIFY(!ReadPkt(*Port, buffer, sizeof buffer, 60, length));
        // The CRC covers the start byte and everything else before the last two bytes.
        const quint16 calc = Crc16(reinterpret_cast<const quint8 *>(frame.constData()), int(frame.size()) - 2);
        QVERIFY(log.Contains(u"ReadPkt::CRC Error: read 3412 calc %1"_s.arg(calc, 4, 16, QChar(u'0'))));
    }

private:
    std::unique_ptr<TFakePort> Port;
};

QTEST_APPLESS_MAIN(TestFrameLink)
#include "tst_framelink.moc"
