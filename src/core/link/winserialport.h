#pragma once

#include "link/serialport.h"

namespace tl {

// The serial line on Windows, straight on the system's communications API: the port is
// opened exclusively (another program holding it makes it busy), and the time-out sets
// are the driver's own COMMTIMEOUTS, so a read returns as the link expects it to.
class TWinSerialPort : public SerialPort
{
public:
    TWinSerialPort();
    ~TWinSerialPort() override;

    bool Open(const QString &name) override;
    void Close() override;
    bool IsOpen() const override;
    void SetTimeouts(const TPortTimeouts &timeouts) override;
    bool Read(quint8 *buffer, int count, int &got) override;
    bool Write(const quint8 *bytes, int count, int &written) override;
    void Purge() override;
    QString ErrorText() const override { return LastError; }
    bool DeviceGone() const override { return Gone; }
    bool Busy() const override { return IsBusy; }

    // The device path a port name is opened by: COM7 and COM12 alike as \\.\COMn; a name
    // that is a device path already stays as it is.
    static QString DevicePath(const QString &name);

private:
    void Fail(quint32 code);
    template <typename Call> bool Transfer(int count, int &done, Call call);

    void *Handle; // the system's handle, INVALID_HANDLE_VALUE while closed
    TPortTimeouts Timeouts = TPortTimeouts::Idle();
    QString LastError;
    bool Gone = false;
    bool IsBusy = false;
};

// The system's own words for an error code (GetLastError), with the code after them.
QString SystemErrorText(quint32 code);

} // namespace tl
