#pragma once

#include <QStyledItemDelegate>

#include <functional>

namespace tl {

// Draws a column of a step grid as colour swatches: the colour is the colour text held
// in another column of the same row. A text that is no colour fills the whole cell blue.
class TSwatchDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    // `inset`: the swatch's distance from the cell's edges. `draws`: whether a row gets a
    // swatch at all (rows without steps stay empty); every row when not given.
    TSwatchDelegate(int textColumn, int inset, QObject *parent = nullptr);
    void SetRowFilter(std::function<bool(int row)> draws) { Draws = std::move(draws); }
    // What an empty colour text is drawn as; none leaves the cell empty.
    void SetEmptyColor(const QColor &color) { EmptyColor = color; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    int TextColumn;
    int Inset;
    std::function<bool(int)> Draws;
    QColor EmptyColor;
};

} // namespace tl
