#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

namespace tl {

// Picks answers by their running number (1 = the first answer the reader gives):
// the Nth one, every Nth one, or both.
struct TFaultSelector
{
    int Nth = 0;   // 0: none
    int Every = 0; // 0: none
    bool Hits(int answerNo) const { return (Nth > 0 && answerNo == Nth) || (Every > 0 && answerNo % Every == 0); }
    bool Any() const { return Nth > 0 || Every > 0; }
};

// Ways the emulated reader misbehaves on purpose, to exercise the link.
struct TEmulatorFaults
{
    TFaultSelector Drop;    // the answer is never sent (what the request does still happens)
    TFaultSelector Corrupt; // the answer goes out with a wrong CRC
    TFaultSelector Stray;   // StrayBytes go out just before the answer
    QByteArray StrayBytes = QByteArray::fromHex("55AA00");
    int SplitBytes = 0;         // answers go out in pieces of this many line bytes ...
    int SplitGapMs = 0;         // ... with this pause between pieces
    QMap<int, int> ErrorCodes;  // sub-command -> answer code given instead of serving it
    QMap<int, int> ErrorStatus; // sub-command -> status byte with that code (01 when not given)
    int StopAfter = 0;          // answer only the first N requests; 0: no limit
    int LatencyMs = 0;          // pause between a request's last byte and its answer
    bool NoComeback = false;    // after an apply restart the reader never answers again
};

// Everything that makes one emulated reader.
struct TEmulatorOptions
{
    // A model name (TL-5410, TL-5420, TL-5310, TL-5320), one of the raw identity types
    // (MIFARE, HID_EM) or any other type text.
    QString Model = QStringLiteral("TL-5410");
    // Identity fields; empty ones are made from the model.
    QString FirmwareId;
    QString FirmwareVersion;
    QString DeviceId;
    bool NoDeviceId = false; // the identity's device identifier is all zero bytes
    bool Pacing = true;      // every byte takes its 115200 baud 8N1 time on the wire
    int RestartMs = 500;     // how long the reader is away after applying settings
    // The port stays while the reader restarts or sits in its firmware disk (a
    // pseudo-terminal, some USB adapters): it opens, and nothing answers on it.
    bool PortStays = false;
    TEmulatorFaults Faults;
    // Receives one line per frame in and out and per change of state, when set.
    std::function<void(const QString &line)> Trace;
};

// The text of the identity type field for a model: TL-5410 answers "MIFARE",
// TL-5310 "HID_EM", every other model its own name.
QString IdentityTypeFor(const QString &model);

// Sets one option by its switch name without the leading "--" (drop, corrupt-every,
// no-pacing, ...). Flags take an empty value. False with `error` set when the name is
// unknown or the value does not fit. Trace files are not handled here.
bool ApplyEmulatorOption(TEmulatorOptions &options, const QString &name, const QString &value, QString &error);
// Names of the options that take a value, and of the flags.
QStringList EmulatorValueOptions();
QStringList EmulatorFlagOptions();
// One line per option, for a program's --help.
QString EmulatorOptionsHelp();

// Options from an in-process port name: "emu:MODEL" optionally followed by
// "?name=value&flag&..." with the same names as the switches of tlemu.
bool ParseEmulatorPortName(const QString &portName, TEmulatorOptions &options, QString &error);

} // namespace tl
