/*
 * Converts between Windows-1251 bytes and Unicode text. Cp1251Char holds the whole mapping, and
 * both directions go through it: FromCp1251 maps byte by byte, while ToCp1251 searches for the
 * byte that maps to the wanted character, so the two cannot drift apart.
 */
#include "util/cp1251.h"

namespace tl {

namespace {

// 0x80..0xBF; the byte 0x98 has no character and stands for itself, as the system's
// own conversion gives it. 0xC0..0xFF are the letters А..я in order.
constexpr char16_t High[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0098, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
};

} // namespace

QChar Cp1251Char(quint8 byte)
{
    if (byte < 0x80)
        return QChar(char16_t(byte));
    // The letters are consecutive in both encodings: 0xE0 gives 0x0430.
    if (byte >= 0xC0)
        return QChar(char16_t(0x0410 + (byte - 0xC0)));
    return QChar(High[byte - 0x80]);
}

QString FromCp1251(const QByteArray &bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (char b : bytes)
        text += Cp1251Char(quint8(b));
    return text;
}

QByteArray ToCp1251(const QString &text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (QChar c : text) {
        char byte = '?';
        if (c.unicode() < 0x80) {
            byte = char(c.unicode());
        } else {
            // A linear search over the upper half; 0x0401 is found at 0xA8. Without a match the
            // "?" stays, and a character stored as a surrogate pair yields two of them.
            for (int b = 0x80; b <= 0xFF; ++b) {
                if (Cp1251Char(quint8(b)) == c) {
                    byte = char(b);
                    break;
                }
            }
        }
        bytes += byte;
    }
    return bytes;
}

} // namespace tl
