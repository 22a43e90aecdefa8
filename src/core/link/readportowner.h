#pragma once

#include "link/cmdbuffer.h"

#include <QList>
#include <QString>

namespace tl {

// What the worker thread needs of the window (or of whatever runs the link).
//
// The procedures in the first group run on the owner's thread: the worker calls them
// through a blocking queued call and waits until they return. The two in the second
// group run on the worker thread itself, between writing a frame and handing the
// answer over, while the owner's thread is not touching the model.
class TReadPortOwner
{
public:
    virtual ~TReadPortOwner() = default;

    // Owner's thread.
    virtual void SetConnected() = 0;
    virtual void RequestDeviceInfo() = 0;
    virtual void ShowPortError() = 0;
    virtual void ClearDeviceInfo() = 0;
    virtual void SetDisconnected() = 0;
    virtual void ShowErrorDot() = 0;
    // The last answer's result text is the worker's ResultText.
    virtual void AnswerReady() = 0;
    // Block writes: progress before each piece (address of the piece, bytes written so
    // far; posted, the worker does not wait for it), then either failed or done.
    virtual void BlockProgress(quint32 address, quint32 count) = 0;
    virtual void BlockFailed() = 0;
    virtual void BlockDone() = 0;
    // Frames taken off the queue unanswered: the worker gave up on the head frame and
    // dropped it with the rest, or the port closed with frames still queued.
    virtual void FramesDropped(const QList<TCmdBuffer> &frames) { Q_UNUSED(frames); }
    // The last queued frame was answered and taken off: the link takes a block write now.
    virtual void QueueEmptied() {}

    // Worker thread.
    // The frame about to be written, with what the owner attached to it.
    virtual void SetRequestContext(const TCmdBuffer &frame) = 0;
    // Checks and stores one answer (count = 4 + N + 2 bytes); true when accepted.
    virtual bool DecodeAnswer(quint8 *answer, int count, QString &resultText) = 0;
};

} // namespace tl
