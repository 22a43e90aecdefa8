/*
 * Checks the text functions that the language files rest on: decoding a quoted value with #codes,
 * splitting a list, reading a number, choosing the encoding of a file and cutting text into lines.
 * They are plain functions with no shared state, so the tests can run in any order. Malformed
 * input mostly gives an empty text or 0 here, not an exception.
 */
#include "lang/lngtext.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace tl;

class TstLngText : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void DecodeString_data();
    void DecodeString();
    void StringList_data();
    void StringList();
    void Integer_data();
    void Integer();
    void FileText();
    void Lines();
};

void TstLngText::DecodeString_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("quoted") << u"'Hello'"_s << u"Hello"_s;
    QTest::newRow("doubled quote") << u"'It''s'"_s << u"It's"_s;
    QTest::newRow("codes between parts") << u"'Line1'#13#10'Line2'"_s << u"Line1\r\nLine2"_s;
    QTest::newRow("code alone") << u"#65"_s << u"A"_s;
    // A lone character gives an empty text, although longer unquoted text such as Hello is
    // returned as it is.
    QTest::newRow("one character") << u"X"_s << QString();
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("text after closing quote") << u"'abc' x"_s << QString();
    QTest::newRow("unterminated") << u"'abc"_s << QString();
    // The two quotes at the end count as one quote character inside the text, so no closing quote
    // is left and the whole value is refused.
    QTest::newRow("unterminated after doubled quote") << u"'abc''"_s << QString();
    QTest::newRow("unquoted text kept") << u"Hello"_s << u"Hello"_s;
    QTest::newRow("empty quoted") << u"''"_s << QString();
    QTest::newRow("hash inside quotes is text") << u"'a#13b'"_s << u"a#13b"_s;
    // Codes are bytes of the code page, taken modulo 256.
    QTest::newRow("code page letter") << u"#200#255"_s << u"Ия"_s;
    // 321 - 256 = 65, the code of A.
    QTest::newRow("code modulo 256") << u"#321"_s << u"A"_s;
    // The number is 10^20 - 1, and 10^20 divides by 256, so the remainder is 255: the byte for я
    // in Windows-1251, U+044F. A # without digits gives the same letter.
    QTest::newRow("long code") << u"#99999999999999999999"_s << QString(QChar(0x044F));
    QTest::newRow("hash without digits") << u"'a'#"_s << u"aя"_s;
    QTest::newRow("cyrillic passes") << u"'Привет'"_s << u"Привет"_s;
}

void TstLngText::DecodeString()
{
    QFETCH(QString, value);
    QFETCH(QString, text);
    QCOMPARE(DecodeLngString(value), text);
}

void TstLngText::StringList_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("items");
    QTest::newRow("quoted items") << u"'a','b c'"_s << QStringList{u"a"_s, u"b c"_s};
    QTest::newRow("blank ends unquoted item") << u"a b,c"_s << QStringList{u"a"_s, u"b"_s, u"c"_s};
    QTest::newRow("doubled quote") << u"'It''s',x"_s << QStringList{u"It's"_s, u"x"_s};
    // A comma promises another item, so one at the end adds an empty item, while an empty value
    // gives no items.
    QTest::newRow("trailing comma") << u"a,"_s << QStringList{u"a"_s, QString()};
    QTest::newRow("empty between commas") << u"a,,b"_s << QStringList{u"a"_s, QString(), u"b"_s};
    QTest::newRow("blanks around") << u"  a ,  b  "_s << QStringList{u"a"_s, u"b"_s};
    // The _s literal takes its length from the array, so the NUL and the text after it do reach
    // the parser, which stops there.
    QTest::newRow("NUL ends the list") << u"a,b\0c,d"_s << QStringList{u"a"_s, u"b"_s};
    QTest::newRow("NUL first") << u"\0a"_s << QStringList();
    QTest::newRow("unterminated quote takes the rest") << u"'a, b"_s << QStringList{u"a, b"_s};
    QTest::newRow("empty") << QString() << QStringList();
}

void TstLngText::StringList()
{
    QFETCH(QString, value);
    QFETCH(QStringList, items);
    QCOMPARE(ParseLngStringList(value), items);
}

void TstLngText::Integer_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("number");
    QTest::newRow("decimal") << u"42"_s << 42;
    QTest::newRow("negative") << u"-7"_s << -7;
    // Both prefixes mean hex: 1 * 16 + 15 = 31.
    QTest::newRow("dollar hex") << u"$1F"_s << 31;
    QTest::newRow("0x hex") << u"0x1f"_s << 31;
    QTest::newRow("garbage") << u"12a"_s << 0;
    QTest::newRow("empty") << QString() << 0;
    // Above the int limit of 2147483647 the answer is 0, not a wrapped number. A caller cannot
    // tell such a failure from a real 0.
    QTest::newRow("too large") << u"99999999999"_s << 0;
    QTest::newRow("double sign") << u"--1"_s << 0;
}

void TstLngText::Integer()
{
    QFETCH(QString, value);
    QFETCH(int, number);
    QCOMPARE(LngStrToInt(value), number);
}

void TstLngText::FileText()
{
    const TLngFileText cp = DecodeLngFile(QByteArray("\xCF\xF3\xF1\xEA"));
    QCOMPARE(cp.Text, u"Пуск"_s);
    QVERIFY(!cp.Utf8);
    const TLngFileText utf = DecodeLngFile(QByteArray("\xEF\xBB\xBF") + u"Пуск"_s.toUtf8());
    QCOMPARE(utf.Text, u"Пуск"_s);
    QVERIFY(utf.Utf8);
    // The second argument is the Utf8 flag of the decoded file; passing it back restores the byte
    // order mark, so the file keeps its encoding.
    QCOMPARE(EncodeLngFile(u"Пуск"_s, true), QByteArray("\xEF\xBB\xBF") + u"Пуск"_s.toUtf8());
}

void TstLngText::Lines()
{
    QCOMPARE(SplitLngLines(u"a\r\nb\nc\rd"_s), (QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s}));
    // An empty line in the middle is kept, but the break that ends the text does not add one more.
    QCOMPARE(SplitLngLines(u"a\n\nb\n"_s), (QStringList{u"a"_s, QString(), u"b"_s}));
    // The first separator decides. Without one, TextBefore returns the whole text and TextAfter
    // nothing.
    QCOMPARE(TextBefore(u'.', u"a.b.c"_s), u"a"_s);
    QCOMPARE(TextAfter(u'.', u"a.b.c"_s), u"b.c"_s);
    QCOMPARE(TextBefore(u'.', u"abc"_s), u"abc"_s);
    QCOMPARE(TextAfter(u'.', u"abc"_s), QString());
}

QTEST_GUILESS_MAIN(TstLngText)
#include "tst_lngtext.moc"
