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
    std::optional<QString> AccessDeniedGroup() const override;
    bool Busy() const override { return IsBusy; }

    // The path a port name is opened by: a relative path from the current folder, a
    // symbolic link (/dev/serial/by-id/...) by the device it leads to, so that one device
    // is one port (and one lock) whatever names it; a bare name (ttyACM0, COM7) as it is.
    static QString DevicePath(const QString &name);

private:
    bool CheckFatal();

    std::unique_ptr<QSerialPort> Port;
    TPortTimeouts Timeouts = TPortTimeouts::Idle();
    QString LastError;
    bool Gone = false;
    bool IsBusy = false;
    std::optional<QString> DeniedGroup;
};

// Whether this user may read and write the device at `path`; when not, the name of the
// group that owns it (empty when it has none we can name). Nothing when the device is
// missing or may be opened. Also fills `reason` with the system's words and the device's
// owner and mode, for the log.
std::optional<QString> DeviceAccessDenied(const QString &path, QString *reason = nullptr);

} // namespace tl
