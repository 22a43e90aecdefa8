#pragma once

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

} // namespace tl
