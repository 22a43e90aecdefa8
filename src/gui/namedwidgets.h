#pragma once

#include <QPushButton>

class QLabel;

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

// Lists tell a screen reader their name (from a label or given on purpose) as the name
// and their entry as the value. Installed before the first list is made (a screen reader
// asks about a control as soon as it is created); NameByLabels installs it too.
void InstallAccessibleNames();

// Shows a value in a label that a caption names: the screen reader has the caption as
// the name and the value as the description (the name alone would hide the value).
void ShowValue(QLabel *label, const QString &text);

} // namespace tl
