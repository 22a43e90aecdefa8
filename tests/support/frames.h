#pragma once

#include <QByteArray>

namespace tl::test {

// A whole frame C0 ADDR CMD N DATA CRC, unstuffed.
QByteArray MakeFrame(quint8 cmd, const QByteArray &data, quint8 addr = 0x02);
// The same frame as it goes on the line.
QByteArray StuffFrame(const QByteArray &frame);
// An answer on the line: code, status byte, payload.
QByteArray AnswerOnLine(quint8 code, quint8 status = 0, const QByteArray &payload = {}, quint8 cmd = 0x04);

} // namespace tl::test
