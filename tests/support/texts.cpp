#include "texts.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace tl::test {

namespace {

const QRegularExpression &PlaceHolder()
{
    static const QRegularExpression holder(u"%[1-9]"_s);
    return holder;
}

// A piece that is not there never passes for an empty text, which every text contains.
QString Piece(const QStringList &pieces, int n, const QString &text)
{
    const QString piece = pieces.value(n);
    return piece.isEmpty() ? u"<no piece %1 in \"%2\">"_s.arg(n).arg(text) : piece;
}

} // namespace

QString StrLine(TStr id, int n)
{
    const QString text = Str(id);
    return Piece(text.split(u"\r\n"_s), n, text);
}

QString TextHead(const QString &text)
{
    return Piece(text.split(PlaceHolder()), 0, text);
}

QString StrPiece(TStr id, int n)
{
    const QString text = Str(id);
    return Piece(text.split(PlaceHolder()), n, text);
}

} // namespace tl::test
