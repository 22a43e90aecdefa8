#pragma once

#include <QByteArray>
#include <QString>

namespace tl::test {

// The bytes of a file, or "<missing>" when it cannot be read, so that a missing file never
// passes for an empty one.
QByteArray FileBytes(const QString &path);
// Puts `data` at `path` in place of what was there; false when it cannot.
bool WriteFileBytes(const QString &path, const QByteArray &data);

} // namespace tl::test
