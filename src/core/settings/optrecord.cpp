/*
 * Reads a record's hex texts as numbers, low byte first, so that a value can be compared with its
 * limits. The constructor leaves Value empty.
 */
#include "settings/optrecord.h"

#include "util/hexutil.h"

namespace tl {

TOptRecord::TOptRecord(const QString &name, const QString &caption, quint16 pos, quint16 size,
                       const QString &defaultValue, const QString &min, const QString &max)
    : Name(name), Caption(caption), Pos(pos), Size(size), Default(defaultValue), Min(min), Max(max)
{
}

qint32 TOptRecord::IntValue() const
{
    return ReverseHexToInt(Value);
}

qint32 TOptRecord::IntMin() const
{
    return ReverseHexToInt(Min);
}

qint32 TOptRecord::IntMax() const
{
    return ReverseHexToInt(Max);
}

bool TOptRecord::InRange() const
{
    const qint32 v = IntValue();
    // Both limits belong to the range. "8813" reads as 0x1388, that is 5000, and lies within
    // "0000".."FFFF".
    return v >= IntMin() && v <= IntMax();
}

bool TOptRecord::IsWellFormed(const QString &text) const
{
    return text.size() == 2 * Size && IsHexText(text);
}

} // namespace tl
