#pragma once

#include <QtGlobal>

namespace tl {

// The reader's side of the conversation: its memory map and the codes of its requests
// and answers. The configurator, tlctl and the emulator all take them from here, so the
// two ends cannot drift apart.

// The address the configurator gives its requests (the raw panel may type another).
constexpr quint8 ReaderAddress = 0x02;

// Commands (CMD byte): 0x04 for requests that read, 0x05 for those that write or control.
enum TReaderCmd : quint8 { CmdRead = 0x04, CmdWrite = 0x05 };

// Sub-commands (DATA[0] of a request). The answer's code (its DATA[0]) is the
// sub-command it answers, with AnswerErrorBit set when the reader refused it.
enum TReaderSub : quint8 {
    SubOpen = 0x01,     // open a memory area for writing: SubOpen, area
    SubClose = 0x02,    // close it again: SubClose, area
    SubWrite = 0x03,    // memory write: SubWrite, address (2 bytes, high first), length, bytes
    SubRead = 0x04,     // memory read: SubRead, address (2 bytes, high first), length
    SubReset = 0x05,    // firmware reset: the reader turns into a USB disk
    SubIdentity = 0x06, // device identity
    SubApply = 0x07,    // apply the settings: the reader restarts
};
constexpr quint8 AnswerErrorBit = 0x80;
// The status byte (DATA[1]) the emulated reader puts into a refusal; the configurator
// does not look at it.
constexpr quint8 AnswerStatusFailed = 0x01;

// Memory areas that writes open and close; reads need no area.
enum TReaderArea : quint8 { AreaOptions = 0x01, AreaSound = 0x02, AreaLight = 0x03 };

// Where the configurator's data live in reader memory. Scenarios are numbered from 1.
constexpr int OptionBlockAddress = 27;
constexpr int OptionBlockBytes = 16;
constexpr int SoundScenBytes = 48;
constexpr int LightScenBytes = 124;
constexpr int SoundScenAddress(int n)
{
    return SoundScenBytes * n - 1;
}
constexpr int LightScenAddress(int n)
{
    return LightScenBytes * n + 887;
}

} // namespace tl
