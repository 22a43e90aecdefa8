/*
 * Produces unsigned 16-bit sound levels, either by scaling signed wave samples to a chosen
 * amplitude and offset or by computing a sine, and turns such levels into text lines or bytes. The
 * upload helpers check that a block fits the reader's address space and word the messages about
 * it.
 */
#include "sound/samples.h"

#include "lang/strings.h"
#include "util/hextext.h"
#include "util/rounding.h"
#include "util/savefile.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace Qt::StringLiterals;

namespace tl {

// Clamps while still 64 bits wide, so a huge count cannot wrap when narrowed to int.
int ClampSampleCount(qint64 n)
{
    return int(std::clamp<qint64>(n, 0, MaxSampleCount));
}

TScaledLevels ScaleWavSamples(const QList<qint16> &values, int a, int z)
{
    TScaledLevels r;
    for (qint16 v : values) {
        r.Min = qMin(r.Min, int(v));
        r.Max = qMax(r.Max, int(v));
    }
    // An empty list ends here with no levels, ahead of the zero-peak error.
    if (values.isEmpty())
        return r;
    // Negated as int, so a minimum of -32768 gives 32768, which a qint16 could not hold.
    const int peak = qMax(r.Max, -r.Min);
    if (peak == 0) {
        r.Ok = false;
        r.Error = Str(TStr::SoundZeroPeak);
        return r;
    }
    r.Levels.reserve(values.size());
    for (qint16 v : values) {
        // With a = 100, z = 128 and a peak of 200, the sample -50 gives -25 and the level 103. The
        // product is formed in 64 bits so that it cannot overflow.
        const double q = double(qint64(a) * v) / double(peak);
        r.Levels << quint16(RoundHalfEven(q) + z);
    }
    return r;
}

bool MakeSinSamples(qint64 n, int a, int z, int p, QList<quint16> &levels, QString &error)
{
    levels.clear();
    if (p == 0) {
        error = Str(TStr::SoundZeroPeriod);
        return false;
    }
    const int count = ClampSampleCount(n);
    levels.reserve(count);
    for (int k = 0; k < count; ++k) {
        // The remainder keeps the angle within one turn: for p = 8, k = 10 counts as 2 and gives
        // 90 degrees, the crest a + z.
        const double degrees = double(qint64(k % p) * 360) / double(p);
        const double radians = degrees * std::numbers::pi / 180.0;
        const double level = double(a) * std::sin(radians) + double(z);
        levels << quint16(RoundHalfEven(level));
    }
    return true;
}

bool WriteSamplesToText(const QString &path, const QList<quint16> &levels, qint64 n, QString *error)
{
    QByteArray data;
    const qint64 count = std::clamp<qint64>(n, 0, levels.size());
    // Seven bytes is the longest line: five digits, CR and LF.
    data.reserve(count * 7);
    for (qint64 i = 0; i < count; ++i)
        data += QByteArray::number(levels[i]) + "\r\n";
    QString why;
    const bool ok = SaveFile(path, data, why);
    if (!ok && error)
        *error = why;
    return ok;
}

QByteArray LevelsToBytes(const QList<quint16> &levels)
{
    QByteArray bytes;
    bytes.reserve(levels.size() * 2);
    for (quint16 l : levels) {
        // Low byte first: 0x1234 becomes 34 12.
        bytes += char(l & 0xFF);
        bytes += char(l >> 8);
    }
    return bytes;
}

namespace {

// An address as the sound page's field takes it (decimal), with its hex form beside it
// as the log and the block names show it: "4096 (0x1000)".
QString AddressText(qint64 address)
{
    // A negative address shows 0 in hex, as the unsigned cast would make it a huge number.
    return u"%1 (0x%2)"_s.arg(address).arg(IntToHex(quint64(qMax<qint64>(address, 0)), 4));
}

} // namespace

bool CheckUploadRange(qint64 address, qint64 byteCount, QString &error)
{
    // A block may end exactly at ReaderAddressSpace, since the sum is one past its last byte.
    if (address < 0 || address >= ReaderAddressSpace || byteCount < 0 || address + byteCount > ReaderAddressSpace) {
        error = Str(TStr::SoundUploadTooHigh).arg(byteCount).arg(AddressText(address));
        return false;
    }
    return true;
}

QString UploadLine(qint64 byteCount, qint64 address)
{
    return Str(TStr::SoundUploadLine).arg(byteCount).arg(AddressText(address));
}

} // namespace tl
