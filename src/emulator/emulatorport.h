#pragma once

#include "link/serialport.h"
#include "readeremulator.h"

#include <memory>

namespace tl {

// A serial port whose other end is an emulated reader in this process. Opened by a
// port name `emu:<model>[?option=value&...]`, it finds the reader made for that name
// (made on first use and kept for the run, so the reader keeps its memory while the
// configurator closes and reopens the port); made with a reader, it uses that one.
// Pacing, time-outs and purges behave as on a real line.
class TEmulatorPort : public SerialPort
{
public:
    TEmulatorPort() = default;
    explicit TEmulatorPort(std::shared_ptr<TReaderEmulator> reader);
    ~TEmulatorPort() override;

    bool Open(const QString &name) override;
    void Close() override;
    bool IsOpen() const override;
    void SetTimeouts(const TPortTimeouts &timeouts) override;
    bool Read(quint8 *buffer, int count, int &got) override;
    bool Write(const quint8 *bytes, int count, int &written) override;
    void Purge() override;
    QString ErrorText() const override;
    bool DeviceGone() const override;

    // The reader behind the port once it has been opened (or given).
    std::shared_ptr<TReaderEmulator> Reader() const { return Emu; }

private:
    std::shared_ptr<TReaderEmulator> Fixed;
    std::shared_ptr<TReaderEmulator> Emu;
    TPortTimeouts Timeouts = TPortTimeouts::Idle();
    bool Opened = false;
    QString LastError;
};

// Makes `emu:` port names open emulated readers wherever the program takes a port
// name. Programs and tests call it once at start.
void InstallEmulatorPorts();

// The reader behind an `emu:` name, made from the name's options on first use.
// Null with `error` set when the name's options are wrong.
std::shared_ptr<TReaderEmulator> EmulatorFor(const QString &portName, QString &error);
// Puts a reader made in code behind a name (tests: a reader with faults set).
void RegisterEmulator(const QString &portName, std::shared_ptr<TReaderEmulator> reader);
// Forgets every reader made or registered so far.
void ForgetEmulators();

} // namespace tl
