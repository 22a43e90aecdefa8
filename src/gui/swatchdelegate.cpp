/*
 * Paints a colour swatch over a table cell, reading the colour as text from another column of the
 * same row; a row filter and a colour for empty text can be set beforehand.
 */
#include "swatchdelegate.h"

#include "colorbutton.h"
#include "indication/rgbhsv.h"

#include <QPainter>

namespace tl {

TSwatchDelegate::TSwatchDelegate(int textColumn, int inset, QObject *parent)
    : QStyledItemDelegate(parent), TextColumn(textColumn), Inset(inset)
{
}

void TSwatchDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The cell's own background first, so a selected row stays marked across the swatch.
    QStyledItemDelegate::paint(painter, option, index);
    if (Draws && !Draws(index.row()))
        return;
    const QString text = index.siblingAtColumn(TextColumn).data().toString();
    QColor color;
    QRect rect = option.rect.adjusted(Inset, Inset, -Inset, -Inset);
    if (text.isEmpty() && EmptyColor.isValid()) {
        color = EmptyColor;
    } else {
        try {
            // Text that is no colour makes the conversion throw; the handler then drops the inset,
            // so the cell is filled to its edges.
            color = ToQColor(ColorTextToColor(text));
        } catch (const TConvertError &) {
            color = Qt::blue;
            rect = option.rect;
        }
    }
    painter->save();
    painter->fillRect(rect, color);
    painter->restore();
}

} // namespace tl
