#include "memo.h"

#include <QPlainTextEdit>
#include <QScrollBar>

namespace tl {

void AppendLine(QPlainTextEdit *memo, const QString &line)
{
    memo->appendPlainText(line);
    // Whatever the user had scrolled to, the newest line is the one to see.
    memo->verticalScrollBar()->setValue(memo->verticalScrollBar()->maximum());
}

} // namespace tl
