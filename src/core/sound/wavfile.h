#pragma once

#include <QIODevice>
#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace tl {

// The first 44 bytes of a WAV file in the canonical layout (RIFF chunk, a 16-byte format
// chunk, then the data chunk), taken as they stand: little-endian, unsigned, nothing
// checked. Files of other layouts are read all the same; the frames always start at 44.
struct TWaveHeader
{
    using TFourCC = std::array<quint8, 4>;
    TFourCC ChunkId{};
    quint32 ChunkSize = 0;
    TFourCC Format{};
    TFourCC Chunk1Id{};
    quint32 Chunk1Size = 0;
    quint16 AudioFormat = 0;
    quint16 NumChannels = 0;
    quint32 SampleRate = 0;
    quint32 ByteRate = 0;
    quint16 BlockSize = 0; // bytes of one frame, all channels together
    quint16 BitsPerSample = 0;
    TFourCC Chunk2Id{};
    quint32 Chunk2Size = 0;
};

constexpr int WavHeaderSize = 44;

TWaveHeader ParseWavHeader(const std::array<quint8, WavHeaderSize> &bytes);

// Reads the header and the file's length in bytes. False when the file cannot be opened
// or holds fewer than 44 bytes.
bool ReadWavHeader(const QString &path, TWaveHeader &header, qint64 &length);

// "52494646 ""RIFF""": the four bytes in hex, then as Windows-1251 characters in quotes
// (0 shows as ".").
QString FourCCStr(const TWaveHeader::TFourCC &code);
// The eleven-line description of the header, each line ended by CR LF.
QString GetWavInfoStr(const TWaveHeader &header);

// Frames in the file after the header: (length - 44) div block size. None for a block
// size of 0.
std::optional<qint64> WavSampleCount(const TWaveHeader &header, qint64 length);

// n frames from byte 44 on, one signed 16-bit value each: the first two bytes of the
// frame, low byte first. Frames past the end of the file repeat what the frame buffer
// last held (zeros when nothing was read). False when the file cannot be opened or the
// block size is 0.
bool ReadWavSamples(const QString &path, int blockSize, qint64 n, QList<qint16> &values);
// The same from a device holding the whole file, open for reading.
bool ReadWavSamples(QIODevice &file, int blockSize, qint64 n, QList<qint16> &values);

} // namespace tl
