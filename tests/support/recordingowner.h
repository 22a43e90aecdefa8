#pragma once

#include "link/cmdbuffer.h"
#include "link/commandqueue.h"
#include "link/readportowner.h"

#include <QObject>
#include <QStringList>

#include <atomic>
#include <functional>

namespace tl {
class TReadPortThread;
}

namespace tl::test {

// A link owner for tests: keeps the queue, records every call of the worker on the
// owner's thread in order, and decodes an answer as accepted when its CRC is good and
// its answer code is 0x01..0x07. Lives on the test's thread.
class TRecordingOwner : public QObject, public TReadPortOwner
{
public:
    TCommandQueue Queue;
    TReadPortThread *Worker = nullptr;
    // Owner's thread only.
    QStringList Calls;
    QStringList Results;
    // Queues the identity request when the port has opened, as the window does.
    bool QueueIdentityOnConnect = false;
    // Runs after each owner's-thread call is recorded, with the call's name.
    std::function<void(const QString &call)> OnCall;
    // The thread DecodeAnswer last ran on (written by the worker).
    std::atomic<QThread *> DecodeThread{nullptr};

    void Enqueue(const TCmdBuffer &frame);
    int Count(const QString &call) const { return int(Calls.count(call)); }

    void SetConnected() override;
    void RequestDeviceInfo() override;
    void ShowPortError() override;
    void ClearDeviceInfo() override;
    void SetDisconnected() override;
    void ShowErrorDot() override;
    void AnswerReady() override;
    void BlockProgress(quint32 address, quint32 count) override;
    void BlockFailed() override;
    void BlockDone() override;
    void FramesDropped(const QList<TCmdBuffer> &frames) override;
    void SetRequestContext(const TCmdBuffer &frame) override;
    bool DecodeAnswer(quint8 *answer, int count, QString &resultText) override;

private:
    void Record(const QString &call);
};

// A stuffed request frame ready for the queue.
TCmdBuffer QueuedFrame(quint8 cmd, const QByteArray &data);

} // namespace tl::test
