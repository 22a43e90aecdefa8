#pragma once

#include <QString>

class QPlainTextEdit;

namespace tl {

// Appends a line to a read-only memo and keeps its newest line in sight.
void AppendLine(QPlainTextEdit *memo, const QString &line);

} // namespace tl
