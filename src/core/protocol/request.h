#pragma once

#include "protocol/readermap.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace tl {

// One request to the reader in typed values: what it asks for and where. The frame is
// made from it by ComposeRequestFrame; the flow that queued it keeps it to know what
// an answer (or its loss) belongs to.
struct TRequest
{
    quint8 Command = CmdRead;
    quint8 Sub = SubIdentity; // DATA[0]
    quint8 Area = 0;          // SubOpen, SubClose: the memory area
    int Address = 0;          // SubRead, SubWrite
    int Length = 0;           // SubRead: bytes asked for; SubWrite: Bytes.size()
    QByteArray Bytes;         // SubWrite: the bytes written

    // The command byte and the DATA bytes as the raw panel shows them: two upper-case
    // hex digits per byte, the address high byte first. A length over one byte keeps
    // all its digits, so such a frame fails the composer's own test.
    QString CmdText() const;
    QString DataText() const;
};

TRequest IdentityRequest();
TRequest ReadRequest(int address, int length);
TRequest AreaRequest(TReaderSub sub, quint8 area); // SubOpen or SubClose
TRequest WriteRequest(int address, const QByteArray &bytes);
TRequest ApplyRequest();
TRequest FirmwareResetRequest();
// A memory write cut into pieces of at most `piece` bytes (one piece when `piece` is not
// below the length or not positive), in address order.
QList<TRequest> WriteRequests(int address, const QByteArray &bytes, int piece);

} // namespace tl
