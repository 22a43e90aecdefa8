/*
 * Stands in for the link's owner and turns the worker's callbacks into lines of text in Calls,
 * which a test can compare or react to through OnCall. Enqueue feeds the worker through Queue.
 * DecodeAnswer is the exception: it runs on the worker's thread, so it stays out of Calls and
 * stores its thread in an atomic.
 */
#include "recordingowner.h"

#include "frames.h"
#include "link/frame.h"
#include "link/readportthread.h"
#include "protocol/requestcontext.h"
#include "util/hexutil.h"

#include <QThread>

using namespace Qt::StringLiterals;

namespace tl::test {

TCmdBuffer QueuedFrame(quint8 cmd, const QByteArray &data)
{
    TCmdBuffer b;
    b.Buf = StuffFrame(MakeFrame(cmd, data));
    b.Len = int(b.Buf.size());
    SetFrameContext(b, KindNone, -1, FlowPlain);
    return b;
}

void TRecordingOwner::Enqueue(const TCmdBuffer &frame)
{
    Queue.Append(frame);
    // Comes after the append, so the frame is already there when the worker looks.
    Worker->NotifyQueued();
}

void TRecordingOwner::Record(const QString &call)
{
    Calls << call;
    // Called last, so the handler already finds this call in Calls.
    if (OnCall)
        OnCall(call);
}

void TRecordingOwner::SetConnected()
{
    Record(u"SetConnected"_s);
}

void TRecordingOwner::RequestDeviceInfo()
{
    Record(u"RequestDeviceInfo"_s);
    if (QueueIdentityOnConnect)
        Enqueue(QueuedFrame(0x04, QByteArray(1, 0x06)));
}

void TRecordingOwner::ShowPortError()
{
    Record(u"ShowPortError"_s);
}

void TRecordingOwner::ClearDeviceInfo()
{
    Record(u"ClearDeviceInfo"_s);
}

void TRecordingOwner::SetDisconnected()
{
    Record(u"SetDisconnected"_s);
}

void TRecordingOwner::ShowErrorDot()
{
    Record(u"ShowErrorDot"_s);
}

void TRecordingOwner::AnswerReady()
{
    // Stored before the call is recorded, so an OnCall handler can read the new result.
    Results << Worker->ResultText;
    Record(u"AnswerReady"_s);
}

void TRecordingOwner::BlockProgress(quint32 address, quint32 count)
{
    Record(u"Progress %1 %2"_s.arg(address).arg(count));
}

void TRecordingOwner::BlockFailed()
{
    Record(u"BlockFailed"_s);
}

void TRecordingOwner::BlockDone()
{
    Record(u"BlockDone"_s);
}

void TRecordingOwner::FramesDropped(const QList<TCmdBuffer> &frames)
{
    // The number is part of the text, so Count needs it too, as in "FramesDropped 2".
    Record(u"FramesDropped %1"_s.arg(frames.size()));
}

void TRecordingOwner::SetRequestContext(const TCmdBuffer &frame)
{
    Q_UNUSED(frame);
}

bool TRecordingOwner::DecodeAnswer(quint8 *answer, int count, QString &resultText)
{
    DecodeThread.store(QThread::currentThread());
    // The last two bytes are the CRC, high byte first, so the sum stops before them.
    const quint16 crc = Crc16(answer, count - 2);
    const bool crcOk = answer[count - 2] == (crc >> 8) && answer[count - 1] == (crc & 0xFF);
    resultText = (crcOk ? u"code "_s : u"bad crc "_s) + BytesToHex(answer, count);
    // Index 4 follows C0, ADDR, CMD and N, so it is the answer code. Code 8 with a good CRC is
    // refused, though its text still starts with "code".
    return crcOk && answer[4] >= 1 && answer[4] <= 7;
}

} // namespace tl::test
