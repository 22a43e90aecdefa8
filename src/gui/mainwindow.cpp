#include "mainwindow.h"

#include "lang/strings.h"

#include <QLabel>

using namespace Qt::StringLiterals;

namespace tl {

TMainWindow::TMainWindow(const QStringList &arguments, QWidget *parent) : QMainWindow(parent)
{
    Q_UNUSED(arguments);
    setWindowTitle(Str(TStr::AppCaption));
    auto *label = new QLabel(Str(TStr::AppCaption) + u"\n\nThe pages are being built; tlctl already works with a reader or emu:TL-5410."_s, this);
    label->setAlignment(Qt::AlignCenter);
    label->setMargin(24);
    setCentralWidget(label);
    resize(640, 360);
}

} // namespace tl
