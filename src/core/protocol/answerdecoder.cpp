#include "protocol/answerdecoder.h"

#include "indication/scenstore.h"
#include "lang/strings.h"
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

TAnswerDecoder::TAnswerDecoder(TOptionTable &options, TScenStore &store, TDeviceInfo &deviceInfo,
                               const TRequestContext &context)
    : Options(options), Store(store), DeviceInfo(deviceInfo), Context(context)
{
}

bool TAnswerDecoder::ReadCMDBuffer(std::span<quint8> buffer, int count, QString &result)
{
    result.clear();
    try {
        const int n = std::clamp(count, 0, int(buffer.size()));
        const bool accepted = Decode(BytesToHex(buffer.data(), n), result);
        std::fill(buffer.begin(), buffer.end(), quint8(0));
        return accepted;
    } catch (const std::exception &e) {
        result += u"Exception при чтении буфера"_s;
        LogError(u"ReadCMDBuffer: "_s, e);
        return false;
    }
}

bool TAnswerDecoder::ReadCMDBuffer(const QByteArray &answer, QString &result)
{
    QByteArray copy = answer;
    return ReadCMDBuffer(std::span<quint8>(reinterpret_cast<quint8 *>(copy.data()), size_t(copy.size())),
                         int(copy.size()), result);
}

bool TAnswerDecoder::Decode(const QString &hex, QString &result)
{
    const QString frame = hex.left(qMax<qsizetype>(hex.size() - 4, 0));
    if (CrcHexStr(frame) != hex.right(4) || !CheckCorrect(hex)) {
        result = Str(TStr::AnsBadCrcOrLength) + hex + u","_s;
        return false;
    }

    const int code = HexToInt(hex.mid(8, 2));
    switch (code) {
    case 0x01:
        result = Str(TStr::AnsFileOpened) + hex + u","_s;
        return true;
    case 0x02:
        result = Str(TStr::AnsFileClosed) + hex + u","_s;
        return true;
    case 0x03:
        result = Str(TStr::AnsDataWritten) + hex + u","_s;
        return true;
    case 0x04:
        result = DecodeReadAnswer(frame) + u", "_s;
        return true;
    case 0x05:
        result = Str(TStr::AnsFirmwareReset) + hex + u","_s;
        return true;
    case 0x06:
        // The phrase carries the hex text without a comma; the handler shows the record.
        result = Str(TStr::AnsDevInfoRead) + hex;
        DeviceInfo.SetDevInfoStr(frame.mid(PayloadOffset));
        return true;
    case 0x07:
        result = Str(TStr::AnsSettingsApplied) + hex + u","_s;
        return true;
    case 0x81:
        result = Str(TStr::AnsFileOpenError) + hex + u","_s;
        return true;
    case 0x82:
        result = Str(TStr::AnsFileCloseError) + hex + u","_s;
        return true;
    case 0x83:
        result = Str(TStr::AnsWriteError) + hex + u","_s;
        return false;
    case 0x84:
        result = Str(TStr::AnsReadError) + DecodeReadAnswer(frame) + u", "_s;
        return false;
    case 0x85:
        result = Str(TStr::AnsFirmwareResetError) + hex + u","_s;
        return false;
    case 0x86:
        result = Str(TStr::AnsDevInfoError);
        return false;
    case 0x87:
        result = Str(TStr::AnsRestartError) + hex + u","_s;
        return false;
    default:
        result = Str(TStr::AnsUnknownCommand) + hex + u","_s;
        return false;
    }
}

QString TAnswerDecoder::DecodeReadAnswer(const QString &frame)
{
    if (frame.size() <= PayloadOffset)
        return QString();
    const QString payload = frame.mid(PayloadOffset);
    const QString index = QString::number(Context.RequestIndex);
    switch (Context.RequestKind) {
    case KindOptions:
        if (Options.SetOptionsStr(payload))
            return Str(TStr::AnsDataRead) + u"options: "_s + frame;
        return Str(TStr::AnsBadDataRead) + u"options: "_s + frame;
    case KindLight:
        if (Store.SetLightStr(Context.RequestIndex, payload))
            return Str(TStr::AnsDataRead) + u"light "_s + index;
        return Str(TStr::AnsBadDataRead) + u"light "_s + index + u":"_s + frame;
    case KindSound:
        if (Store.SetSoundStr(Context.RequestIndex, payload, true))
            return Str(TStr::AnsDataRead) + u"sound "_s + index;
        return Str(TStr::AnsBadDataRead) + u"sound "_s + index + u":"_s + frame;
    default:
        return Str(TStr::AnsDataRead) + u"undefined"_s;
    }
}

} // namespace tl
