/*
 * Pins down the colour conversions digit by digit: RGB to HSV and back, in percent and in byte
 * scale, together with the text forms and their errors. A TColor holds red in its low byte, so the
 * tests write colours as RRGGBB and pass them through FromRGB. Rounding is the delicate part,
 * since many rows lie on or near a half, where a small change in the arithmetic shifts the result
 * by one. The way from HSV back to RGB loses precision, so both directions have tables of their
 * own.
 */
#include "indication/rgbhsv.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace tl;

namespace {

// Swaps the outer bytes and leaves green in place: 0xC86432 becomes 0x3264C8. The same swap would
// turn a TColor back into RRGGBB.
TColor FromRGB(quint32 rrggbb)
{
    return ((rrggbb >> 16) & 0xFF) | (rrggbb & 0xFF00) | ((rrggbb & 0xFF) << 16);
}

} // namespace

// Expected values come from the worked examples and from a reference written apart from
// this code (exact rational arithmetic with explicit rounding to 24- and 64-bit significands).
class TestRgbHsv : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void colorToHSV_data()
    {
        QTest::addColumn<quint32>("rgb");
        QTest::addColumn<int>("h");
        QTest::addColumn<int>("s");
        QTest::addColumn<int>("v");
        QTest::newRow("red") << 0xFF0000u << 0 << 100 << 100;
        QTest::newRow("green") << 0x00FF00u << 120 << 100 << 100;
        QTest::newRow("blue") << 0x0000FFu << 240 << 100 << 100;
        QTest::newRow("white") << 0xFFFFFFu << 0 << 0 << 100;
        QTest::newRow("black") << 0x000000u << 0 << 0 << 0;
        // The exact hue is 360 - 60/255, about 359.76. It rounds to 360 and is not folded back to
        // 0, so callers must accept 360 as a hue.
        QTest::newRow("hue rounds up to 360") << 0xFF0001u << 360 << 100 << 100;
        // The channels are 255, 232 and 231, so the hue is 60 * 1 / 24 = 2.5, and the expected 3
        // is not the even neighbour.
        QTest::newRow("#FFE8E7 float hue 2.5 -> 3") << 0xFFE8E7u << 3 << 9 << 100;
        QTest::newRow("#020101 saturation half up") << 0x020101u << 0 << 50 << 1;
        // With 200, 100 and 50 the hue is 60 * 50 / 150 = 20, the saturation 150 / 200 = 75
        // percent and the value 200 / 255, rounded to 78.
        QTest::newRow("#C86432") << 0xC86432u << 20 << 75 << 78;
        // Exact hue ends in .5; the float steps decide, against halves-to-even on the exact value.
        QTest::newRow("#8A6712 42.5 -> 43") << 0x8A6712u << 43 << 87 << 54;
        // 60 * 11 / 120 = 5.5 exactly. Halves to even would give 6, so rewriting the formula in a
        // mathematically equal form can break this row.
        QTest::newRow("#811409 5.5 -> 5") << 0x811409u << 5 << 93 << 51;
        QTest::newRow("#76A474 117.5 -> 117") << 0x76A474u << 117 << 29 << 64;
        QTest::newRow("#2D00D8 252.5 -> 253") << 0x2D00D8u << 253 << 100 << 85;
        QTest::newRow("#74DC1C 92.5 -> 93") << 0x74DC1Cu << 93 << 87 << 86;
        QTest::newRow("#4A9EE7") << 0x4A9EE7u << 208 << 68 << 91;
        QTest::newRow("#AF69EE") << 0xAF69EEu << 272 << 56 << 93;
        // Green minus blue is negative here: 60 * (58 - 97) / 156 = -15, which becomes 345 by
        // adding 360.
        QTest::newRow("#D63A61") << 0xD63A61u << 345 << 73 << 84;
        QTest::newRow("#CC8B5E") << 0xCC8B5Eu << 25 << 54 << 80;
    }
    void colorToHSV()
    {
        QFETCH(quint32, rgb);
        QFETCH(int, h);
        QFETCH(int, s);
        QFETCH(int, v);
        QCOMPARE(ColorToHSV(FromRGB(rgb)), (THSV{h, s, v}));
        QCOMPARE(ColorToHSVText(FromRGB(rgb)), u"%1,%2,%3"_s.arg(h).arg(s).arg(v));
    }

    void byteScale()
    {
        // The saturation is 255 * 1 / 2 = 127.5 and goes to 128. The value is the largest channel
        // itself, here 2, without scaling.
        QCOMPARE(ColorToHSV255(FromRGB(0x020101)), (THSV{0, 128, 2}));
        // Hues above 360 only come back from the reader: sector 5 with their own f.
        QCOMPARE(ColorToRGBText(HSV255ToColor(400, 255, 255)), u"#FF0055"_s);
        // Hue 359 lies in sector 5 with f = 59/60, so blue is 255 / 60 = 4.25, rounded to 4.
        QCOMPARE(ColorToRGBText(HSV255ToColor(359, 255, 255)), u"#FF0004"_s);
        // Components keep their low byte.
        QCOMPARE(ColorToRGBText(HSV255ToColor(720, 200, 300)), u"#2C412C"_s);
        // A value of 300 is not clamped to 255: 300 - 256 = 44, which is 2C in all three channels
        // when there is no saturation.
        QCOMPARE(ColorToRGBText(HSV255ToColor(10, 0, 300)), u"#2C2C2C"_s);
    }

    void hsvToColor_data()
    {
        QTest::addColumn<int>("h");
        QTest::addColumn<int>("s");
        QTest::addColumn<int>("v");
        QTest::addColumn<QString>("rgb");
        // Green is 255 * 2 / 60 = 8.5 and goes down to 8, while hue 30 in the next row gives 127.5
        // and goes up to 128.
        QTest::newRow("level 8.5 to even") << 2 << 100 << 100 << u"#FF0800"_s;
        QTest::newRow("30") << 30 << 100 << 100 << u"#FF8000"_s;
        QTest::newRow("5,100,75") << 5 << 100 << 75 << u"#BF1000"_s;
        QTest::newRow("240,100,80") << 240 << 100 << 80 << u"#0000CC"_s;
        QTest::newRow("no saturation") << 240 << 0 << 100 << u"#FFFFFF"_s;
        // Unlike the hues above 360 in byteScale, 360 itself is treated as 0 and gives pure red.
        QTest::newRow("360 is 0") << 360 << 100 << 100 << u"#FF0000"_s;
        QTest::newRow("black") << 0 << 0 << 0 << u"#000000"_s;
        // These are the percents of #C86432. The value 78 scales to 198.9, so red returns as C7
        // rather than C8.
        QTest::newRow("lossy way back") << 20 << 75 << 78 << u"#C76432"_s;
        // The extended evaluation rounds these differently from exact arithmetic.
        QTest::newRow("ext 26,49,39") << 26 << 49 << 39 << u"#634732"_s;
        // The results fit percents that are first scaled to whole bytes. Here the saturation
        // becomes 250 and the value 99, and green is 99 * (1 - 250/255 * 17/60) = 71.5 exactly.
        // The expected 47 is 71, where exact halves to even would give 72.
        QTest::newRow("ext 43,98,39") << 43 << 98 << 39 << u"#634702"_s;
        QTest::newRow("ext 2,60,49") << 2 << 60 << 49 << u"#7D3532"_s;
        QTest::newRow("ext 9,73,49") << 9 << 73 << 49 << u"#7D2F22"_s;
        QTest::newRow("ext 26,45,53") << 26 << 45 << 53 << u"#87654A"_s;
        QTest::newRow("322,78,23") << 322 << 78 << 23 << u"#3B0D2A"_s;
        QTest::newRow("48,57,38") << 48 << 57 << 38 << u"#61562A"_s;
        QTest::newRow("72,11,68") << 72 << 11 << 68 << u"#A9AD9A"_s;
        QTest::newRow("355,81,5") << 355 << 81 << 5 << u"#0D0203"_s;
        QTest::newRow("304,50,57") << 304 << 50 << 57 << u"#91488C"_s;
        QTest::newRow("334,94,78") << 334 << 94 << 78 << u"#C70C5D"_s;
    }
    void hsvToColor()
    {
        QFETCH(int, h);
        QFETCH(int, s);
        QFETCH(int, v);
        QFETCH(QString, rgb);
        QCOMPARE(ColorToRGBText(HSVToColor(h, s, v)), rgb);
        // Takes the same numbers through their text form, so the formatter, the parser and the
        // direct call have to agree.
        QCOMPARE(ColorToRGBText(HSVTextToColor(u"%"_s + HSVToText(h, s, v))), rgb);
    }

    void scaleValue_data()
    {
        QTest::addColumn<int>("a");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("result");
        // Exact halves go to the even neighbour: 10 percent is 25.5 and gives 26, 30 percent is
        // 76.5 and gives 76.
        const int halves[][2] = {{10, 26}, {30, 76}, {50, 128}, {70, 178}, {90, 230}};
        for (const auto &h : halves)
            QTest::addRow("%d%% exact half", h[0]) << h[0] << 100 << 255 << h[1];
        QTest::newRow("100%") << 100 << 100 << 255 << 255;
        QTest::newRow("byte 128") << 128 << 255 << 100 << 50;
        QTest::newRow("above range") << 256 << 255 << 100 << 100;
        // Input above the range is not clamped. 300 * 100 / 255 rounds to 118, and 118 modulo 101
        // leaves 17. In the row before, 256 rounds to 100 and stays 100.
        QTest::newRow("modulo to+1") << 300 << 255 << 100 << 17;
        // A zero range gives 0 instead of a division by zero. The next row guards the modulus,
        // since to + 1 is 0 there.
        QTest::newRow("from 0") << 5 << 0 << 100 << 0;
        QTest::newRow("to negative") << 5 << 100 << -1 << 0;
    }
    void scaleValue()
    {
        QFETCH(int, a);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, result);
        QCOMPARE(ScaleValue(a, from, to), result);
    }

    void roundTripAllGreys()
    {
        for (quint32 g = 0; g < 256; ++g) {
            // Repeating the byte in all three channels makes the colour the same in either byte
            // order, so FromRGB is not needed.
            const TColor c = g * 0x010101u;
            const THSV hsv = ColorToHSV(c);
            QCOMPARE(hsv.H, 0);
            QCOMPARE(hsv.S, 0);
        }
        // The 256 greys share 101 percent values, so most could not be sure of returning to
        // themselves. Black is the one checked on the way back.
        QCOMPARE(HSVToColor(ColorToHSV(0)), TColor(0));
    }

    // "" in error means a conversion error whose text names the bad number.
    void parse_data()
    {
        QTest::addColumn<QString>("parser");
        QTest::addColumn<QString>("text");
        QTest::addColumn<quint32>("rgb");
        // Null stands for success, an empty text for a number that does not parse, and any other
        // text for the exact message.
        QTest::addColumn<QString>("error");
        QTest::newRow("rgb no hash") << u"rgb"_s << u"FF0000"_s << 0xFF0000u << QString();
        QTest::newRow("rgb lower, blanks") << u"rgb"_s << u"  #ff0000\t"_s << 0xFF0000u << QString();
        // Control characters at the ends are trimmed like blanks. A blank between the digits, as
        // in "#12 456", is an error.
        QTest::newRow("rgb control chars trimmed") << u"rgb"_s << u"\x01#00FF00\x02"_s << 0x00FF00u << QString();
        // The length is checked ahead of the digits: a wrong count gives the parser's own message,
        // six characters that are not hex give the number's.
        QTest::newRow("rgb 5 digits") << u"rgb"_s << u"#FF000"_s << 0u << u"Invalid RGB"_s;
        QTest::newRow("rgb 7 digits") << u"rgb"_s << u"#FF00000"_s << 0u << u"Invalid RGB"_s;
        QTest::newRow("rgb empty") << u"rgb"_s << QString() << 0u << u"Invalid RGB"_s;
        QTest::newRow("rgb blank") << u"rgb"_s << u"   "_s << 0u << u"Invalid RGB"_s;
        QTest::newRow("rgb not hex") << u"rgb"_s << u"#12G456"_s << 0u << u""_s;
        QTest::newRow("rgb inner blank") << u"rgb"_s << u"#12 456"_s << 0u << u""_s;
        QTest::newRow("hsv blanks everywhere") << u"hsv"_s << u" % 240 , 100 , 80 "_s << 0x0000CCu << QString();
        QTest::newRow("hsv no prefix") << u"hsv"_s << u"120,100,100"_s << 0x00FF00u << QString();
        QTest::newRow("hsv 360 is red") << u"hsv"_s << u"%360,100,100"_s << 0xFF0000u << QString();
        QTest::newRow("hsv H 361") << u"hsv"_s << u"361,0,0"_s << 0u << u"Invalid HSV"_s;
        QTest::newRow("hsv S 101") << u"hsv"_s << u"0,101,0"_s << 0u << u"Invalid HSV"_s;
        QTest::newRow("hsv H -1") << u"hsv"_s << u"-1,0,0"_s << 0u << u"Invalid HSV"_s;
        QTest::newRow("hsv empty") << u"hsv"_s << u" "_s << 0u << u"Invalid HSV"_s;
        // A wrong number of parts is reported as a bad number, while three numbers out of range
        // give "Invalid HSV".
        QTest::newRow("hsv two parts") << u"hsv"_s << u"1,2"_s << 0u << u""_s;
        QTest::newRow("hsv four parts") << u"hsv"_s << u"1,2,3,4"_s << 0u << u""_s;
        QTest::newRow("hsv fraction") << u"hsv"_s << u"1.5,2,3"_s << 0u << u""_s;
        QTest::newRow("any #") << u"any"_s << u"#0000FF"_s << 0x0000FFu << QString();
        // After a dollar sign the digits are the TColor itself, with red in the low byte, so the
        // digits that mean blue after # mean red here.
        QTest::newRow("any $ red") << u"any"_s << u"$0000FF"_s << 0xFF0000u << QString();
        QTest::newRow("any %") << u"any"_s << u" %2,100,100"_s << 0xFF0800u << QString();
        QTest::newRow("any # alone") << u"any"_s << u"#"_s << 0u << u"Invalid Color string"_s;
        // The HSV parser takes this text without a prefix, but the general one needs the prefix to
        // choose a format.
        QTest::newRow("any no prefix") << u"any"_s << u"120,100,100"_s << 0u << u"Invalid Color string"_s;
        QTest::newRow("any # short") << u"any"_s << u"#FFF"_s << 0u << u"Invalid RGB"_s;
        QTest::newRow("any % invalid") << u"any"_s << u"%0,0,101"_s << 0u << u"Invalid HSV"_s;
        QTest::newRow("any $ not hex") << u"any"_s << u"$FFZ"_s << 0u << u""_s;
        QTest::newRow("any $ too long") << u"any"_s << u"$123456789"_s << 0u << u""_s;
        // Leading zeros do not count: the value fits in 32 bits.
        QTest::newRow("any $ zeros") << u"any"_s << u"$0000000000FF"_s << 0xFF0000u << QString();
        // Without its leading zero this is a 1 and eight zeros, the first value that no longer
        // fits in 32 bits.
        QTest::newRow("any $ zeros, too big") << u"any"_s << u"$0100000000"_s << 0u << u""_s;
    }
    void parse()
    {
        QFETCH(QString, parser);
        QFETCH(QString, text);
        QFETCH(quint32, rgb);
        QFETCH(QString, error);
        const auto run = [&] {
            if (parser == u"rgb"_s)
                return RGBTextToColor(text);
            if (parser == u"hsv"_s)
                return HSVTextToColor(text);
            return ColorTextToColor(text);
        };
        // Both outcomes are checked: returning normally passes only for a row with a null error,
        // and throwing only for a row without one. The colour in the error rows is a filler and is
        // not compared.
        try {
            const TColor c = run();
            QVERIFY2(error.isNull(), "expected a conversion error");
            QCOMPARE(c, FromRGB(rgb));
        } catch (const TConvertError &e) {
            QVERIFY2(!error.isNull(), qPrintable(e.Text()));
            // The number's message contains the offending text, so just its fixed part is looked
            // for.
            if (error.isEmpty())
                QVERIFY2(e.Text().contains(u"is not a valid integer value"_s), qPrintable(e.Text()));
            else
                QCOMPARE(e.Text(), error);
        }
    }

    void dollarKeepsHighByte()
    {
        // The top byte lies outside the three colour channels and must not be masked off. The
        // eleven digits in the next line shrink to the same eight once the zeros are dropped.
        QCOMPARE(ColorTextToColor(u"$FF123456"_s), TColor(0xFF123456u));
        QCOMPARE(ColorTextToColor(u"$000FF123456"_s), TColor(0xFF123456u));
    }

    void texts()
    {
        QCOMPARE(ColorToRGBText(FromRGB(0x00FF00)), u"#00FF00"_s);
        QCOMPARE(ColorToRGBText(FromRGB(0x0A0B0C)), u"#0A0B0C"_s);
        QCOMPARE(HSVToText(120, 100, 100), u"120,100,100"_s);
        // The limits themselves are valid, 360 included; one step beyond on either side is not.
        QVERIFY(IsValidHSV(360, 100, 100));
        QVERIFY(IsValidHSV(0, 0, 0));
        QVERIFY(!IsValidHSV(0, 0, 101));
        QVERIFY(!IsValidHSV(0, -1, 0));
    }
};

QTEST_GUILESS_MAIN(TestRgbHsv)
#include "tst_rgbhsv.moc"
