/*
 * Builds protocol frames for tests. ReadData and WriteData make the DATA part, MakeFrame puts the
 * header and CRC around it, and StuffFrame gives the form sent on the line.
 */
#include "frames.h"

#include "link/frame.h"
#include "util/hexutil.h"

namespace tl::test {

QByteArray MakeFrame(quint8 cmd, const QByteArray &data, quint8 addr)
{
    QByteArray f;
    f.append(char(0xC0)).append(char(addr)).append(char(cmd)).append(char(data.size())).append(data);
    // Covers every byte so far, the leading C0 included, and is appended high byte first.
    const quint16 crc = Crc16(reinterpret_cast<const quint8 *>(f.constData()), int(f.size()));
    f.append(char(crc >> 8)).append(char(crc & 0xFF));
    return f;
}

QByteArray StuffFrame(const QByteArray &frame)
{
    return HexToBytes(StuffHexStr(BytesToHex(frame)));
}

QByteArray AnswerOnLine(quint8 code, quint8 status, const QByteArray &payload, quint8 cmd)
{
    QByteArray data;
    data.append(char(code)).append(char(status)).append(payload);
    return StuffFrame(MakeFrame(cmd, data));
}

QByteArray ReadData(int address, int length)
{
    QByteArray d;
    // Address 0x1234 becomes 12 34; a length above 255 would keep only its low byte.
    return d.append(char(0x04)).append(char(address >> 8)).append(char(address & 0xFF)).append(char(length));
}

QByteArray WriteData(int address, const QByteArray &bytes)
{
    QByteArray d;
    d.append(char(0x03)).append(char(address >> 8)).append(char(address & 0xFF)).append(char(bytes.size()));
    return d + bytes;
}

} // namespace tl::test
