#pragma once

#include <QByteArray>
#include <QString>

#include <span>

namespace tl {

class TOptionTable;
class TScenStore;
struct TDeviceInfo;
struct TRequestContext;

// Size of the worker's receive buffer, which the decoder clears after each answer.
constexpr int AnswerBufferSize = 512;

// Checks and describes the reader's answers, and stores what read answers carry into
// the model it was given: options, scenarios, device info, chosen by the request
// context. The result texts are the response handler's interface: it looks for fixed
// phrases in them. Runs on the worker thread; holds references only, so the owner of
// the model (and tests) decide what it writes to.
class TAnswerDecoder
{
public:
    TAnswerDecoder(TOptionTable &options, TScenStore &store, TDeviceInfo &deviceInfo, const TRequestContext &context);

    // Decodes the `count` bytes (unstuffed: C0 ADDR CMD N CODE x DATA CRC) at the start
    // of `buffer`, sets `result` to the answer's description and tells whether the answer
    // counts as accepted. The whole buffer is zero-filled afterwards.
    bool ReadCMDBuffer(std::span<quint8> buffer, int count, QString &result);
    // The same on a copy (offline decoding: nothing to clear).
    bool ReadCMDBuffer(const QByteArray &answer, QString &result);

    // A data-read answer without its CRC, as hex text: stores its payload by the request
    // kind and describes it. Empty when the answer carries no payload.
    QString DecodeReadAnswer(const QString &frame);

private:
    bool Decode(const QString &hex, QString &result);

    TOptionTable &Options;
    TScenStore &Store;
    TDeviceInfo &DeviceInfo;
    const TRequestContext &Context;
};

} // namespace tl
