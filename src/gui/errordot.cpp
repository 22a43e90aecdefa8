/*
 * Paints an antialiased red circle in a fixed 8 by 8 widget that lets mouse clicks through to
 * whatever lies beneath it.
 */
#include "errordot.h"

#include <QPainter>

namespace tl {

TErrorDot::TErrorDot(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ErrorDot"));
    setFixedSize(8, 8);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TErrorDot::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::red);
    painter.setBrush(Qt::red);
    painter.drawEllipse(QRectF(0.5, 0.5, 6, 6));
}

} // namespace tl
