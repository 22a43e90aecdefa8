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

} // namespace tl
