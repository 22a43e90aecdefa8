#pragma once

#include "indication/rgbhsv.h"

#include <QPushButton>

class QMenu;

namespace tl {

// A button that shows a colour. Clicking it opens a palette of common colours and an
// "&Other..." entry with the full colour dialog. ColorChanged fires only when the colour
// really becomes another one, whether the user or the program set it.
class TColorButton : public QPushButton
{
    Q_OBJECT
public:
    explicit TColorButton(QWidget *parent = nullptr);

    TColor Color() const { return Value; }
    void SetColor(TColor color);

    // The colours offered in the palette, in its order.
    static const QList<TColor> &PaletteColors();
    // The palette as it pops up (for tests and screen readers).
    QMenu *Palette() const { return Menu; }
    QSize sizeHint() const override;

Q_SIGNALS:
    void ColorChanged(tl::TColor color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void ChooseOther();

    TColor Value = 0;
    QMenu *Menu = nullptr;
};

// The colour value as Qt's colour and back (red in the low byte of a TColor).
QColor ToQColor(TColor color);
TColor FromQColor(const QColor &color);

} // namespace tl
