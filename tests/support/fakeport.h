#pragma once

#include "link/serialport.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QMutex>

namespace tl::test {

// A scripted serial line. Chunks become readable after their delay (counted from
// when the chunk before became readable, or from when it was queued); replies queued
// with ReplyOnWrite are released by the next write. Everything written is recorded.
// Safe to script from the test thread while a worker reads.
class TFakePort : public SerialPort
{
public:
    TFakePort();

    // Script
    void Deliver(const QByteArray &bytes, int delayMs = 0);
    void ReplyOnWrite(const QByteArray &bytes, int delayMs = 0);
    void FailReads(bool fail, bool deviceGone = false);
    void FailWrites(bool fail);
    void FailOpen(bool fail);
    // Open fails as for a user who may not open the device, owned by `group`.
    void DenyOpen(const QString &group);
    QByteArray Written() const;
    void ClearWritten();
    int PendingBytes() const;
    TPortTimeouts CurrentTimeouts() const;
    int OpenCount() const;
    int PurgeCount() const;

    // SerialPort
    bool Open(const QString &name) override;
    void Close() override;
    bool IsOpen() const override;
    void SetTimeouts(const TPortTimeouts &timeouts) override;
    bool Read(quint8 *buffer, int count, int &got) override;
    bool Write(const quint8 *bytes, int count, int &written) override;
    void Purge() override;
    QString ErrorText() const override;
    bool DeviceGone() const override;
    std::optional<QString> AccessDeniedGroup() const override;

private:
    struct TChunk
    {
        QByteArray Bytes;
        int DelayMs = 0;
    };
    void ReleaseDue(); // with Mutex held

    mutable QMutex Mutex;
    QElapsedTimer Clock;
    QList<TChunk> Scheduled;  // not yet readable, in order
    qint64 LastReleaseMs = 0; // when the previous chunk became readable
    QByteArray Readable;
    QList<TChunk> Replies;
    QByteArray WrittenBytes;
    TPortTimeouts Timeouts = TPortTimeouts::Idle();
    bool Opened = false;
    bool ReadsFail = false;
    bool WritesFail = false;
    bool OpenFails = false;
    std::optional<QString> DeniedGroup;
    bool Gone = false;
    int Opens = 0;
    int Purges = 0;
};

} // namespace tl::test
