#pragma once

#include <QByteArray>
#include <QString>

namespace tl {

// The 64 KiB a freshly made reader of this model holds: erased (0xFF) except for the
// model's default option block (an unknown model holds the option table's own
// defaults), the built-in light scenarios and empty sound scenarios.
QByteArray InitialReaderMemory(const QString &model);

} // namespace tl
