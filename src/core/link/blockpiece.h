#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <functional>

namespace tl {

// One piece of a block write: its request frame, stuffed, as it goes on the line, and
// the progress reported just before it goes (the address of its first byte and the
// bytes of the block written before it; Length is its own data bytes).
struct TBlockPiece
{
    QByteArray Frame;
    quint32 Address = 0;
    quint32 Done = 0;
    quint32 Length = 0;
};

// What the owner makes of a piece's answer: taken, or not, with the reader's refusal
// code when it refused (0 when it did not say).
struct TBlockVerdict
{
    bool Taken = false;
    quint8 Refusal = 0;
};

// Judges one answer to a piece: a whole frame (C0 ADDR CMD N ... CRC, count bytes,
// unstuffed) whose CRC is good.
using TBlockJudge = std::function<TBlockVerdict(const quint8 *answer, int count)>;

} // namespace tl
