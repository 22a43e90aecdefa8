#pragma once

#include <QByteArray>

namespace tl::test {

// A whole frame C0 ADDR CMD N DATA CRC, unstuffed.
QByteArray MakeFrame(quint8 cmd, const QByteArray &data, quint8 addr = 0x02);
// The same frame as it goes on the line.
QByteArray StuffFrame(const QByteArray &frame);
// An answer on the line: code, status byte, payload.
QByteArray AnswerOnLine(quint8 code, quint8 status = 0, const QByteArray &payload = {}, quint8 cmd = 0x04);

// The data of a memory read request: sub-command 04, address (high byte first), length.
QByteArray ReadData(int address, int length);
// The data of a memory write request: sub-command 03, address, length, the bytes.
QByteArray WriteData(int address, const QByteArray &bytes);

} // namespace tl::test
