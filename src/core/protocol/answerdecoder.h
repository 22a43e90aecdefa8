#pragma once

#include "link/blockpiece.h"
#include "protocol/answer.h"
#include "protocol/readermap.h"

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

// Checks the reader's answers and says what each one is (TAnswer). Runs on the worker
// thread and writes nothing but its result: what a read answer carries is stored into
// the model by StoreAnswer, on the thread that owns the model. It only looks at the
// request context it was given (kind and index of the request answered).
class TAnswerDecoder
{
public:
    // `optionBlockBytes`: the size of the option block the option table takes.
    explicit TAnswerDecoder(const TRequestContext &context, int optionBlockBytes = OptionBlockBytes);

    // Decodes the `count` bytes (unstuffed: C0 ADDR CMD N CODE x DATA CRC) at the start
    // of `buffer`. The whole buffer is zero-filled afterwards.
    TAnswer ReadCMDBuffer(std::span<quint8> buffer, int count) const;
    // The same on a copy (offline decoding: nothing to clear).
    TAnswer ReadCMDBuffer(const QByteArray &answer) const;

private:
    TAnswer Decode(const QString &hex) const;
    TReadResult ReadResultOf(const QString &payload) const;

    const TRequestContext &Context;
    int OptionBlockBytesValue;
};

// Stores what an answer carries: the identity block into the device info record, a
// read answer's payload by its request kind into the option table or the scenario
// store. True when the model changed.
bool StoreAnswer(const TAnswer &answer, TOptionTable &options, TScenStore &store, TDeviceInfo &deviceInfo);

// Judges the answer to one piece of a block write (`count` bytes, a whole frame whose CRC
// the link has checked): taken when its code says written or its status byte is 0; an
// answer code with its high bit set is the reader's refusal, whatever status byte
// follows it, and a refused piece is not in memory.
TBlockVerdict JudgeBlockAnswer(const quint8 *answer, int count);

} // namespace tl
