/*
 * Tags widgets with a dynamic property and installs, once, an accessibility factory that reports
 * tagged widgets as graphics.
 */
#include "graphicaccess.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace tl {

namespace {

constexpr char GraphicProperty[] = "tlGraphic";

QAccessibleInterface *GraphicFactory(const QString &, QObject *object)
{
    auto *widget = qobject_cast<QWidget *>(object);
    if (widget && widget->property(GraphicProperty).toBool())
        return new QAccessibleWidget(widget, QAccessible::Graphic);
    // Null lets Qt try its other factories, so untagged widgets keep their usual interface.
    return nullptr;
}

} // namespace

void MarkAsGraphic(QWidget *widget)
{
    static const bool installed = [] {
        QAccessible::installFactory(GraphicFactory);
        return true;
    }();
    Q_UNUSED(installed);
    widget->setProperty(GraphicProperty, true);
}

} // namespace tl
