// The answer decoder, for every kind of request an answer may belong to. The first
// bytes choose the request and whether the answer gets a right count and CRC, so the
// fuzzer reaches the decoding behind the checks as well as the checks themselves.
#include "fuzzinput.h"

#include "indication/scenstore.h"
#include "link/frame.h"
#include "protocol/answerdecoder.h"
#include "protocol/requestcontext.h"
#include "settings/deviceinfo.h"
#include "settings/optiontable.h"
#include "util/hexutil.h"

#include <algorithm>
#include <array>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace tl;
    fuzz::TInput in(data, size);
    const quint8 kind = in.Byte() % 5;          // options, light, sound, nothing, other
    const qint32 index = qint8(in.Byte()) % 24; // 1..20 and a few outside
    const quint8 repair = in.Byte();
    QByteArray answer = in.Rest().left(AnswerBufferSize);

    if ((repair & 1) && answer.size() >= 4 && answer.size() <= 4 + 255) {
        answer[0] = char(FEND);
        answer[3] = char(answer.size() - 4); // the count the decoder checks
    }
    if ((repair & 2) && answer.size() + 2 <= AnswerBufferSize) {
        const quint16 crc = Crc16(reinterpret_cast<const quint8 *>(answer.constData()), int(answer.size()));
        answer.append(char(crc >> 8));
        answer.append(char(crc & 0xFF));
    }

    TOptionTable options;
    TScenStore store;
    store.LoadDefaultLightScens();
    const qsizetype width = options.GetOptionsStr().size();
    TDeviceInfo info;
    TRequestContext context;
    context.SetRequestContext(kind, index, 0);
    TAnswerDecoder decoder(context, options.OptionBlockSize());

    std::array<quint8, AnswerBufferSize> buffer{};
    std::copy(answer.begin(), answer.end(), buffer.begin());
    const TAnswer decoded = decoder.ReadCMDBuffer(std::span<quint8>(buffer), int(answer.size()));
    const bool stored = StoreAnswer(decoded, options, store, info);
    const QString result = AnswerText(decoded);
    fuzz::Check(std::all_of(buffer.begin(), buffer.end(), [](quint8 b) { return b == 0; }),
                "the receive buffer is cleared after each answer");
    fuzz::Check(!result.isEmpty(), "every answer gets a result text");
    fuzz::Check(decoded.Read != TReadResult::Taken || decoded.RequestKind > 2 || stored,
                "a payload the decoder found fitting is taken by the model");

    // Whatever was stored is what the model can give back: the options keep the block's
    // width, and every scenario still makes its full hex text.
    const qsizetype after = options.GetOptionsStr().size();
    fuzz::Check(after == width || after == 2 * options.OptionBlockSize(), "the option string keeps its width");
    for (int n = 1; n <= ScenCount; ++n) {
        fuzz::Check(store.GetLightStr(n).size() == LightScenHexLength, "a light scenario makes 248 digits");
        fuzz::Check(store.GetSoundStr(n, true).size() == SoundScenHexLength, "a sound scenario makes 96 digits");
    }
    for (const QString *field :
         {&info.Prefix, &info.Name, &info.HwVer, &info.SwVer, &info.Uid, &info.Extra1, &info.Extra2})
        FieldText(*field);
    // The text of any answer value, however odd its parts, is made without a fault.
    TAnswer odd = decoded;
    odd.Hex = QString::fromLatin1(answer);
    odd.Read = TReadResult(repair % 3);
    odd.ErrorOf = quint8(repair >> 2);
    fuzz::Check(!AnswerText(odd).isEmpty(), "every answer value has a text");
    return 0;
}
