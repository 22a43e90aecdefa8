/*
 * Turns a packed colour into a button face and a popup menu of choices. The constructor builds the
 * menu once from the palette list. A palette cell and the dialog entry both end in SetColor, which
 * stores the value, repaints and emits the signal; paintEvent then draws the stored value over the
 * normal button.
 */
#include "colorbutton.h"

#include <QColorDialog>
#include <QGridLayout>
#include <QMenu>
#include <QPainter>
#include <QStyleOptionButton>
#include <QToolButton>
#include <QWidgetAction>

using namespace Qt::StringLiterals;

namespace tl {

namespace {

constexpr int PaletteColumns = 8;

QIcon Swatch(TColor color)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(ToQColor(color));
    QPainter painter(&pixmap);
    painter.setPen(Qt::gray);
    // The outline reaches one pixel past the given size, so 15 by 15 runs along the edge of the 16
    // by 16 pixmap.
    painter.drawRect(0, 0, 15, 15);
    return QIcon(pixmap);
}

} // namespace

QColor ToQColor(TColor color)
{
    // 0x0080FF gives red 0xFF, green 0x80 and blue 0x00, an orange.
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

TColor FromQColor(const QColor &color)
{
    return TColor(color.red()) | TColor(color.green()) << 8 | TColor(color.blue()) << 16;
}

const QList<TColor> &TColorButton::PaletteColors()
{
    // The sixteen basic colours, then a few lighter ones; written as 0x00BBGGRR.
    static const QList<TColor> colors = {
        0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0x808080,
        0xC0C0C0, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF,
        0x0080FF, 0x80FF80, 0xFF8080, 0xCC0000, 0x66FF00, 0x0000CC, 0x80C0FF, 0xC0C0FF,
    };
    return colors;
}

TColorButton::TColorButton(QWidget *parent) : QPushButton(parent), Menu(new QMenu(this))
{
    setAccessibleDescription(ColorToRGBText(Value));
    auto *cells = new QWidget(Menu);
    auto *grid = new QGridLayout(cells);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setSpacing(2);
    const QList<TColor> &colors = PaletteColors();
    for (int i = 0; i < colors.size(); ++i) {
        const TColor color = colors[i];
        auto *cell = new QToolButton(cells);
        cell->setAutoRaise(true);
        cell->setIcon(Swatch(color));
        cell->setIconSize(QSize(16, 16));
        cell->setToolTip(ColorToRGBText(color));
        cell->setAccessibleName(ColorToRGBText(color));
        connect(cell, &QToolButton::clicked, this, [this, color] {
            // A click on a widget inside a QWidgetAction does not close the menu by itself.
            Menu->close();
            SetColor(color);
        });
        // Filled row by row: index 10 lands in row 1, column 2.
        grid->addWidget(cell, i / PaletteColumns, i % PaletteColumns);
    }
    auto *cellsAction = new QWidgetAction(Menu);
    cellsAction->setDefaultWidget(cells);
    Menu->addAction(cellsAction);
    Menu->addSeparator();
    Menu->addAction(u"&Other..."_s, this, &TColorButton::ChooseOther);
    setMenu(Menu);
}

void TColorButton::SetColor(TColor color)
{
    // This also ends the loop when a slot of ColorChanged sets the same colour back.
    if (color == Value)
        return;
    // Stored before the signal goes out, so a slot that calls Color() gets the new value.
    Value = color;
    setAccessibleDescription(ColorToRGBText(color));
    update();
    Q_EMIT ColorChanged(color);
}

void TColorButton::ChooseOther()
{
    const QColor chosen = QColorDialog::getColor(ToQColor(Value), window());
    // A cancelled dialog returns an invalid colour, and the button keeps its own.
    if (chosen.isValid())
        SetColor(FromQColor(chosen));
}

QSize TColorButton::sizeHint() const
{
    return QSize(56, QPushButton::sizeHint().height());
}

void TColorButton::paintEvent(QPaintEvent *event)
{
    QPushButton::paintEvent(event);
    // The colour fills the face, left of the menu arrow.
    QStyleOptionButton option;
    initStyleOption(&option);
    const QRect face = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    QRect swatch = face.adjusted(2, 2, -2, -2);
    // With a face from 4 to 51 the swatch runs from 6 to 35. On a very narrow button the left edge
    // plus 8 wins, so some colour still shows.
    swatch.setRight(qMax(swatch.left() + 8, face.right() - 16));
    QPainter painter(this);
    painter.setPen(isEnabled() ? Qt::black : Qt::gray);
    painter.setBrush(ToQColor(Value));
    painter.drawRect(swatch.adjusted(0, 0, -1, -1));
}

} // namespace tl
