/*
 * Checks the frame code that works on hexadecimal text: the CRC, the escaping of special bytes,
 * the test of a finished command and the building of a request from its parts. A frame is the
 * start byte C0, two header bytes, a count of data bytes, the data and two CRC bytes. Escaping
 * comes last, after the count and CRC are set, so both describe the plain frame and not the longer
 * one sent on the line.
 */
#include "lang/strings.h"
#include "link/frame.h"
#include "protocol/requestframe.h"
#include "recordinglog.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace tl;

class TestFrame : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void crcCatalogueValue()
    {
        const QByteArray check("123456789");
        // 0x4B37 is the published check value of CRC-16/MODBUS for the text "123456789", so it
        // confirms polynomial, start value and bit order together.
        QCOMPARE(Crc16(reinterpret_cast<const quint8 *>(check.constData()), 9), quint16(0x4B37));
        QCOMPARE(CrcHexStr(u"313233343536373839"_s), u"4B37"_s);
        // Continuing a CRC over the rest gives the same value as one pass.
        const quint16 half = Crc16(reinterpret_cast<const quint8 *>(check.constData()), 4);
        QCOMPARE(Crc16Update(half, reinterpret_cast<const quint8 *>(check.constData()) + 4, 5), quint16(0x4B37));
        // With a length of zero or less the running value comes back unchanged and the null
        // pointer is not read.
        QCOMPARE(Crc16Update(0x1234, nullptr, 0), quint16(0x1234));
        QCOMPARE(Crc16Update(0x1234, nullptr, -3), quint16(0x1234));
    }

    void crcHexStrNeedsAByte()
    {
        test::TRecordingLog log;
        // One digit is half a byte, so the result is empty and a single log entry reports it.
        QCOMPARE(CrcHexStr(u"1"_s), QString());
        QCOMPARE(log.Texts(2).size(), 1);
    }

    void stuff_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stuffed");
        QTest::newRow("one byte") << u"C0"_s << u"C0"_s;
        // The first pair becomes C0 whatever it was, so a DB in that place is replaced and not
        // escaped.
        QTest::newRow("first pair not examined") << u"DB02"_s << u"C002"_s;
        // After the first pair C0 turns into DBDC and DB into DBDD. Lower-case input comes out in
        // upper case.
        QTest::newRow("C0 and DB later") << u"C002c0db04"_s << u"C002DBDCDBDD04"_s;
        QTest::newRow("plain") << u"C0020401"_s << u"C0020401"_s;
    }
    void stuff()
    {
        QFETCH(QString, text);
        QFETCH(QString, stuffed);
        QCOMPARE(StuffHexStr(text), stuffed);
    }

    void checkCorrect_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        // Here C0 02 04 is followed by the count 01, one data byte 06 and the CRC FAE5, seven
        // bytes in all.
        QTest::newRow("identity request") << u"C002040106FAE5"_s << true;
        QTest::newRow("DB start passes") << u"DB02040106FAE5"_s << true;
        QTest::newRow("lower case start") << u"c002040106fae5"_s << true;
        QTest::newRow("other start") << u"C102040106FAE5"_s << false;
        // Fifteen digits cannot be split into whole bytes.
        QTest::newRow("one char long") << u"C002040106FAE5D"_s << false;
        // The count says two data bytes while the text holds one.
        QTest::newRow("count too big") << u"C002040206FAE5"_s << false;
        QTest::newRow("too short to hold a count") << u"C002"_s << false;
    }
    void checkCorrect()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        test::TRecordingLog log;
        QCOMPARE(CheckCorrect(text), ok);
        // The message has to appear for a refused command and must be absent for an accepted one.
        QCOMPARE(log.Contains(u"CheckCorrect: Not correct tcmd"_s + text), !ok);
    }

    void compose_data()
    {
        QTest::addColumn<QString>("cmd");
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("stuffed");
        QTest::addColumn<bool>("valid");
        // CRC values computed with an independent CRC-16/MODBUS (Python crcmod).
        QTest::newRow("identity") << u"04"_s << u"06"_s << u"C002040106FAE5"_s << true;
        QTest::newRow("read options") << u"04"_s << u"04001B10"_s << u"C002040404001B10D395"_s << true;
        QTest::newRow("odd data") << u"05"_s << u"071"_s << QString() << false;
        QTest::newRow("apply") << u"05"_s << u"07"_s << u"C002050107FA75"_s << true;
    }
    void compose()
    {
        QFETCH(QString, cmd);
        QFETCH(QString, data);
        QFETCH(QString, stuffed);
        QFETCH(bool, valid);
        const TRequestFrame f = ComposeRequestFrame(u"02"_s, cmd, data);
        QCOMPARE(f.Valid, valid);
        if (!valid) {
            // Every byte is two digits: the reason is said, not a frame cut short.
            QCOMPARE(f.Error, Str(TStr::BadCommand) + Str(TStr::OddHexDigits).arg(u"DATA"_s).arg(data.size()));
            return;
        }
        // Digits 6 and 7 are the fourth byte, the count. For "04001B10" the eight digits make four
        // bytes, so it reads 04.
        QCOMPARE(f.Text.mid(6, 2).toInt(nullptr, 16), data.size() / 2);
        if (!stuffed.isEmpty())
            QCOMPARE(f.Stuffed, stuffed);
        // The bytes to send are the escaped text, two digits to a byte.
        QCOMPARE(f.Bytes.size(), f.Stuffed.size() / 2);
    }

    void composeStuffsCrc()
    {
        // Search for data whose CRC holds a C0 byte: the line must carry it escaped.
        for (int v = 0; v < 65536; ++v) {
            // Four upper-case digits with leading zeros, so 26 becomes "001A".
            const QString data = u"%1"_s.arg(v, 4, 16, QChar(u'0')).toUpper();
            const TRequestFrame f = ComposeRequestFrame(u"02"_s, u"05"_s, data);
            const QString crc = f.Text.right(4);
            // Data holding C0 or DB is passed over, so the CRC is the only source of an escape.
            // The test may also match across two bytes, as in "1C05", which merely skips a
            // candidate.
            if (crc.startsWith(u"C0"_s) && !data.contains(u"C0"_s) && !data.contains(u"DB"_s)) {
                QCOMPARE(f.Stuffed, f.Text.left(f.Text.size() - 4) + u"DBDC"_s + crc.right(2));
                return;
            }
        }
        QFAIL("no CRC with a C0 byte found");
    }

    void composeCountHasThreeDigits()
    {
        // 256 data bytes make a three-digit count: the frame fails the test.
        const TRequestFrame f = ComposeRequestFrame(u"02"_s, u"05"_s, QString(512, u'1'));
        // The count is 100 in hexadecimal. Its extra digit leaves an odd number of digits, so the
        // frame is refused for its form and not for its length.
        QVERIFY(!f.Valid);
        QVERIFY(!f.TooLong);
    }

    void composeTooLongWhenStuffed()
    {
        // 255 bytes of C0 stuff to 510 bytes, plus the header: over the 512-byte buffer.
        const TRequestFrame f = ComposeRequestFrame(u"02"_s, u"05"_s, QString(510, u'C').replace(u"CC"_s, u"C0"_s));
        // The count FF still fits two digits, so only the escaped length is at fault here, and
        // TooLong tells this case from the one above.
        QVERIFY(!f.Valid);
        QVERIFY(f.TooLong);
        QVERIFY(f.Error.startsWith(u"ERROR. Too long cmd b.len = "_s));
    }
};

QTEST_APPLESS_MAIN(TestFrame)
#include "tst_frame.moc"
