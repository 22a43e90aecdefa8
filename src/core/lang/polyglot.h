#pragma once

#include <QList>
#include <QRecursiveMutex>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QObject;

namespace tl {

class TbsINIFile;
class TbsPolyglotManager;
class TLngPropertyAccess;

// The translation core: one per process. It knows the language folder, the languages
// found there (".lng" files), the current language and its loaded file, and it does
// every translation. Managers register with it; a change of language translates what
// their translators own.
//
// The language lock guards the folder, the list, the current language and the file, and
// is taken by every string lookup, which may come from any thread. The managers lock
// guards the managers; the language lock is never held while it is asked for.
class TbsCorePolyglot
{
public:
    // Sets the folder to "Language/" under the current directory (so the first language
    // there becomes current), then selects "English" and switches the string
    // redirection on. Throws TLngError when a core exists already.
    TbsCorePolyglot();
    ~TbsCorePolyglot();
    TbsCorePolyglot(const TbsCorePolyglot &) = delete;
    TbsCorePolyglot &operator=(const TbsCorePolyglot &) = delete;

    // The core, or null before it is made and after it is gone.
    static TbsCorePolyglot *GetCorePolyglot();

    QString CurrentLang() const;
    // Empty for the current directory, else a path ending with "/".
    QString LangsDir() const;
    QStringList Languages() const;
    bool HasLanguageFile() const;
    // A value of the loaded file (empty without one): for settings a language file
    // carries beside its translations.
    QString LanguageValue(const QString &section, const QString &key) const;

    // Rebuilds the list from the folder and makes the current language empty; the loaded
    // file stays loaded.
    void ScanLanguages();
    // A new folder rescans the list and selects the same language there, or the first.
    void SetLangsDir(const QString &dir);
    // Loads the language and translates everything, unless it is current already or is
    // not in the list (the empty name unloads). A file that cannot be read throws
    // TLngError, and so does a value naming no identifier during the translation.
    void SelectLanguage(const QString &name);
    void SelectLanguageOrFirst(const QString &name);
    void TranslateAll();
    // Sets what the loaded file's section for `component` names, line by line.
    void TranslateComponent(QObject *component, const TLngPropertyAccess &access);

    // The first "ResourceStrings" key whose number (the text before "_") is `number`,
    // its value decoded.
    std::optional<QString> FindLngResourceString(int number) const;
    // While on, string table lookups ask the loaded file first.
    void SetTranslateResourceStrings(bool on);
    bool TranslateResourceStrings() const;

    void RegisterManager(TbsPolyglotManager *manager);
    void UnregisterManager(TbsPolyglotManager *manager);

private:
    static std::optional<QString> Redirect(int number);

    mutable QRecursiveMutex LangLock;
    QString Lang;
    QString Dir;
    QStringList Langs;
    std::unique_ptr<TbsINIFile> LangFile;

    mutable QRecursiveMutex ManagersLock;
    QList<TbsPolyglotManager *> Managers;
    bool Redirecting = false;
};

} // namespace tl
