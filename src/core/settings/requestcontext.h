#pragma once

#include <QtGlobal>

namespace tl {

// What a data-read answer holds (TRequestContext::RequestKind, a queued frame's Kind).
enum TRequestKindValue : quint8 {
    RequestKindOptions = 0,
    RequestKindLight = 1,
    RequestKindSound = 2,
    RequestKindNone = 3, // and any other value: nothing to store
};

// End-of-flow action of the response handler (NoticeKind, a queued frame's Flow).
enum TNoticeKindValue : quint8 {
    NoticeNone = 0, // 0 or 1
    NoticeReadFlowEnd = 2,
    NoticeWriteFlowEnd = 3,
};

// The request an answer belongs to. The worker records it from each queued frame just
// before sending it; the decoder reads kind and index, the response handler the notice.
// Written only on the worker thread, read by the handler the worker waits for, so a
// plain value is enough.
struct TRequestContext
{
    quint8 RequestKind = 0;
    qint32 RequestIndex = 0; // scenario number 1..20, -1 when none
    quint8 NoticeKind = 0;

    void SetRequestContext(quint8 kind, qint32 index, quint8 flow)
    {
        RequestKind = kind;
        RequestIndex = index;
        NoticeKind = flow;
    }

    // From a queued frame: anything with Kind, Index and Flow (the worker's TCmdBuffer).
    template <class TCmd> void SetRequestContext(const TCmd &cmd)
    {
        SetRequestContext(quint8(cmd.Kind), qint32(cmd.Index), quint8(cmd.Flow));
    }
};

} // namespace tl
