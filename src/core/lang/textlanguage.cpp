/*
 * Chooses between Russian and English texts, from the environment or from a language file, and
 * fills the string table. Both choices rest on the same test for ru. Loading a file settles its
 * language first, then prepares the table for that language, and puts the file's own strings in
 * last so that they win.
 */
#include "lang/textlanguage.h"

#include "lang/inifile.h"
#include "lang/lngtext.h"
#include "lang/strings.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace tl {

namespace {

// A separator or the end must follow ru, so "ru_RU.UTF-8" matches and "run" does not; case
// matters.
bool NamesRussian(const QString &locale)
{
    return locale == u"ru"_s || locale.startsWith(u"ru_"_s) || locale.startsWith(u"ru."_s) ||
           locale.startsWith(u"ru@"_s);
}

TTextLanguage Language(const TbsINIFile &file)
{
    return NamesRussian(file.ReadString(u"Qt"_s, u"Language"_s).trimmed()) ? TTextLanguage::Russian
                                                                           : TTextLanguage::English;
}

void UseStrings(const TbsINIFile &file)
{
    for (const auto &[key, value] : file.ReadSectionValues(u"ResourceStrings"_s)) {
        bool ok = false;
        // A key whose part before the underscore is not a whole number is skipped.
        const int number = TextBefore(u'_', key).trimmed().toInt(&ok);
        if (ok)
            SetString(number, DecodeLngString(value));
    }
}

} // namespace

TTextLanguage LocaleTextLanguage(const TEnvLookup &env)
{
    // LC_ALL=C with LANG=ru_RU.UTF-8 gives English, because the first non-empty value decides even
    // when it is not Russian.
    for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = env(name);
        if (!value.isEmpty())
            return NamesRussian(value) ? TTextLanguage::Russian : TTextLanguage::English;
    }
    return TTextLanguage::English;
}

TTextLanguage LocaleTextLanguage()
{
    return LocaleTextLanguage([](const char *name) { return qEnvironmentVariable(name); });
}

void UseEnglishStrings()
{
    QFile builtIn(u":/lang/en/Velmora.lng"_s);
    if (!builtIn.open(QIODevice::ReadOnly))
        return; // not built in: the table's own texts stay
    TbsINIFile file(QString{});
    file.SetBytes(builtIn.readAll());
    UseStrings(file);
}

TTextLanguage UseStringFile(const QString &path)
{
    TbsINIFile file(QString{});
    // Loading comes before any change to the table, so a throw here leaves it untouched.
    file.SetBytes(LoadLngFile(path));
    // What the file leaves out stays in its language: an English file goes over the
    // built-in English texts.
    const TTextLanguage language = Language(file);
    if (language == TTextLanguage::English) {
        UseEnglishStrings();
    } else {
        for (const QString &name : StringNames())
            SetStringEntry(*StringNumber(name), std::nullopt);
    }
    UseStrings(file);
    return language;
}

} // namespace tl
