/*
 * Turns an answer's bytes into a TAnswer and, as a separate step, into changes of the model.
 * ReadCMDBuffer makes hex text of the bytes, Decode checks it and sorts it by its code, and
 * ReadResultOf tries a read payload against the request kind in the shared context. The context
 * must therefore describe the answered request before decoding starts. The result keeps its own
 * copy of kind and index, which StoreAnswer uses later. JudgeBlockAnswer stands apart and works on
 * raw bytes.
 */
#include "protocol/answerdecoder.h"

#include "indication/scenstore.h"
#include "link/frame.h"
#include "log/logging.h"
#include "protocol/requestcontext.h"
#include "settings/deviceinfo.h"
#include "settings/optiontable.h"
#include "util/hexutil.h"

#include <algorithm>
#include <exception>

using namespace Qt::StringLiterals;

namespace tl {

namespace {

// The payload starts after C0 ADDR CMD N CODE and one byte the decoder does not look at.
constexpr int PayloadOffset = 12;

} // namespace

TAnswerDecoder::TAnswerDecoder(const TRequestContext &context, int optionBlockBytes)
    : Context(context), OptionBlockBytesValue(optionBlockBytes)
{
}

TAnswer TAnswerDecoder::ReadCMDBuffer(std::span<quint8> buffer, int count) const
{
    try {
        // Keeps the count inside the buffer: 600 with a buffer of 512 decodes 512 bytes, a
        // negative count decodes none.
        const int n = std::clamp(count, 0, int(buffer.size()));
        TAnswer answer = Decode(BytesToHex(buffer.data(), n));
        // Must come after Decode's text is made; the answer holds that text and not the buffer, so
        // clearing does not touch it.
        std::fill(buffer.begin(), buffer.end(), quint8(0));
        return answer;
    } catch (const std::exception &e) {
        LogError(u"ReadCMDBuffer: "_s, e);
        TAnswer answer;
        answer.Kind = TAnswerKind::Fault;
        return answer;
    }
}

TAnswer TAnswerDecoder::ReadCMDBuffer(const QByteArray &answer) const
{
    // The other overload zero-fills what it is given, so it gets a copy and the caller's bytes
    // stay.
    QByteArray copy = answer;
    return ReadCMDBuffer(std::span<quint8>(reinterpret_cast<quint8 *>(copy.data()), size_t(copy.size())),
                         int(copy.size()));
}

TAnswer TAnswerDecoder::Decode(const QString &hex) const
{
    TAnswer a;
    a.Hex = hex;
    a.RequestKind = Context.RequestKind;
    a.Index = Context.RequestIndex;
    const QString frame = hex.left(qMax<qsizetype>(hex.size() - 4, 0));
    // The last four digits are compared with the CRC of everything before them. A frame that fails
    // returns with Accepted still false and Command, Code and Payload unset, so the link does not
    // count the request as answered.
    if (CrcHexStr(frame) != hex.right(4) || !CheckCorrect(hex)) {
        a.Kind = TAnswerKind::BadFrame;
        return a;
    }
    // Digit positions are twice the byte positions: CMD is byte 2, at digit 4, and CODE is byte 4,
    // at digit 8.
    a.Command = quint8(HexToInt(hex.mid(4, 2)));
    a.Code = quint8(HexToInt(hex.mid(8, 2)));
    // Twelve digits are the six bytes before the payload. A frame with nothing after them leaves
    // Payload empty, which a read reports as NoPayload.
    if (frame.size() > PayloadOffset)
        a.Payload = frame.mid(PayloadOffset);

    // Refusals of an area request reach the handler at once; every other refusal is
    // tried again first.
    a.Accepted = true;
    switch (a.Code) {
    case SubOpen:
        a.Kind = TAnswerKind::AreaOpened;
        break;
    case SubClose:
        a.Kind = TAnswerKind::AreaClosed;
        break;
    case SubWrite:
        a.Kind = TAnswerKind::WriteTaken;
        break;
    case SubRead:
        a.Kind = TAnswerKind::DataRead;
        a.Read = ReadResultOf(a.Payload);
        break;
    case SubReset:
        a.Kind = TAnswerKind::FirmwareReset;
        break;
    case SubIdentity:
        a.Kind = TAnswerKind::Identity;
        break;
    case SubApply:
        a.Kind = TAnswerKind::Applied;
        break;
    case AnswerErrorBit | SubOpen:
    case AnswerErrorBit | SubClose:
    case AnswerErrorBit | SubWrite:
    case AnswerErrorBit | SubRead:
    case AnswerErrorBit | SubReset:
    case AnswerErrorBit | SubIdentity:
    case AnswerErrorBit | SubApply:
        a.Kind = TAnswerKind::Error;
        // Clearing the error bit gives back the sub-command: 0x84 becomes 0x04, SubRead.
        a.ErrorOf = quint8(a.Code & ~AnswerErrorBit);
        a.Accepted = a.ErrorOf == SubOpen || a.ErrorOf == SubClose;
        // A refused read may still carry data: it is stored like a good one.
        if (a.ErrorOf == SubRead)
            a.Read = ReadResultOf(a.Payload);
        break;
    default:
        a.Kind = TAnswerKind::Unknown;
        a.Accepted = false;
        break;
    }
    return a;
}

TReadResult TAnswerDecoder::ReadResultOf(const QString &payload) const
{
    if (payload.isEmpty())
        return TReadResult::NoPayload;
    // The model's own rules, tried on scratch values: the model itself is written later,
    // on its own thread (StoreAnswer).
    bool fits = true;
    switch (Context.RequestKind) {
    case KindOptions:
        // The text has two digits per byte, so a block of 16 bytes must have exactly 32 digits.
        fits = payload.size() == 2 * OptionBlockBytesValue;
        break;
    case KindLight: {
        TLightScen scratch;
        // A payload without a valid scenario number is refused, however well it parses, as it
        // would have no place in the store.
        fits = IsScenNumber(Context.RequestIndex) && LightScenFromHex(payload, scratch);
        break;
    }
    case KindSound: {
        TSoundScen scratch;
        fits = IsScenNumber(Context.RequestIndex) && SoundScenFromHex(payload, scratch, true);
        break;
    }
    // Other kinds store nothing, so there is nothing to misfit and the payload counts as taken.
    default:
        break;
    }
    return fits ? TReadResult::Taken : TReadResult::Refused;
}

bool StoreAnswer(const TAnswer &answer, TOptionTable &options, TScenStore &store, TDeviceInfo &deviceInfo)
{
    if (answer.Kind == TAnswerKind::Identity) {
        deviceInfo.SetDevInfoStr(answer.Payload);
        return true;
    }
    // Tests Read and not Kind, so a refused read whose payload fits is stored as well.
    if (answer.Read != TReadResult::Taken)
        return false;
    switch (answer.RequestKind) {
    case KindOptions:
        return options.SetOptionsStr(answer.Payload);
    case KindLight:
        return store.SetLightStr(answer.Index, answer.Payload);
    case KindSound:
        return store.SetSoundStr(answer.Index, answer.Payload, true);
    default:
        return false;
    }
}

TBlockVerdict JudgeBlockAnswer(const quint8 *answer, int count)
{
    TBlockVerdict verdict;
    // The tests below reach answer[5]; a shorter frame gets the default verdict.
    if (count < 6)
        return verdict;
    const bool refused = (answer[4] & 0x80) != 0;
    // answer[3] is the byte count N, answer[4] the code and answer[5] the status. With N 2 and
    // code 0x03 the piece is taken whatever the status; otherwise the status must be 0. Code 0x83
    // is a refusal even with status 0.
    verdict.Taken = !refused && ((answer[3] == 2 && answer[4] == SubWrite) || answer[5] == 0);
    if (refused)
        verdict.Refusal = answer[4];
    return verdict;
}

} // namespace tl
