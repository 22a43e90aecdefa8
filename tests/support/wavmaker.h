#pragma once

#include <QList>
#include <QString>

namespace tl::test {

// Writes a 16-bit mono WAV file at 9000 frames a second with Python's wave module.
// False when python3 could not write it.
bool MakePythonWav(const QString &path, const QList<int> &values);

} // namespace tl::test
