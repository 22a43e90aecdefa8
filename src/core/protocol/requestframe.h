#pragma once

#include "link/blockpiece.h"
#include "protocol/request.h"

#include <QByteArray>
#include <QString>

namespace tl {

// A request frame built from the raw command texts (address, command, data hex).
struct TRequestFrame
{
    QString Text;         // "C0" + addr + cmd + count + data + CRC, before stuffing
    QString Stuffed;      // the frame as it goes on the line, hex text
    QByteArray Bytes;     // Stuffed as bytes
    bool Valid = false;   // passed the validity test and fits a queue buffer
    bool TooLong = false; // valid, but the stuffed frame is over 512 bytes
    QString Error;        // "Некорректная команда: " + Text when the test failed
};

// The composer's text work: count byte from the data length (length div 2, two or more
// hex digits), CRC, validity test, stuffing. The texts are used exactly as typed.
TRequestFrame ComposeRequestFrame(const QString &addr, const QString &cmd, const QString &data);
// The frame of a typed request, sent to the reader at `addr` (the raw panel's address text).
TRequestFrame ComposeRequestFrame(const QString &addr, const TRequest &request);

// The reader's memory takes a long block in write requests of at most this many bytes.
constexpr int BlockPieceBytes = 128;
// A long block written into reader memory at `address`, as the link's block pump sends
// it: write requests of BlockPieceBytes to the reader at 02, each piece's address taken
// to the 16 bits the request holds, with the progress figures of each piece.
QList<TBlockPiece> BlockWritePieces(quint32 address, const QByteArray &bytes);

} // namespace tl
