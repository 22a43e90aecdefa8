/*
 * Decodes the fixed 44-byte start of a WAV file, describes it as text and pulls one 16-bit value
 * out of each frame that follows. The header's BlockSize drives the rest: WavSampleCount divides
 * the file length by it, and ReadWavSamples takes it as the step from frame to frame. The path
 * overload only opens the file and hands it to the device overload.
 */
#include "sound/wavfile.h"

#include "lang/strings.h"
#include "util/cp1251.h"
#include "util/hextext.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace tl {

namespace {

quint16 U16(const quint8 *p)
{
    return quint16(p[0] | (p[1] << 8));
}

quint32 U32(const quint8 *p)
{
    // Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more would be
    // shifted into the sign bit.
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}

TWaveHeader::TFourCC Code(const quint8 *p)
{
    return {p[0], p[1], p[2], p[3]};
}

} // namespace

TWaveHeader ParseWavHeader(const std::array<quint8, WavHeaderSize> &bytes)
{
    const quint8 *b = bytes.data();
    TWaveHeader h;
    h.ChunkId = Code(b);
    h.ChunkSize = U32(b + 4);
    h.Format = Code(b + 8);
    h.Chunk1Id = Code(b + 12);
    h.Chunk1Size = U32(b + 16);
    h.AudioFormat = U16(b + 20);
    h.NumChannels = U16(b + 22);
    h.SampleRate = U32(b + 24);
    h.ByteRate = U32(b + 28);
    h.BlockSize = U16(b + 32);
    h.BitsPerSample = U16(b + 34);
    h.Chunk2Id = Code(b + 36);
    h.Chunk2Size = U32(b + 40);
    return h;
}

bool ReadWavHeader(const QString &path, TWaveHeader &header, qint64 &length)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    std::array<quint8, WavHeaderSize> bytes{};
    // A short file fails here, before header and length are assigned, so the caller's values stay
    // as they were.
    if (file.read(reinterpret_cast<char *>(bytes.data()), WavHeaderSize) != WavHeaderSize)
        return false;
    header = ParseWavHeader(bytes);
    length = file.size();
    return true;
}

QString FourCCStr(const TWaveHeader::TFourCC &code)
{
    QString hex;
    QString chars;
    for (quint8 b : code) {
        hex += IntToHex(b, 2);
        chars += b == 0 ? QChar(u'.') : Cp1251Char(b);
    }
    return hex + u" \""_s + chars + u"\""_s;
}

QString GetWavInfoStr(const TWaveHeader &h)
{
    QString s;
    // One substitution per line: a four-character code may itself hold a "%".
    s += Str(TStr::SoundWavFormat).arg(FourCCStr(h.Format)) + u"\r\n"_s;
    s += Str(TStr::SoundWavAudioFormat).arg(h.AudioFormat) + u"\r\n"_s;
    s += Str(TStr::SoundWavChannels).arg(h.NumChannels) + u"\r\n"_s;
    s += Str(TStr::SoundWavSampleRate).arg(h.SampleRate) + u"\r\n"_s;
    s += Str(TStr::SoundWavByteRate).arg(h.ByteRate) + u"\r\n"_s;
    s += Str(TStr::SoundWavBlockSize).arg(h.BlockSize) + u"\r\n"_s;
    s += Str(TStr::SoundWavBitsPerSample).arg(h.BitsPerSample) + u"\r\n"_s;
    s += Str(TStr::SoundWavDataBytes).arg(h.Chunk2Size) + u"\r\n"_s;
    s += u"chunkid: "_s + FourCCStr(h.ChunkId) + u" chunksize: "_s + QString::number(h.ChunkSize) + u"\r\n"_s;
    s += u"chunk1id: "_s + FourCCStr(h.Chunk1Id) + u" chunk1size: "_s + QString::number(h.Chunk1Size) + u"\r\n"_s;
    s += u"chunk2id: "_s + FourCCStr(h.Chunk2Id) + u" chunk2size: "_s + QString::number(h.Chunk2Size) + u"\r\n"_s;
    return s;
}

std::optional<qint64> WavSampleCount(const TWaveHeader &header, qint64 length)
{
    if (header.BlockSize == 0)
        return std::nullopt;
    // The count comes from the file length, not from Chunk2Size: 144 bytes with a block size of 4
    // give 25 frames. An incomplete last frame is not counted, and a length below 44 gives 0.
    return qMax<qint64>(length - WavHeaderSize, 0) / header.BlockSize;
}

bool ReadWavSamples(const QString &path, int blockSize, qint64 n, QList<qint16> &values)
{
    values.clear();
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && ReadWavSamples(file, blockSize, n, values);
}

bool ReadWavSamples(QIODevice &file, int blockSize, qint64 n, QList<qint16> &values)
{
    values.clear();
    if (blockSize <= 0 || !file.seek(WavHeaderSize))
        return false;
    values.reserve(qMax<qint64>(n, 0));
    // A frame buffer of the block size: a short read at the end of the file leaves the
    // bytes it did not reach as the previous frame left them.
    QByteArray frame(blockSize, '\0');
    bool atEnd = false;
    for (qint64 i = 0; i < n; ++i) {
        if (!atEnd) {
            const qint64 got = file.read(frame.data(), blockSize);
            // A read error returns -1 and also ends the reading. If a 4-byte frame gets only one
            // byte, b[0] is new and b[1] is still the previous frame's; later values repeat that
            // mix.
            atEnd = got < blockSize;
        }
        const auto *b = reinterpret_cast<const quint8 *>(frame.constData());
        // Bytes 0x00 0x80 become -32768. A one-byte frame has no b[1] to read, so its value stays
        // within 0 to 255.
        values << qint16(b[0] | (blockSize > 1 ? b[1] << 8 : 0));
    }
    return true;
}

} // namespace tl
