#include "namedwidgets.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace tl {

namespace {

constexpr char NamedByLabel[] = "tlNamedByLabel";

// A list the user picks or types an entry in, named by its caption: the entry shown is
// its value, not its name (by default a screen reader on Linux is given the entry as
// the name, and the list changes its name with every pick).
class TNamedComboAccessible : public QAccessibleWidget
{
public:
    explicit TNamedComboAccessible(QComboBox *combo) : QAccessibleWidget(combo, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override
    {
        const QComboBox *combo = Combo();
        if (t == QAccessible::Value)
            return combo->currentText();
        if (t == QAccessible::Name && !combo->accessibleName().isEmpty())
            return combo->accessibleName();
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override
    {
        QStringList names{showMenuAction(), pressAction()};
        for (const QString &name : QAccessibleWidget::actionNames())
            if (!names.contains(name))
                names << name;
        return names;
    }
    void doAction(const QString &action) override
    {
        if (action == showMenuAction() || action == pressAction())
            Combo()->showPopup();
        else
            QAccessibleWidget::doAction(action);
    }

private:
    QComboBox *Combo() const { return static_cast<QComboBox *>(widget()); }
};

// A group named by its own title: by default a group inside another group takes the
// outer one's title, so nested groups and choices all share one name.
class TTitledGroupAccessible : public QAccessibleWidget
{
public:
    explicit TTitledGroupAccessible(QGroupBox *group) : QAccessibleWidget(group, QAccessible::Grouping) {}

    QString text(QAccessible::Text t) const override
    {
        const auto *group = static_cast<const QGroupBox *>(widget());
        if (t == QAccessible::Name && group->accessibleName().isEmpty() && !group->title().trimmed().isEmpty()) {
            QString title = group->title().trimmed();
            return title.remove(u'&');
        }
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface *NamedControlsFactory(const QString &, QObject *object)
{
    if (auto *combo = qobject_cast<QComboBox *>(object))
        return new TNamedComboAccessible(combo);
    // A group with a check box in its title keeps the toolkit's own (it has a state).
    if (auto *group = qobject_cast<QGroupBox *>(object); group && !group->isCheckable())
        return new TTitledGroupAccessible(group);
    return nullptr;
}

} // namespace

void InstallAccessibleNames()
{
    static const bool installed = [] {
        QAccessible::installFactory(NamedControlsFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

void NameByLabels(QWidget &root)
{
    InstallAccessibleNames();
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

void ShowValue(QLabel *label, const QString &text)
{
    label->setText(text);
    label->setAccessibleDescription(text);
}

} // namespace tl
