#pragma once

#include "lang/strings.h"

#include <QString>

namespace tl::test {

// Tests compare a program's texts with the texts its string table gives, so that a
// language file (or a reworded entry) changes no test; tests/core/lang/tst_exacttexts.cpp
// alone pins the exact wording.

// Line n (from 0) of an entry written over several lines ("\r\n" between them).
QString StrLine(TStr id, int n);
// A text up to its first place holder ("%1"): how its lines begin.
QString TextHead(const QString &text);
// Piece n (from 0) of an entry's text cut at its place holders ("%1"): piece 0 is how
// the text begins, piece 1 what stands between the first place holder and the next.
QString StrPiece(TStr id, int n);
inline QString StrHead(TStr id)
{
    return StrPiece(id, 0);
}

} // namespace tl::test
