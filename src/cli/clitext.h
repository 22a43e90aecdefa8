#pragma once

#include "lang/textlanguage.h"

#include <QString>

namespace tl::cli {

// tlctl speaks one language: its own lines and the string table's texts alike. The
// language is chosen once, before a command runs.
void SetTextLanguage(TTextLanguage language);
TTextLanguage TextLanguage();

// One of tlctl's own texts (written in English where it is used) in the language of the
// run. A text the table does not know, such as a reason that came from elsewhere, is
// given as it is.
QString Tr(const QString &english);

// The texts the table translates, for the check that none is missing.
QStringList TranslatedTexts();

} // namespace tl::cli
