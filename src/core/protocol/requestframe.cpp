/*
 * Makes a request frame in steps: text, CRC, stuffed text, bytes. The first check that fails
 * returns early with Error set and Valid false, and Bytes is filled just before the length check,
 * so a frame that is too long still has them. Typed requests go through the same text path, and
 * BlockWritePieces uses it for each piece of a long block.
 */
#include "protocol/requestframe.h"

#include "lang/strings.h"
#include "link/frame.h"
#include "log/logging.h"
#include "util/hexutil.h"

using namespace Qt::StringLiterals;

namespace tl {

TRequestFrame ComposeRequestFrame(const QString &addr, const QString &cmd, const QString &data)
{
    TRequestFrame frame;
    // A character that is not a hex digit would go out as a zero nibble: refused, with
    // the place it stands.
    for (const QString *part : {&addr, &cmd, &data}) {
        if (QString why = NotHexDigitText(*part); !why.isEmpty()) {
            frame.Text = u"C0"_s + addr + cmd + data;
            frame.Error = Str(TStr::BadCommand) + why;
            return frame;
        }
    }
    // Every byte is two digits: a digit left over would shift the frame it goes in.
    for (auto [part, caption] : {std::pair{&addr, u"ADRR"_s}, std::pair{&cmd, u"CMD"_s}, std::pair{&data, u"DATA"_s}}) {
        if (part->size() % 2 != 0) {
            frame.Text = u"C0"_s + addr + cmd + data;
            frame.Error = Str(TStr::BadCommand) + Str(TStr::OddHexDigits).arg(caption).arg(part->size());
            return frame;
        }
    }
    // Counts data bytes before stuffing: 03001B01FF has 10 digits, so the count is 05.
    const QString lengthText = IntToHex(quint32(data.size() / 2), 2);
    QString text = u"C0"_s + addr + cmd + lengthText + data;
    // The CRC covers the text from C0 to the end of the data and must be added before stuffing.
    text += CrcHexStr(text);
    frame.Text = text;
    if (!CheckCorrect(text)) {
        frame.Error = Str(TStr::BadCommand) + text;
        return frame;
    }
    frame.Stuffed = StuffHexStr(text);
    frame.Bytes = HexToBytes(frame.Stuffed);
    // The limit is on the stuffed bytes, the form that goes on the line.
    if (frame.Bytes.size() > MaxStuffedFrameBytes) {
        frame.TooLong = true;
        frame.Error = u"ERROR. Too long cmd b.len = %1; tcmd =%2"_s.arg(frame.Bytes.size()).arg(frame.Stuffed);
        return frame;
    }
    frame.Valid = true;
    return frame;
}

TRequestFrame ComposeRequestFrame(const QString &addr, const TRequest &request)
{
    return ComposeRequestFrame(addr, request.CmdText(), request.DataText());
}

QList<TBlockPiece> BlockWritePieces(quint32 address, const QByteArray &bytes)
{
    QList<TBlockPiece> pieces;
    // 300 bytes give pieces of 128, 128 and 44 with Done at 0, 128 and 256. An empty block gives
    // no pieces, unlike WriteRequests.
    for (qsizetype done = 0; done < bytes.size(); done += BlockPieceBytes) {
        const QByteArray data = bytes.mid(done, BlockPieceBytes);
        TBlockPiece piece;
        piece.Address = address + quint32(done);
        piece.Done = quint32(done);
        piece.Length = quint32(data.size());
        // The request alone gets the cut address: 0x1FF80 goes out as FF80, while piece.Address
        // keeps the full value.
        piece.Frame = ComposeRequestFrame(u"02"_s, WriteRequest(int(quint16(piece.Address)), data)).Bytes;
        pieces << piece;
    }
    return pieces;
}

} // namespace tl
