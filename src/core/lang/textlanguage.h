#pragma once

#include <QString>

#include <functional>

namespace tl {

// The language of a program's texts on the command line: the string table's and the
// program's own, always the same one.
enum class TTextLanguage { Russian, English };

// The language the user's locale asks for, as POSIX picks the messages' locale: the first
// of LC_ALL, LC_MESSAGES and LANG that is set and not empty decides; Russian when it
// names ru ("ru", "ru_RU.UTF-8"), English otherwise and without any.
using TEnvLookup = std::function<QString(const char *name)>;
TTextLanguage LocaleTextLanguage(const TEnvLookup &env);
TTextLanguage LocaleTextLanguage(); // from the process's environment

// Puts the built-in English texts into the string table (the English language file's
// "ResourceStrings", built into the program).
void UseEnglishStrings();

// Puts a language file's "ResourceStrings" into the string table, over the built-in
// texts of the file's language (its "[Qt] Language=" value: Russian for "ru", English
// otherwise), and gives that language. Throws TLngError naming the file and the reason,
// leaving the table as it was, when the file cannot be read.
TTextLanguage UseStringFile(const QString &path);

} // namespace tl
