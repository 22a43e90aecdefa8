#pragma once

#include "link/cmdbuffer.h"

#include <QtGlobal>

namespace tl {

// The request an answer belongs to. The worker records it from each queued frame just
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

    // From the queued frame about to be sent: its Kind, Index and Flow.
    void SetRequestContext(const TCmdBuffer &cmd) { SetRequestContext(cmd.Kind, qint32(cmd.Index), cmd.Flow); }
};

} // namespace tl
