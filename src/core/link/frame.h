#pragma once

#include <QString>
#include <QtGlobal>

namespace tl {

// Frame on the wire: C0 ADDR CMD N DATA[N] CRC(hi, lo), every byte after the first
// stuffed (C0 -> DB DC, DB -> DB DD). The CRC is CRC-16/MODBUS over the unstuffed
// bytes from C0 to the end of DATA, sent high byte first.
constexpr quint8 FEND = 0xC0;
constexpr quint8 FESC = 0xDB;
constexpr quint8 TFEND = 0xDC;
constexpr quint8 TFESC = 0xDD;
constexpr int MaxFrameBytes = 4 + 255 + 2; // unstuffed
constexpr int MaxStuffedFrameBytes = 512;  // what the worker accepts from the queue

// Continues a CRC over `count` bytes; count <= 0 returns `start`.
quint16 Crc16Update(quint16 start, const quint8 *bytes, int count);
quint16 Crc16(const quint8 *bytes, int count);
// CRC of the bytes a hex text denotes, as four upper-case digits; empty when the text
// denotes no byte.
QString CrcHexStr(const QString &text);
// The stuffed frame as hex text, always starting "C0"; empty on failure.
QString StuffHexStr(const QString &text);
// True when the text starts with C0 or DB and its length is 2 * N + 12 (N from
// characters 7 and 8). Logs the refused text at level 2.
bool CheckCorrect(const QString &text);

} // namespace tl
