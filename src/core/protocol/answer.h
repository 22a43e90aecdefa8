#pragma once

#include "protocol/readermap.h"

#include <QString>
#include <QtGlobal>

namespace tl {

// What an answer of the reader says. The decoder makes it on the worker thread; the
// controller (and whatever waits on a request) reacts to its kind and code, and the
// memo and log show AnswerText of it.
enum class TAnswerKind : quint8 {
    BadFrame,      // CRC or length wrong: nothing in it can be used
    Identity,      // SubIdentity answered: Payload is the identity block
    DataRead,      // SubRead answered: Payload is the memory asked for (Read says what of it)
    WriteTaken,    // SubWrite answered
    AreaOpened,    // SubOpen answered
    AreaClosed,    // SubClose answered
    Applied,       // SubApply answered: the reader restarts
    FirmwareReset, // SubReset answered: the reader turns into a disk
    Error,         // the reader refused a request: ErrorOf says which kind
    Unknown,       // a code no request has
    Fault,         // decoding broke off
};

// What the request's kind (TRequestKind) made of a read answer's payload.
enum class TReadResult : quint8 {
    NoPayload, // nothing to store
    Taken,     // fits where the request kind puts it (or the kind stores nothing)
    Refused,   // does not fit: the model keeps what it had
};

struct TAnswer
{
    TAnswerKind Kind = TAnswerKind::BadFrame;
    quint8 Command = 0;
    quint8 Code = 0;       // DATA[0]: the sub-command answered, AnswerErrorBit set on a refusal
    quint8 ErrorOf = 0;    // Error: the sub-command refused (TReaderSub)
    bool Accepted = false; // the link counts the request as answered (no retry)
    // The request the answer belongs to: what a read answer's payload is stored as.
    quint8 RequestKind = 0;
    int Index = -1;
    TReadResult Read = TReadResult::NoPayload; // read answers, a refused read included
    QString Payload;                           // DATA[2..] as hex text
    QString Hex;                               // the whole frame as hex text, CRC included

    bool IsError() const
    {
        return Kind == TAnswerKind::Error || Kind == TAnswerKind::BadFrame || Kind == TAnswerKind::Unknown ||
               Kind == TAnswerKind::Fault;
    }
    bool Refused(TReaderSub sub) const { return Kind == TAnswerKind::Error && ErrorOf == sub; }
};

// The answer's text for the traffic memo and the log, in the string table's words.
QString AnswerText(const TAnswer &answer);

} // namespace tl
