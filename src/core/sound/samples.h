#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace tl {

// Sound levels for the reader's sound output: 16-bit values played at 9000 a second,
// written into reader memory from a start address on, low byte first.

constexpr int MaxSampleCount = 32767;
constexpr int DefaultAmplitude = 647;
constexpr int DefaultZeroLevel = 647;
constexpr int DefaultSinPeriod = 9;
constexpr int InitialSampleAddress = 4096; // what the address field starts with
constexpr int DefaultSampleAddress = 1000; // what a non-number in the address field gives
constexpr int SamplePlaybackRate = 9000;
constexpr int UploadTimeoutMs = 20000;
constexpr qint64 ReaderAddressSpace = 0x10000; // the link carries 16-bit addresses

// The sample count as the settings take it: 0 or less is 0, above 32767 is 32767.
int ClampSampleCount(qint64 n);

struct TScaledLevels
{
    QList<quint16> Levels;
    int Min = 0; // of the source values and 0
    int Max = 0;
    bool Ok = true;
    QString Error; // when all values are 0: no scale is defined
};

// level = nearest(a * v / peak) + z for each value, stored as its low 16 bits; peak is
// the larger of max and |min|, the quotient in double precision, halves to even.
TScaledLevels ScaleWavSamples(const QList<qint16> &values, int a, int z);

// n levels of a sine with period p samples: nearest(a * sin(2 pi (k mod p) / p) + z),
// stored as low 16 bits. n is clamped like the settings; a period of 0 fails.
bool MakeSinSamples(qint64 n, int a, int z, int p, QList<quint16> &levels, QString &error);

// The first n levels (all when n is above their count), one unsigned decimal number and
// CR LF each, saved through SaveFile; n of 0 or less leaves an empty file.
bool WriteSamplesToText(const QString &path, const QList<quint16> &levels, qint64 n, QString *error = nullptr);

// The bytes a level row takes in reader memory, low byte first.
QByteArray LevelsToBytes(const QList<quint16> &levels);

// True when byteCount bytes from address fit below the top of the reader's 16-bit address
// space; otherwise `error` says why. An upload must never wrap round to low addresses.
bool CheckUploadRange(qint64 address, qint64 byteCount, QString &error);

// The report line of an upload: "Запись N байт по адресу 4096 (0x1000)" (the address in
// decimal as the sound page's field has it, and in hex as the log shows it).
QString UploadLine(qint64 byteCount, qint64 address);

} // namespace tl
