/*
 * Swaps the application's translator for Qt's own texts: the old one is taken out first and a new
 * one goes in only once its catalogue has loaded, so a failed change leaves none installed.
 */
#include "lang/qttranslations.h"

#include "log/logging.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

using namespace Qt::StringLiterals;

namespace tl {

TQtTranslations::TQtTranslations() = default;

TQtTranslations::~TQtTranslations()
{
    SetLanguage(QString());
}

bool TQtTranslations::SetLanguage(const QString &language)
{
    if (Translator) {
        QCoreApplication::removeTranslator(Translator.get());
        Translator.reset();
    }
    Current.clear();
    if (language.isEmpty() || language.compare(u"en"_s, Qt::CaseInsensitive) == 0)
        return true;
    // Qt's folder first; a program shipped with its own Qt keeps them beside it.
    auto translator = std::make_unique<QTranslator>();
    // For "de" the name is "qt_de". load also tries shorter names, so "de_AT" can end up with the
    // "qt_de" catalogue.
    const QString name = u"qt_"_s + language;
    const QStringList folders{QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                              QCoreApplication::applicationDirPath() + u"/translations"_s};
    for (const QString &folder : folders) {
        if (translator->load(name, folder)) {
            QCoreApplication::installTranslator(translator.get());
            // The application keeps only a plain pointer, so the object must live here until it is
            // removed.
            Translator = std::move(translator);
            Current = language;
            return true;
        }
    }
    Log(2, u"Qt's translations for \"%1\" not found"_s.arg(language));
    return false;
}

} // namespace tl
