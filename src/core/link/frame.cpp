/*
 * Computes the frame CRC and works on frames written as hex text, two digits to a byte: their CRC,
 * their stuffing and their length check.
 */
#include "link/frame.h"

#include "log/logging.h"
#include "util/hexutil.h"

using namespace Qt::StringLiterals;

namespace tl {

// Passing the CRC of one run of bytes as `start` for the next gives the CRC of both runs joined.
quint16 Crc16Update(quint16 start, const quint8 *bytes, int count)
{
    quint16 crc = start;
    for (int i = 0; i < count; ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? quint16((crc >> 1) ^ 0xA001) : quint16(crc >> 1);
    }
    return crc;
}

quint16 Crc16(const quint8 *bytes, int count)
{
    return Crc16Update(0xFFFF, bytes, count);
}

QString CrcHexStr(const QString &text)
{
    const QByteArray bytes = HexToBytes(text);
    if (bytes.isEmpty()) {
        Log(2, u"CrcHexStr: no bytes in the text"_s);
        return QString();
    }
    return IntToHex(Crc16(reinterpret_cast<const quint8 *>(bytes.constData()), int(bytes.size())), 4);
}

QString StuffHexStr(const QString &text)
{
    QString result = u"C0"_s;
    result.reserve(text.size() + 16);
    const int pairs = text.size() / 2;
    // Starts at the second pair because the first always becomes C0. "C001DB" gives "C001DBDD"; an
    // odd last digit is dropped.
    for (int i = 1; i < pairs; ++i) {
        const QStringView pair = QStringView(text).mid(i * 2, 2);
        if (pair.compare(u"C0", Qt::CaseInsensitive) == 0)
            result += u"DBDC";
        else if (pair.compare(u"DB", Qt::CaseInsensitive) == 0)
            result += u"DBDD";
        else
            result += pair;
    }
    return result;
}

bool CheckCorrect(const QString &text)
{
    const QStringView head = QStringView(text).left(2);
    bool ok = text.size() >= 8 &&
              (head.compare(u"C0", Qt::CaseInsensitive) == 0 || head.compare(u"DB", Qt::CaseInsensitive) == 0);
    if (ok) {
        // The size test above makes digits 6 and 7 exist. N = 2 needs 16 digits: four header
        // bytes, two data, two CRC, all unstuffed.
        const int n = HexDigitValue(text[6]) * 16 + HexDigitValue(text[7]);
        ok = 2 * n + 12 == text.size();
    }
    if (!ok)
        Log(2, u"CheckCorrect: Not correct tcmd"_s + text);
    return ok;
}

} // namespace tl
