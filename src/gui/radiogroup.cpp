/*
 * Keeps one chosen index in step with a set of exclusive radio buttons whose ids are the item
 * positions. User clicks arrive through Take and program changes through SetItemIndex; both store
 * the index before emitting Clicked, so a handler that reads ItemIndex sees the new value.
 */
#include "radiogroup.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

namespace tl {

TRadioGroup::TRadioGroup(const QString &caption, const QStringList &items, int columns, QWidget *parent)
    : QGroupBox(caption, parent), ItemTexts(items), Buttons(new QButtonGroup(this))
{
    columns = qMax(1, columns);
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(6, caption.isEmpty() ? 4 : 6, 6, 4);
    grid->setVerticalSpacing(2);
    // Rounds up: 5 items in 2 columns give (5 + 1) / 2 = 3 rows, so items 0 to 2 fill the first
    // column and 3 and 4 the second.
    const int rows = (int(items.size()) + columns - 1) / columns;
    for (int i = 0; i < items.size(); ++i) {
        auto *button = new QRadioButton(items.at(i), this);
        Buttons->addButton(button, i);
        // Items run down the first column, then down the next.
        grid->addWidget(button, i % rows, i / rows);
    }
    // idClicked comes from user clicks, not from setChecked, which is why SetItemIndex emits
    // Clicked itself.
    connect(Buttons, &QButtonGroup::idClicked, this, &TRadioGroup::Take);
}

void TRadioGroup::SetItemIndex(int index)
{
    // In an empty group this gives -1, no choice.
    if (index >= Count())
        index = Count() - 1;
    if (index < 0)
        index = -1;
    if (index == Index)
        return;
    if (index < 0) {
        // An exclusive group cannot uncheck its last button by itself.
        Buttons->setExclusive(false);
        if (QAbstractButton *checked = Buttons->checkedButton())
            checked->setChecked(false);
        Buttons->setExclusive(true);
    } else {
        Buttons->button(index)->setChecked(true);
    }
    Index = index;
    Q_EMIT Clicked(Index);
}

void TRadioGroup::SetItems(const QStringList &items)
{
    for (int i = 0; i < qMin(Count(), int(items.size())); ++i) {
        ItemTexts[i] = items.at(i);
        Buttons->button(i)->setText(items.at(i));
    }
}

void TRadioGroup::Take(int index)
{
    if (index == Index)
        return;
    Index = index;
    Q_EMIT Clicked(Index);
}

} // namespace tl
