#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace tl {

// One queued request frame, stuffed, exactly as it goes on the line, with what its
// owner attached to it. The link hands Tag, Seq and Context back with the frame (to the
// owner just before the frame goes out, and in the list of frames dropped unanswered)
// and never looks at them.
struct TCmdBuffer
{
    QByteArray Buf;      // at most 512 bytes
    int Len = 0;         // bytes of Buf in use
    quint32 Tag = 0;     // who queued the frame, in the owner's numbering
    quint64 Seq = 0;     // its place in the owner's history
    quint64 Context = 0; // what the answer is for, in the owner's own coding
};

} // namespace tl
