// The WAV reader and the level conversions on any file: header description, frame count,
// frames, scaling, and the text and memory forms of the levels.
#include "fuzzinput.h"

#include "sound/samples.h"
#include "sound/wavfile.h"

#include <QBuffer>

#include <array>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace tl;
    // Seven control bytes come off the front in this order: two for a, two for z, one for period,
    // two for asked. The file starts at the eighth. Another order would change what every saved
    // input means.
    fuzz::TInput in(data, size);
    // The cast makes negative levels reachable: the bytes FF FF give 65535, which becomes -1.
    const int a = qint16(in.Word());
    const int z = qint16(in.Word());
    const int period = qint8(in.Byte());
    const qint64 asked = in.Word(); // frames asked for, as the count field may ask
    QByteArray file = in.Rest();

    // A file shorter than a header skips this part, but the sine and upload checks below still
    // run.
    if (file.size() >= WavHeaderSize) {
        std::array<quint8, WavHeaderSize> head{};
        std::copy_n(file.constData(), WavHeaderSize, reinterpret_cast<char *>(head.data()));
        const TWaveHeader header = ParseWavHeader(head);
        fuzz::Check(GetWavInfoStr(header).count(QStringLiteral("\r\n")) == 11, "the description has eleven lines");
        const std::optional<qint64> frames = WavSampleCount(header, file.size());
        fuzz::Check(frames.has_value() == (header.BlockSize != 0), "a frame count exactly when there is a block size");

        QBuffer device(&file);
        device.open(QIODevice::ReadOnly);
        QList<qint16> values;
        // The count comes from the input and not from the header, so more frames may be asked for
        // than the file holds.
        const qint64 n = ClampSampleCount(asked);
        if (ReadWavSamples(device, header.BlockSize, n, values)) {
            fuzz::Check(values.size() == n, "one value a frame asked for");
            const TScaledLevels scaled = ScaleWavSamples(values, a, z);
            fuzz::Check(scaled.Min <= 0 && scaled.Max >= 0, "min and max take in 0");
            if (scaled.Ok)
                fuzz::Check(scaled.Levels.size() == values.size(), "one level a value");
            // Outside the Ok test on purpose: the size must agree for a failed scaling too.
            fuzz::Check(LevelsToBytes(scaled.Levels).size() == 2 * scaled.Levels.size(), "two bytes a level");
        }
    }

    QList<quint16> sine;
    QString error;
    fuzz::Check(MakeSinSamples(asked, a, z, period, sine, error) == (period != 0), "a sine needs a period");
    QString why;
    // z * 4 gives starts from -131072 to 131068, negative ones included; the length is two bytes a
    // level.
    const bool fits = CheckUploadRange(qint64(z) * 4, 2 * sine.size(), why);
    fuzz::Check(fits == why.isEmpty(), "a refused upload says why");
    return 0;
}
