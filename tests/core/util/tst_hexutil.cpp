/*
 * Checks the conversions between hex text, numbers and bytes, including byte-reversed text and
 * malformed input, which gives a defined result and no error.
 */
#include "util/hexutil.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace tl;

class TestHexUtil : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void hexToInt_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint32>("value");
        QTest::newRow("empty") << QString() << 0;
        // The blanks take no digit's place, but the g counts as a digit of value 0: 1 * 16 + 0 =
        // 16.
        QTest::newRow("blanks and a non-digit") << u" 1g "_s << 16;
        QTest::newRow("lower case") << u"ff"_s << 255;
        // Only the low 32 bits are kept, and they are read as signed, hence -1 in the next row.
        QTest::newRow("nine digits wrap") << u"100000000"_s << 0;
        QTest::newRow("all ones") << u"FFFFFFFF"_s << -1;
    }
    void hexToInt()
    {
        QFETCH(QString, text);
        QFETCH(qint32, value);
        QCOMPARE(HexToInt(text), value);
    }

    void reverse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("reversed");
        QTest::newRow("two bytes") << u"B80B"_s << u"0BB8"_s;
        QTest::newRow("odd length drops the last") << u"ABCDE"_s << u"CDAB"_s;
        QTest::newRow("one char") << u"A"_s << QString();
    }
    void reverse()
    {
        QFETCH(QString, text);
        QFETCH(QString, reversed);
        QCOMPARE(ReverseHexStr(text), reversed);
    }

    void reverseIntToHex_data()
    {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<int>("digits");
        QTest::addColumn<QString>("text");
        QTest::newRow("3000") << qint64(3000) << 4 << u"B80B"_s;
        QTest::newRow("1") << qint64(1) << 2 << u"01"_s;
        // The digit count is only a minimum: 300 is 12C, and reversing drops the odd last
        // character. Likewise -2 takes all eight digits, FFFFFFFE, though four are asked for.
        QTest::newRow("300 in two digits loses a digit") << qint64(300) << 2 << u"12"_s;
        QTest::newRow("negative") << qint64(-2) << 4 << u"FEFFFFFF"_s;
    }
    void reverseIntToHex()
    {
        QFETCH(qint64, value);
        QFETCH(int, digits);
        QFETCH(QString, text);
        QCOMPARE(ReverseIntToHex(value, digits), text);
    }

    void reverseHexToInt() { QCOMPARE(ReverseHexToInt(u"B80B"_s), 3000); }

    void bytes()
    {
        // The fifth digit has no partner and is dropped.
        QCOMPARE(HexToBytes(u"c0Db1"_s), QByteArray("\xC0\xDB", 2));
        QCOMPARE(HexToBytes(u"zz"_s), QByteArray(1, '\0'));
        QCOMPARE(BytesToHex(QByteArray("\x00\xAB\x0f", 3)), u"00AB0F"_s);
    }
};

QTEST_APPLESS_MAIN(TestHexUtil)
#include "tst_hexutil.moc"
