#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace tl {

// What a read answer carries, so the decoder knows where to store it.
enum TRequestKind : quint8 { KindOptions = 0, KindLight = 1, KindSound = 2, KindNone = 3 };
// What the response handler does after the answer: nothing, end a read flow, end a write flow.
enum TFlow : quint8 { FlowNone = 0, FlowPlain = 1, FlowReadEnd = 2, FlowWriteEnd = 3 };

// One queued request frame, stuffed, exactly as it goes on the line.
struct TCmdBuffer
{
    QByteArray Buf; // at most 512 bytes
    int Len = 0;    // bytes of Buf in use
    int Index = -1; // scenario number 1..20 for scenario reads, else -1
    quint8 Kind = KindNone;
    quint8 Flow = FlowNone;
    // Which user action the frame belongs to and its place in the queue's history, so
    // every report about it reaches that action and no other.
    quint32 FlowId = 0;
    quint64 Seq = 0;
};

} // namespace tl
