#pragma once

#include "link/cmdbuffer.h"

#include <QtGlobal>

namespace tl {

// What a read answer carries, so the decoder knows where to store it.
enum TRequestKind : quint8 { KindOptions = 0, KindLight = 1, KindSound = 2, KindNone = 3 };
// What the response handler does after the answer: nothing, end a read flow, end a write flow.
enum TFlow : quint8 { FlowNone = 0, FlowPlain = 1, FlowReadEnd = 2, FlowWriteEnd = 3 };

// The request an answer belongs to. The worker hands it over from each queued frame just
// before sending it; the decoder reads kind and index, the response handler the notice.
// Written only on the worker thread, read by the handler the worker waits for, so a
// plain value is enough.
struct TRequestContext
{
    quint8 RequestKind = 0;  // TRequestKind: what a data-read answer holds; other values store nothing
    qint32 RequestIndex = 0; // scenario number 1..20, -1 when none
    quint8 NoticeKind = 0;   // TFlow: the end-of-flow action of the response handler

    void SetRequestContext(quint8 kind, qint32 index, quint8 flow)
    {
        RequestKind = kind;
        RequestIndex = index;
        NoticeKind = flow;
    }

    // From the queued frame about to be sent (see SetFrameContext).
    void SetRequestContext(const TCmdBuffer &cmd) { *this = FromFrame(cmd); }

    // The context a frame carries through the link, packed into its Context; a frame
    // that carries none reads as KindNone, index -1, FlowNone.
    static TRequestContext FromFrame(const TCmdBuffer &cmd)
    {
        TRequestContext c;
        c.SetRequestContext(quint8(cmd.Context & 0xFF) ^ KindNone, qint32(~quint32(cmd.Context >> 16)),
                            quint8(cmd.Context >> 8));
        return c;
    }
};

// Packs kind, index (a scenario number 1..20, -1 when none) and flow into the frame's
// Context.
inline void SetFrameContext(TCmdBuffer &cmd, quint8 kind, qint32 index, quint8 flow)
{
    cmd.Context = quint64(quint8(kind ^ KindNone)) | (quint64(flow) << 8) | (quint64(~quint32(index)) << 16);
}

} // namespace tl
