/*
 * Condenses a row of levels into columns for drawing, each with its lowest and highest level, and
 * marks the columns whose samples all lie within reader memory.
 */
#include "sound/samplewave.h"

#include "sound/samples.h"

#include <algorithm>

namespace tl {

int FittingSampleCount(qint64 address, qint64 sampleCount)
{
    if (address < 0 || address >= ReaderAddressSpace || sampleCount <= 0)
        return 0;
    // At address 65533 three bytes remain, so one sample fits. The minimum is taken in 64 bits
    // before narrowing.
    return int(std::min(sampleCount, (ReaderAddressSpace - address) / 2));
}

TSampleWave::TSampleWave(const QList<quint16> &levels, qint64 address, int columns)
    : Count(int(levels.size())), Fitting(FittingSampleCount(address, levels.size()))
{
    if (levels.isEmpty())
        return;
    const auto [low, high] = std::minmax_element(levels.cbegin(), levels.cend());
    Lowest = *low;
    Highest = *high;
    if (columns <= 0)
        return;
    const int shown = std::min(columns, Count);
    Cols.reserve(shown);
    for (int c = 0; c < shown; ++c) {
        TWaveColumn col;
        // Ten samples in four columns split at 0, 2, 5, 7 and 10, without gaps. As shown never
        // exceeds Count, no column is empty.
        col.First = int(qint64(c) * Count / shown);
        col.Last = int(qint64(c + 1) * Count / shown);
        const auto [lo, hi] = std::minmax_element(levels.cbegin() + col.First, levels.cbegin() + col.Last);
        col.Min = *lo;
        col.Max = *hi;
        col.Fits = col.Last <= Fitting;
        Cols.append(col);
    }
}

} // namespace tl
