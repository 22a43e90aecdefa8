#pragma once

#include <QPushButton>

namespace tl {

// A push button with the name the window's texts and tests find it by.
inline QPushButton *NamedButton(const QString &objectName, const QString &caption, QWidget *parent)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(objectName);
    return button;
}

// Gives every control that a label of `root` stands for (the label's buddy) the label's
// text as its accessible name: a screen reader then names the field, not the group it
// sits in, and a value shown in a label is named by its caption, not by the value. Run
// again when a language file has changed the labels.
void NameByLabels(QWidget &root);

} // namespace tl
