/*
 * Builds typed requests and writes their command and DATA bytes as hex text. The factory functions
 * take the command and sub-command through Request and fill in the fields that sub-command needs;
 * DataText later picks the fields by Sub. A new sub-command with parameters needs both a factory
 * and a case there.
 */
#include "protocol/request.h"

#include "util/hexutil.h"

using namespace Qt::StringLiterals;

namespace tl {

namespace {

TRequest Request(quint8 command, quint8 sub)
{
    TRequest r;
    r.Command = command;
    r.Sub = sub;
    return r;
}

} // namespace

QString TRequest::CmdText() const
{
    return IntToHex(Command, 2);
}

QString TRequest::DataText() const
{
    QString text = IntToHex(Sub, 2);
    switch (Sub) {
    case SubOpen:
    case SubClose:
        text += IntToHex(Area, 2);
        break;
    case SubRead:
        text += IntToHex(quint32(Address), 4) + IntToHex(quint32(Length), 2);
        break;
    case SubWrite:
        // Length goes out as stored, so it must match Bytes. One byte FF written at address 27
        // gives 03 001B 01 FF, without the spaces.
        text += IntToHex(quint32(Address), 4) + IntToHex(quint32(Length), 2) + BytesToHex(Bytes);
        break;
    default:
        break;
    }
    return text;
}

TRequest IdentityRequest()
{
    return Request(CmdRead, SubIdentity);
}

TRequest ReadRequest(int address, int length)
{
    TRequest r = Request(CmdRead, SubRead);
    r.Address = address;
    r.Length = length;
    return r;
}

TRequest AreaRequest(TReaderSub sub, quint8 area)
{
    TRequest r = Request(CmdWrite, quint8(sub));
    r.Area = area;
    return r;
}

TRequest WriteRequest(int address, const QByteArray &bytes)
{
    TRequest r = Request(CmdWrite, SubWrite);
    r.Address = address;
    r.Length = int(bytes.size());
    r.Bytes = bytes;
    return r;
}

TRequest ApplyRequest()
{
    return Request(CmdWrite, SubApply);
}

TRequest FirmwareResetRequest()
{
    return Request(CmdWrite, SubReset);
}

QList<TRequest> WriteRequests(int address, const QByteArray &bytes, int piece)
{
    const int length = int(bytes.size());
    QList<TRequest> pieces;
    // A piece size of 0 or less would keep the loop below from ending. An empty block also comes
    // here and gives one request without bytes.
    if (piece <= 0 || piece >= length) {
        pieces << WriteRequest(address, bytes);
        return pieces;
    }
    // 40 bytes at 27 in pieces of 16 become 16 at 27, 16 at 43 and 8 at 59; mid() cuts the last
    // one short.
    for (int offset = 0; offset < length; offset += piece)
        pieces << WriteRequest(address + offset, bytes.mid(offset, piece));
    return pieces;
}

} // namespace tl
