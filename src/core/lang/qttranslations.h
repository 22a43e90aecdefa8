#pragma once

#include <QString>

#include <memory>

class QTranslator;

namespace tl {

// Qt's own texts (file dialogs, message box buttons, the colour dialog) in the program's
// language, from Qt's shipped translations. Removed again when destroyed.
class TQtTranslations
{
public:
    TQtTranslations();
    ~TQtTranslations();

    // "ru", "de", ...: Qt's catalogue for that language; empty or "en": Qt's own English.
    // false (and English) when no catalogue for the language is found.
    bool SetLanguage(const QString &language);
    QString Language() const { return Current; }

private:
    std::unique_ptr<QTranslator> Translator;
    QString Current;
};

} // namespace tl
