/*
 * Holds the current language with its loaded file and serves translations from it in two ways. A
 * change of language swaps the file under LangLock, releases the lock and runs through the
 * registered managers, whose translators come back to TranslateComponent for their objects. String
 * table lookups arrive through Redirect instead, which finds the core and searches the file's
 * resource section. A folder has to be scanned before a language in it can be selected, because a
 * name that is not in the list is ignored.
 */
#include "lang/polyglot.h"

#include "lang/inifile.h"
#include "lang/lngtext.h"
#include "lang/polyglotmanager.h"
#include "lang/propertypath.h"
#include "lang/strings.h"
#include "log/logging.h"

#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>

#include <atomic>

using namespace Qt::StringLiterals;

namespace tl {

namespace {

std::atomic<TbsCorePolyglot *> instance{nullptr};

const QString ResourceSection = u"ResourceStrings"_s;

// Folders compare as the file system compares names.
constexpr Qt::CaseSensitivity PathCase =
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    Qt::CaseInsensitive;
#else
    Qt::CaseSensitive;
#endif

std::optional<int> DecimalNumber(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    for (const QChar c : text) {
        // Checked by hand because toInt would also take a sign: "00012" gives 12, while "+12"
        // gives nothing. Digits too large for an int give nothing as well.
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    bool ok = false;
    const int number = text.toInt(&ok);
    return ok ? std::optional<int>(number) : std::nullopt;
}

} // namespace

TbsCorePolyglot::TbsCorePolyglot()
{
    TbsCorePolyglot *none = nullptr;
    // Checks and claims the slot in one step, so two threads cannot both succeed. When this
    // throws, the destructor does not run for the failed object, and the first core stays
    // registered.
    if (!instance.compare_exchange_strong(none, this))
        throw TLngError(u"Core Multi Lang is single instance class. Please use GetCorePolyglot class function to "
                        "obtain an instance."_s);
    try {
        SetLangsDir(u"Language/"_s);
        SelectLanguageOrFirst(u"English"_s);
    } catch (const TLngError &e) {
        // Nothing is translated yet; the program goes on with its own texts.
        Log(2, e.Text());
    }
    // Outside the try block, so redirection is on even if no language could be loaded; a later
    // selection then takes effect for strings too.
    SetTranslateResourceStrings(true);
}

TbsCorePolyglot::~TbsCorePolyglot()
{
    // Redirection is switched off first, so new string lookups stop coming here before the file is
    // freed.
    SetTranslateResourceStrings(false);
    instance.store(nullptr);
    QMutexLocker lock(&LangLock);
    LangFile.reset();
}

TbsCorePolyglot *TbsCorePolyglot::GetCorePolyglot()
{
    return instance.load();
}

QString TbsCorePolyglot::CurrentLang() const
{
    QMutexLocker lock(&LangLock);
    return Lang;
}

QString TbsCorePolyglot::LangsDir() const
{
    QMutexLocker lock(&LangLock);
    return Dir;
}

QStringList TbsCorePolyglot::Languages() const
{
    QMutexLocker lock(&LangLock);
    return Langs;
}

bool TbsCorePolyglot::HasLanguageFile() const
{
    QMutexLocker lock(&LangLock);
    return LangFile != nullptr;
}

QString TbsCorePolyglot::LanguageValue(const QString &section, const QString &key) const
{
    QMutexLocker lock(&LangLock);
    return LangFile ? LangFile->ReadString(section, key) : QString();
}

void TbsCorePolyglot::ScanLanguages()
{
    QMutexLocker lock(&LangLock);
    // SelectLanguage ignores the name that is already current, so without this the same language
    // could not be loaded again from a new folder.
    Lang.clear();
    Langs.clear();
    const QDir dir(Dir.isEmpty() ? u"."_s : Dir);
    const QStringList files = dir.entryList({u"*.lng"_s}, QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    // Cuts at the last dot, so "pt.BR.lng" is listed as "pt.BR".
    for (const QString &file : files)
        Langs << file.left(file.lastIndexOf(u'.'));
}

void TbsCorePolyglot::SetLangsDir(const QString &dir)
{
    QString remembered;
    bool rescanned = false;
    {
        QMutexLocker lock(&LangLock);
        // Taken before the scan, which clears Lang.
        remembered = Lang;
        if (dir.isEmpty()) {
            Dir.clear();
            ScanLanguages();
            rescanned = true;
        } else {
            QString folder = dir;
            if (!folder.endsWith(u'/') && !folder.endsWith(u'\\'))
                folder += u'/';
            // Compared after the slash is added, so "Language" and "Language/" count as the same
            // folder and cause no rescan.
            if (folder.compare(Dir, PathCase) != 0) {
                Dir = folder;
                ScanLanguages();
                rescanned = true;
            }
        }
    }
    // Done after the lock is released, because selecting a language goes on to ask for the
    // managers lock.
    if (rescanned)
        SelectLanguageOrFirst(remembered);
}

void TbsCorePolyglot::SelectLanguage(const QString &name)
{
    bool changed = false;
    {
        QMutexLocker lock(&LangLock);
        const qsizetype listed = IndexOfCaseless(Langs, name);
        // The list is searched without regard to case but the current name is compared exactly, so
        // "english" while "English" is current loads the file again.
        if (name != Lang && (name.isEmpty() || listed >= 0)) {
            Lang = name;
            LangFile.reset();
            changed = true;
            // The file as the folder spells it: names match without regard to case.
            const QString path = name.isEmpty() ? QString() : Dir + Langs.at(listed) + u".lng"_s;
            // The file may have gone since the scan. The language then becomes current without a
            // file, and translating sets nothing.
            if (!path.isEmpty() && QFileInfo::exists(path)) {
                auto file = std::make_unique<TbsINIFile>(path);
                // Only read here: a language file is never written back.
                file->SetWriteBack(false);
                LangFile = std::move(file);
            }
        }
    }
    // LangLock must be free here: TranslateAll takes ManagersLock and then LangLock, so asking for
    // them in the opposite order could deadlock with another thread.
    if (changed)
        TranslateAll();
}

void TbsCorePolyglot::SelectLanguageOrFirst(const QString &name)
{
    SelectLanguage(name);
    QString first;
    {
        QMutexLocker lock(&LangLock);
        // The first language is a fallback for having none at all; an unlisted name leaves a
        // current language in place.
        if (Lang.isEmpty() && !Langs.isEmpty())
            first = Langs.first();
    }
    if (!first.isEmpty())
        SelectLanguage(first);
}

void TbsCorePolyglot::TranslateAll()
{
    QMutexLocker lock(&ManagersLock);
    // The loop runs over a copy because a handler on this thread can pass the recursive lock and
    // register a manager; that one waits for the next run.
    const QList<TbsPolyglotManager *> managers = Managers;
    for (TbsPolyglotManager *manager : managers)
        manager->TranslateAll();
}

void TbsCorePolyglot::TranslateComponent(QObject *component, const TLngPropertyAccess &access)
{
    QMutexLocker lock(&LangLock);
    if (!LangFile || !component)
        return;
    const QString section = LngClassName(component);
    // One applier serves the whole section, so the property and component indexes it builds are
    // reused from line to line.
    TLngPathApplier applier(access);
    for (const auto &[key, value] : LangFile->ReadSectionValues(section))
        applier.Apply(component, key, value);
}

std::optional<QString> TbsCorePolyglot::FindLngResourceString(int number) const
{
    QMutexLocker lock(&LangLock);
    if (!LangFile)
        return std::nullopt;
    for (const QString &key : LangFile->ReadSection(ResourceSection)) {
        // A key such as "00012_Main_SHello" matches 12. A key without a valid number yields an
        // empty optional, which equals no number, and the first match wins.
        if (DecimalNumber(TextBefore(u'_', key).trimmed()) == number)
            return DecodeLngString(LangFile->ReadString(ResourceSection, key));
    }
    return std::nullopt;
}

std::optional<QString> TbsCorePolyglot::Redirect(int number)
{
    // Looked up on each call, so a lookup without a core gets an empty result.
    const TbsCorePolyglot *core = GetCorePolyglot();
    return core ? core->FindLngResourceString(number) : std::nullopt;
}

void TbsCorePolyglot::SetTranslateResourceStrings(bool on)
{
    QMutexLocker lock(&LangLock);
    Redirecting = on;
    SetStringRedirect(on ? &TbsCorePolyglot::Redirect : nullptr);
}

bool TbsCorePolyglot::TranslateResourceStrings() const
{
    QMutexLocker lock(&LangLock);
    return Redirecting;
}

void TbsCorePolyglot::RegisterManager(TbsPolyglotManager *manager)
{
    QMutexLocker lock(&ManagersLock);
    if (manager && !Managers.contains(manager))
        Managers << manager;
}

void TbsCorePolyglot::UnregisterManager(TbsPolyglotManager *manager)
{
    QMutexLocker lock(&ManagersLock);
    Managers.removeAll(manager);
}

} // namespace tl
