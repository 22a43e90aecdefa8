#include "lang/lngtext.h"

#include <QLocale>

using namespace Qt::StringLiterals;

namespace tl {

namespace {

// 0x80..0xBF of the code page; 0xC0..0xFF are U+0410..U+044F in order. 0x98 is unused
// and kept as the control character of the same number.
constexpr char16_t Cp1251High[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0098, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
};

const QByteArray Utf8Bom("\xEF\xBB\xBF", 3);

bool Blank(QChar c)
{
    return c.unicode() <= u' ' && c.unicode() != 0;
}

} // namespace

TLngError::TLngError(const QString &text) : Message(text), Utf8(text.toUtf8())
{
}

QChar Cp1251Char(unsigned char byte)
{
    if (byte < 0x80)
        return QChar(char16_t(byte));
    if (byte >= 0xC0)
        return QChar(char16_t(0x0410 + (byte - 0xC0)));
    return QChar(Cp1251High[byte - 0x80]);
}

QByteArray ToCp1251(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80) {
            out += char(u);
        } else if (u >= 0x0410 && u <= 0x044F) {
            out += char(0xC0 + (u - 0x0410));
        } else {
            const auto *at = std::find(std::begin(Cp1251High), std::end(Cp1251High), u);
            out += at == std::end(Cp1251High) ? '?' : char(0x80 + (at - std::begin(Cp1251High)));
        }
    }
    return out;
}

TLngFileText DecodeLngFile(const QByteArray &bytes)
{
    if (bytes.startsWith(Utf8Bom))
        return {QString::fromUtf8(bytes.mid(Utf8Bom.size())), true};
    QString text(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        text[i] = Cp1251Char(static_cast<unsigned char>(bytes[i]));
    return {text, false};
}

QByteArray EncodeLngFile(const QString &text, bool utf8)
{
    return utf8 ? Utf8Bom + text.toUtf8() : ToCp1251(text);
}

QStringList SplitLngLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        lines << text.mid(start, i - start);
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines << text.mid(start);
    return lines;
}

QString TextBefore(QChar sep, const QString &text)
{
    const qsizetype at = text.indexOf(sep);
    return at < 0 ? text : text.left(at);
}

QString TextAfter(QChar sep, const QString &text)
{
    const qsizetype at = text.indexOf(sep);
    return at < 0 ? QString() : text.mid(at + 1);
}

QString DecodeLngString(const QString &value)
{
    if (value.size() < 2)
        return QString();
    QString out;
    bool quoted = false;
    const qsizetype n = value.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = value[i];
        if (quoted) {
            if (c != u'\'') {
                out += c;
            } else if (i + 1 < n && value[i + 1] == u'\'') {
                out += u'\'';
                ++i;
            } else if (i + 1 == n || value[i + 1] == u'#') {
                quoted = false;
            } else {
                return QString(); // text after a closing quote
            }
        } else if (c == u'\'') {
            quoted = true;
        } else if (c == u'#') {
            // The code is taken modulo 256, digit by digit, so no count of digits overflows.
            unsigned code = 0;
            qsizetype j = i + 1;
            while (j < n && value[j] >= u'0' && value[j] <= u'9')
                code = (code * 10 + (value[j++].unicode() - u'0')) % 256;
            out += Cp1251Char(j == i + 1 ? 255 : code);
            i = j - 1;
        } else {
            out += c;
        }
    }
    return quoted ? QString() : out;
}

QStringList ParseLngStringList(const QString &value)
{
    QStringList items;
    const qsizetype n = value.size();
    qsizetype p = 0;
    auto skipBlanks = [&] {
        while (p < n && Blank(value[p]))
            ++p;
    };
    skipBlanks();
    while (p < n) {
        QString item;
        if (value[p] == u'\'') {
            ++p;
            while (p < n) {
                if (value[p] == u'\'') {
                    ++p;
                    if (p >= n || value[p] != u'\'')
                        break; // the closing quote
                }
                item += value[p++];
            }
        } else {
            const qsizetype start = p;
            while (p < n && value[p].unicode() > u' ' && value[p] != u',')
                ++p;
            item = value.mid(start, p - start);
        }
        items << item;
        skipBlanks();
        if (p < n && value[p] == u',') {
            if (p + 1 == n)
                items << QString();
            ++p;
            skipBlanks();
        }
    }
    return items;
}

qsizetype IndexOfCaseless(const QStringList &list, const QString &text)
{
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list.at(i).compare(text, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int LngStrToInt(const QString &value)
{
    QString text = value.trimmed();
    bool negative = false;
    if (text.startsWith(u'-') || text.startsWith(u'+')) {
        negative = text.startsWith(u'-');
        text.remove(0, 1);
    }
    int base = 10;
    if (text.startsWith(u'$')) {
        base = 16;
        text.remove(0, 1);
    } else if (text.startsWith(u"0x"_s, Qt::CaseInsensitive)) {
        base = 16;
        text.remove(0, 2);
    }
    if (text.isEmpty() || text.startsWith(u'-') || text.startsWith(u'+'))
        return 0;
    bool ok = false;
    const qlonglong number = text.toLongLong(&ok, base);
    if (!ok)
        return 0;
    const qlonglong signedNumber = negative ? -number : number;
    if (signedNumber < std::numeric_limits<int>::min() || signedNumber > std::numeric_limits<int>::max())
        return 0;
    return int(signedNumber);
}

double LngStrToFloat(const QString &value)
{
    bool ok = false;
    const double number = QLocale::system().toDouble(value.trimmed(), &ok);
    return ok ? number : 0.0;
}

} // namespace tl
