/*
 * Paints a line edit that elides its text in the middle until the user starts working in it. One
 * flag, Editing, decides this: key, mouse and input method events set it, and gaining or losing
 * focus clears it. Painting compares ShownText with the real text and leaves the drawing to
 * QLineEdit when they agree.
 */
#include "portfield.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

namespace tl {

namespace {

// The blank QLineEdit keeps on each side of its text.
constexpr int TextMargin = 2;

} // namespace

TPortField::TPortField(QWidget *parent) : QLineEdit(parent)
{
}

QRect TPortField::TextRect() const
{
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &panel, this);
    return contents.marginsRemoved(textMargins()).adjusted(TextMargin, 0, -TextMargin, 0);
}

QString TPortField::ShownText() const
{
    // With a masking echo mode the whole text is returned, which sends paintEvent to QLineEdit and
    // its masking.
    if (Editing || echoMode() != Normal)
        return text();
    return fontMetrics().elidedText(text(), Qt::ElideMiddle, TextRect().width());
}

void TPortField::paintEvent(QPaintEvent *event)
{
    const QString shown = ShownText();
    if (shown == text()) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, this);
    painter.setPen(palette().color(QPalette::Text));
    // Resolves the layout direction: AlignLeft becomes AlignRight in a right-to-left layout.
    const Qt::Alignment horizontal = QStyle::visualAlignment(layoutDirection(), alignment()) & Qt::AlignHorizontal_Mask;
    painter.drawText(TextRect(), int(horizontal | Qt::AlignVCenter), shown);
}

void TPortField::StartEditing()
{
    if (!Editing) {
        Editing = true;
        update();
    }
}

void TPortField::focusInEvent(QFocusEvent *event)
{
    // A click gives focus before its press arrives, so mousePressEvent sets the flag again after
    // this.
    Editing = false;
    QLineEdit::focusInEvent(event);
    update();
}

void TPortField::focusOutEvent(QFocusEvent *event)
{
    Editing = false;
    QLineEdit::focusOutEvent(event);
    update();
}

void TPortField::keyPressEvent(QKeyEvent *event)
{
    StartEditing();
    QLineEdit::keyPressEvent(event);
}

void TPortField::mousePressEvent(QMouseEvent *event)
{
    StartEditing();
    QLineEdit::mousePressEvent(event);
}

void TPortField::inputMethodEvent(QInputMethodEvent *event)
{
    StartEditing();
    QLineEdit::inputMethodEvent(event);
}

} // namespace tl
