/*
 * Links the core to the objects it translates. Settings read or written on a manager go to the
 * single core, and handlers may first cancel a change of language or folder. Translation runs the
 * other way: the core calls its managers, each manager runs its translators, and a translator asks
 * the core to translate its parent. Managers and translators point at each other, so SetManager
 * and both destructors have to keep the two sides in step.
 */
#include "lang/polyglotmanager.h"

#include "lang/lngtext.h"
#include "lang/polyglot.h"
#include "lang/propertypath.h"

using namespace Qt::StringLiterals;

namespace tl {

namespace {

const TLngPropertyAccess ownProperties;

TbsCorePolyglot &CoreForReading()
{
    TbsCorePolyglot *core = TbsCorePolyglot::GetCorePolyglot();
    if (!core)
        throw TLngError(u"Core polyglot is not assigned."_s);
    return *core;
}

TbsCorePolyglot &CoreForWriting()
{
    TbsCorePolyglot *core = TbsCorePolyglot::GetCorePolyglot();
    if (!core)
        throw TLngError(u"Core multi lang is not assigned"_s);
    return *core;
}

} // namespace

TbsPolyglotManager::TbsPolyglotManager(QObject *parent) : QObject(parent)
{
    // A manager made before the core is not added later by this class, so the core has to exist
    // first for language changes to reach it.
    if (TbsCorePolyglot *core = TbsCorePolyglot::GetCorePolyglot())
        core->RegisterManager(this);
}

TbsPolyglotManager::~TbsPolyglotManager()
{
    while (!TranslatorList.isEmpty())
        TranslatorList.takeLast()->Mgr = nullptr;
    if (TbsCorePolyglot *core = TbsCorePolyglot::GetCorePolyglot())
        core->UnregisterManager(this);
}

QString TbsPolyglotManager::LangsDir() const
{
    return CoreForReading().LangsDir();
}

void TbsPolyglotManager::SetLangsDir(const QString &dir)
{
    TbsCorePolyglot &core = CoreForWriting();
    bool cancel = false;
    if (LangsDirChanging)
        LangsDirChanging(this, core.LangsDir(), dir, cancel);
    if (!cancel)
        core.SetLangsDir(dir);
}

QString TbsPolyglotManager::CurrentLang() const
{
    return CoreForReading().CurrentLang();
}

void TbsPolyglotManager::SetCurrentLang(const QString &lang)
{
    TbsCorePolyglot &core = CoreForWriting();
    bool cancel = false;
    // The handler is asked even if the language is already current; the core then ignores the
    // request.
    if (CurrentLangChanging)
        CurrentLangChanging(this, core.CurrentLang(), lang, cancel);
    if (!cancel)
        core.SelectLanguage(lang);
}

bool TbsPolyglotManager::TranslateResourceStrings() const
{
    return CoreForReading().TranslateResourceStrings();
}

void TbsPolyglotManager::SetTranslateResourceStrings(bool on)
{
    // Unlike the language and folder setters, this does nothing when there is no core.
    if (TbsCorePolyglot *core = TbsCorePolyglot::GetCorePolyglot())
        core->SetTranslateResourceStrings(on);
}

void TbsPolyglotManager::RegisterTranslator(TbsPolyglotTranslator *translator)
{
    if (translator && !TranslatorList.contains(translator))
        TranslatorList << translator;
}

void TbsPolyglotManager::UnregisterTranslator(TbsPolyglotTranslator *translator)
{
    TranslatorList.removeAll(translator);
}

void TbsPolyglotManager::TranslateAll()
{
    if (BeforeAllTranslate)
        BeforeAllTranslate(this);
    // A copy, so a translator that joins during the run does not disturb the loop.
    const QList<TbsPolyglotTranslator *> translators = TranslatorList;
    for (TbsPolyglotTranslator *translator : translators)
        translator->Translate();
    if (AfterAllTranslate)
        AfterAllTranslate(this);
}

TbsPolyglotTranslator::TbsPolyglotTranslator(QObject *owner, const TLngPropertyAccess *access)
    : QObject(owner), Access(access ? access : &ownProperties)
{
}

TbsPolyglotTranslator::~TbsPolyglotTranslator()
{
    // Leaves the manager's list, which would otherwise keep a pointer to a destroyed translator.
    SetManager(nullptr);
}

void TbsPolyglotTranslator::SetManager(TbsPolyglotManager *manager)
{
    // Joining the same manager again would move the translator to the end of the order.
    if (manager == Mgr)
        return;
    if (Mgr)
        Mgr->UnregisterTranslator(this);
    Mgr = manager;
    if (Mgr)
        Mgr->RegisterTranslator(this);
}

void TbsPolyglotTranslator::Loaded()
{
    Translate();
}

void TbsPolyglotTranslator::Translate()
{
    if (BeforeTranslate)
        BeforeTranslate(this);
    TbsCorePolyglot *core = TbsCorePolyglot::GetCorePolyglot();
    // With no manager, parent or core nothing is translated, yet both events still fire.
    if (Mgr && parent() && core)
        core->TranslateComponent(parent(), *Access);
    if (AfterTranslate)
        AfterTranslate(this);
}

} // namespace tl
