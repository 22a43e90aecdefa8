#pragma once

#include <QChar>
#include <QString>

namespace tl {

// True for 0-9, A-F and a-f.
constexpr bool IsHexDigit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'F') || (u >= u'a' && u <= u'f');
}

// True when the text is not empty and holds hex digits only.
bool IsHexText(QStringView text);
// Where the first character that is not a hex digit stands; -1 when there is none. Every
// text that becomes bytes for the reader is checked with this first: a typo must not
// turn into zeros in reader memory.
qsizetype FirstNonHexDigit(QStringView text);

// value as upper-case hex with at least `digits` digits, zero-filled.
QString IntToHex(quint64 value, int digits);

} // namespace tl
