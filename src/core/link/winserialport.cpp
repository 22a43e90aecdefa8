#include "link/winserialport.h"

#include "log/logging.h"

#include <windows.h>

using namespace Qt::StringLiterals;

namespace tl {

namespace {

// What a read or a write fails with once the adapter has been unplugged or its driver
// has let go of it: the port will not come back under this handle.
bool MeansDeviceGone(DWORD code)
{
    switch (code) {
    case ERROR_ACCESS_DENIED:
    case ERROR_BAD_COMMAND:
    case ERROR_GEN_FAILURE:
    case ERROR_DEVICE_NOT_CONNECTED:
    case ERROR_DEVICE_REMOVED:
    case ERROR_FILE_NOT_FOUND:
    case ERROR_INVALID_HANDLE:
    case ERROR_NOT_READY:
        return true;
    default:
        return false;
    }
}

} // namespace

QString SystemErrorText(quint32 code)
{
    wchar_t *text = nullptr;
    const DWORD n =
        ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                         nullptr, code, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    QString words = n > 0 ? QString::fromWCharArray(text, int(n)).trimmed() : QString();
    if (text)
        ::LocalFree(text);
    if (words.isEmpty())
        words = u"system error"_s;
    return u"%1 (%2)"_s.arg(words).arg(code);
}

TWinSerialPort::TWinSerialPort() : Handle(INVALID_HANDLE_VALUE)
{
}

TWinSerialPort::~TWinSerialPort()
{
    Close();
}

QString TWinSerialPort::DevicePath(const QString &name)
{
    // Only COM1 to COM9 may go without the device prefix; with it every port opens.
    if (name.startsWith(u"\\\\.\\"_s) || name.startsWith(u"\\\\?\\"_s))
        return name;
    return u"\\\\.\\"_s + name;
}

void TWinSerialPort::Fail(quint32 code)
{
    LastError = SystemErrorText(code);
    if (MeansDeviceGone(DWORD(code)))
        Gone = true;
}

bool TWinSerialPort::Open(const QString &name)
{
    Close();
    Gone = false;
    IsBusy = false;
    LastError.clear();
    const std::wstring path = DevicePath(name).toStdWString();
    // No sharing: while we hold the port no other program opens it, and one that holds it
    // keeps us out.
    HANDLE h = ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD code = ::GetLastError();
        LastError = SystemErrorText(code);
        // A COM port that another program has open answers "access denied".
        IsBusy = code == ERROR_ACCESS_DENIED || code == ERROR_SHARING_VIOLATION;
        if (IsBusy)
            LastError = u"the port is busy: another program has it open (%1)"_s.arg(LastError);
        return false;
    }
    Handle = h;
    // Only the line format is changed; flow control stays as the driver has it.
    DCB dcb = {};
    dcb.DCBlength = sizeof dcb;
    if (::GetCommState(h, &dcb)) {
        dcb.BaudRate = CBR_115200;
        dcb.ByteSize = 8;
        dcb.Parity = NOPARITY;
        dcb.StopBits = ONESTOPBIT;
        dcb.fBinary = TRUE;
        if (!::SetCommState(h, &dcb))
            Log(6, u"SetCommState %1: %2"_s.arg(name, SystemErrorText(::GetLastError())));
    } else {
        Log(6, u"GetCommState %1: %2"_s.arg(name, SystemErrorText(::GetLastError())));
    }
    SetTimeouts(Timeouts);
    return true;
}

void TWinSerialPort::Close()
{
    if (Handle == INVALID_HANDLE_VALUE)
        return;
    ::PurgeComm(Handle, PURGE_RXABORT | PURGE_RXCLEAR | PURGE_TXABORT | PURGE_TXCLEAR);
    ::CloseHandle(Handle);
    Handle = INVALID_HANDLE_VALUE;
}

bool TWinSerialPort::IsOpen() const
{
    return Handle != INVALID_HANDLE_VALUE;
}

void TWinSerialPort::SetTimeouts(const TPortTimeouts &timeouts)
{
    Timeouts = timeouts;
    if (!IsOpen())
        return;
    COMMTIMEOUTS t = {};
    t.ReadIntervalTimeout = timeouts.ReadInterval;
    t.ReadTotalTimeoutMultiplier = timeouts.ReadTotalMultiplier;
    t.ReadTotalTimeoutConstant = timeouts.ReadTotalConstant;
    t.WriteTotalTimeoutMultiplier = timeouts.WriteTotalMultiplier;
    t.WriteTotalTimeoutConstant = timeouts.WriteTotalConstant;
    if (!::SetCommTimeouts(Handle, &t))
        Log(6, u"SetCommTimeouts: "_s + SystemErrorText(::GetLastError()));
}

// One synchronous ReadFile or WriteFile of `count` bytes; `done` is what it moved before
// it returned, a time-out included (a short count is the caller's to word).
template <typename Call> bool TWinSerialPort::Transfer(int count, int &done, Call call)
{
    done = 0;
    if (!IsOpen()) {
        LastError = u"The port is not open"_s;
        return false;
    }
    if (count <= 0)
        return true;
    DWORD n = 0;
    const bool ok = call(DWORD(count), &n);
    done = int(n);
    if (!ok)
        Fail(::GetLastError());
    return ok;
}

bool TWinSerialPort::Read(quint8 *buffer, int count, int &got)
{
    return Transfer(count, got,
                    [&](DWORD n, DWORD *moved) { return ::ReadFile(Handle, buffer, n, moved, nullptr) != 0; });
}

bool TWinSerialPort::Write(const quint8 *bytes, int count, int &written)
{
    return Transfer(count, written,
                    [&](DWORD n, DWORD *moved) { return ::WriteFile(Handle, bytes, n, moved, nullptr) != 0; });
}

void TWinSerialPort::Purge()
{
    if (IsOpen())
        ::PurgeComm(Handle, PURGE_RXCLEAR | PURGE_TXCLEAR);
}

} // namespace tl
