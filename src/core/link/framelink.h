#pragma once

#include <QtGlobal>

namespace tl {

class SerialPort;

// Byte-level routines of the link. They run on the thread that owns the port.

// Reads and unstuffs up to `count` bytes, waiting at most `timeoutMs` overall (each
// port read waits as the port's time-outs allow). Returns the number stored.
// Throws TLinkError("ReadStaff error: ...") when the port read fails.
int ReadStaff(SerialPort &port, quint8 *buffer, int count, int timeoutMs);

// Reads an answer's four header bytes (start byte, address, command, count), skipping
// whatever comes before the start byte: the start byte never occurs inside a stuffed
// frame, so bytes ahead of it are noise on the line, not part of the answer. Waits at
// most `timeoutMs` overall; returns the number of header bytes stored (4 when whole).
int ReadFrameHeader(SerialPort &port, quint8 *buffer, int timeoutMs);

// Stuffs and writes `count` bytes; with `rawFirst` a leading C0 goes out as it is.
// True when every input byte was sent within `timeoutMs`.
bool WriteStaff(SerialPort &port, const quint8 *bytes, int count, bool rawFirst, int timeoutMs);

// Reads one whole frame (header, then N + 2 bytes) and checks its CRC.
// `capacity` only appears in the log. `length` is what was read.
bool ReadPkt(SerialPort &port, quint8 *buffer, int capacity, int timeoutMs, int &length);

} // namespace tl
