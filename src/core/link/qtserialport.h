#pragma once

#include "link/serialport.h"

class QSerialPort;

namespace tl {

// The real serial line. Blocking waits only, so it works on a thread without an
// event loop; create and use it on one QThread.
class TQtSerialPort : public SerialPort
{
public:
    TQtSerialPort();
    ~TQtSerialPort() override;

    bool Open(const QString &name) override;
    void Close() override;
    bool IsOpen() const override;
    void SetTimeouts(const TPortTimeouts &timeouts) override;
    bool Read(quint8 *buffer, int count, int &got) override;
    bool Write(const quint8 *bytes, int count, int &written) override;
    void Purge() override;
    QString ErrorText() const override;
    bool DeviceGone() const override;

private:
    bool CheckFatal();

    std::unique_ptr<QSerialPort> Port;
    TPortTimeouts Timeouts = TPortTimeouts::Idle();
    QString LastError;
    bool Gone = false;
};

} // namespace tl
