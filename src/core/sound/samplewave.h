#pragma once

#include <QList>

namespace tl {

// One column of a drawn wave: the lowest and highest level of the samples it stands for,
// and whether all of them fit in the reader's memory.
struct TWaveColumn
{
    int First = 0; // the samples First .. Last - 1
    int Last = 0;
    int Min = 0;
    int Max = 0;
    bool Fits = true;
    friend bool operator==(const TWaveColumn &, const TWaveColumn &) = default;
};

// A row of sound levels as a wave `columns` wide: with fewer samples than columns each
// sample gets a column of its own, otherwise the samples are shared out evenly and each
// column spans the lowest to the highest of its own. The samples that fit below the top of
// the reader's memory from `address` on (two bytes each) are told apart from the rest.
class TSampleWave
{
public:
    TSampleWave() = default;
    TSampleWave(const QList<quint16> &levels, qint64 address, int columns);

    const QList<TWaveColumn> &Columns() const { return Cols; }
    int SampleCount() const { return Count; }
    // How many samples, from the first, fit in the reader's memory from the address.
    int FittingCount() const { return Fitting; }
    // The lowest and highest level of all samples (0 and 0 when there are none).
    int Low() const { return Lowest; }
    int High() const { return Highest; }

private:
    QList<TWaveColumn> Cols;
    int Count = 0;
    int Fitting = 0;
    int Lowest = 0;
    int Highest = 0;
};

// Samples (two bytes each) that fit from `address` up to the top of the reader's 16-bit
// address space; none for an address outside it.
int FittingSampleCount(qint64 address, qint64 sampleCount);

} // namespace tl
