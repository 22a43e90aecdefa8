#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>

namespace tl {

// The readers keep their Russian texts in the Windows-1251 code page: one byte a
// character, Cyrillic letters and typographic signs at 0x80 and above.
QChar Cp1251Char(quint8 byte);
QString FromCp1251(const QByteArray &bytes);
// One byte a character; a character the code page lacks becomes "?".
QByteArray ToCp1251(const QString &text);

} // namespace tl
