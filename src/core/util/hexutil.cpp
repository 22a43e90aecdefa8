/*
 * Converts between hex text, bytes and integers, and reads the integers typed into edit fields.
 * The hex readers do not report bad input, since HexDigitValue turns it into 0, whereas
 * ParseInteger does report it. The reversed forms all go through ReverseHexStr, which swaps whole
 * bytes and keeps the digit order within each.
 */
#include "util/hexutil.h"

#include "log/logging.h"

#include <limits>

namespace tl {

int HexDigitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'1' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return 0;
}

qint32 HexToInt(const QString &text)
{
    quint32 value = 0;
    const QString trimmed = text.trimmed();
    // Unsigned arithmetic makes the wrap well defined: "123456789" keeps its last eight digits,
    // and "FFFFFFFF" ends as -1.
    for (QChar c : trimmed)
        value = value * 16u + quint32(HexDigitValue(c));
    return qint32(value);
}

QString ReverseHexStr(const QString &text)
{
    const int groups = text.size() / 2;
    QString result;
    result.reserve(groups * 2);
    for (int i = groups - 1; i >= 0; --i)
        result += QStringView(text).mid(i * 2, 2);
    return result;
}

QString ReverseIntToHex(qint64 value, int digits)
{
    // 4096 with 4 digits is "1000", reversed to "0010"; -2 is "FFFFFFFE", reversed to "FEFFFFFF".
    // Only the low 32 bits count.
    const quint32 v = value < 0 ? quint32(qint32(value)) : quint32(value);
    QString hex = value < 0 ? IntToHex(v, 8) : IntToHex(v, digits);
    if (value < 0 && hex.size() < digits)
        hex = hex.rightJustified(digits, u'0');
    return ReverseHexStr(hex);
}

qint32 ReverseHexToInt(const QString &text)
{
    return HexToInt(ReverseHexStr(text));
}

QByteArray HexToBytes(const QString &text)
{
    const int n = text.size() / 2;
    QByteArray bytes(n, '\0');
    for (int i = 0; i < n; ++i)
        bytes[i] = char(HexDigitValue(text[2 * i]) * 16 + HexDigitValue(text[2 * i + 1]));
    return bytes;
}

QString BytesToHex(const quint8 *bytes, int count)
{
    static const char16_t digits[] = u"0123456789ABCDEF";
    QString text(qMax(count, 0) * 2, Qt::Uninitialized);
    QChar *out = text.data();
    for (int i = 0; i < count; ++i) {
        *out++ = QChar(digits[bytes[i] >> 4]);
        *out++ = QChar(digits[bytes[i] & 15]);
    }
    return text;
}

QString BytesToHex(const QByteArray &bytes)
{
    return BytesToHex(reinterpret_cast<const quint8 *>(bytes.constData()), int(bytes.size()));
}

// A failed conversion sets value to 0, so only the return value tells it from a real zero. A sign
// before a hex prefix fails, as "-0x10" is then read as decimal.
bool ParseInteger(const QString &text, qint64 &value)
{
    const QString t = text.trimmed();
    bool ok = false;
    if (t.startsWith(u'$'))
        value = t.mid(1).toLongLong(&ok, 16);
    else if (t.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive))
        value = t.mid(2).toLongLong(&ok, 16);
    else if (t.startsWith(u'x', Qt::CaseInsensitive))
        value = t.mid(1).toLongLong(&ok, 16);
    else
        value = t.toLongLong(&ok, 10);
    return ok;
}

int IntFieldValue(const QString &text, int fallback)
{
    qint64 v = 0;
    // The range is checked before narrowing; 4294967296 would otherwise turn into 0.
    if (!ParseInteger(text, v) || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return fallback;
    return int(v);
}

} // namespace tl
