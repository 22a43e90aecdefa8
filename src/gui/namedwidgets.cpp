#include "namedwidgets.h"

#include <QLabel>

using namespace Qt::StringLiterals;

namespace tl {

namespace {

constexpr char NamedByLabel[] = "tlNamedByLabel";

} // namespace

void NameByLabels(QWidget &root)
{
    for (const QLabel *label : root.findChildren<QLabel *>()) {
        QWidget *buddy = label->buddy();
        // A name the control was given on purpose stays; one this gave follows the label.
        if (!buddy || (!buddy->accessibleName().isEmpty() && !buddy->property(NamedByLabel).toBool()))
            continue;
        QString name = label->text().trimmed();
        name.remove(u'&');
        if (name.endsWith(u':'))
            name.chop(1);
        buddy->setAccessibleName(name);
        buddy->setProperty(NamedByLabel, true);
    }
}

} // namespace tl
