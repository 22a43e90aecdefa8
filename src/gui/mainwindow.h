#pragma once

#include <QMainWindow>

namespace tl {

// The configurator's main window.
class TMainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit TMainWindow(const QStringList &arguments, QWidget *parent = nullptr);
};

} // namespace tl
