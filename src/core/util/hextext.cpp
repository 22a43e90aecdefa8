/*
 * Checks text for hex digits and formats numbers as padded hex.
 */
#include "util/hextext.h"

#include <algorithm>

namespace tl {

bool IsHexText(QStringView text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return IsHexDigit(c); });
}

qsizetype FirstNonHexDigit(QStringView text)
{
    const auto bad = std::find_if(text.begin(), text.end(), [](QChar c) { return !IsHexDigit(c); });
    return bad == text.end() ? -1 : qsizetype(bad - text.begin());
}

// Pads but never cuts: 10 with 4 digits gives "000A", 0x1234 with 2 digits gives "1234".
QString IntToHex(quint64 value, int digits)
{
    return QString::number(value, 16).toUpper().rightJustified(digits, u'0');
}

} // namespace tl
