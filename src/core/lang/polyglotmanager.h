#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

namespace tl {

class TbsPolyglotTranslator;
class TLngPropertyAccess;

// Before a change of language or folder: the handler may set `cancel`.
using TLngChangingEvent =
    std::function<void(QObject *sender, const QString &oldValue, const QString &newValue, bool &cancel)>;
using TLngNotifyEvent = std::function<void(QObject *sender)>;

// Connects the core to the translators of a module and shows the core's settings as
// properties. It registers with the core when made and leaves it when destroyed.
// Without a core the getters and the language and folder setters throw TLngError.
class TbsPolyglotManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString LangsDir READ LangsDir WRITE SetLangsDir)
    Q_PROPERTY(QString CurrentLang READ CurrentLang WRITE SetCurrentLang)
    Q_PROPERTY(bool TranslateResourceStrings READ TranslateResourceStrings WRITE SetTranslateResourceStrings)
public:
    explicit TbsPolyglotManager(QObject *parent = nullptr);
    ~TbsPolyglotManager() override;

    QString LangsDir() const;
    void SetLangsDir(const QString &dir);
    QString CurrentLang() const;
    void SetCurrentLang(const QString &lang);
    bool TranslateResourceStrings() const;
    void SetTranslateResourceStrings(bool on);

    void RegisterTranslator(TbsPolyglotTranslator *translator);
    void UnregisterTranslator(TbsPolyglotTranslator *translator);
    QList<TbsPolyglotTranslator *> Translators() const { return TranslatorList; }
    // BeforeAllTranslate, every translator in order, AfterAllTranslate.
    void TranslateAll();

    TLngChangingEvent CurrentLangChanging;
    TLngChangingEvent LangsDirChanging;
    TLngNotifyEvent BeforeAllTranslate;
    TLngNotifyEvent AfterAllTranslate;

private:
    QList<TbsPolyglotTranslator *> TranslatorList;
};

// Placed on a form (or any object whose children a language file names): translates
// its owner, the parent it is made with, through its manager's core. The section is
// the owner's LngClassName.
class TbsPolyglotTranslator : public QObject
{
    Q_OBJECT
public:
    // `access` (the widget vocabulary, say) must outlive the translator; null uses the
    // objects' own properties only.
    explicit TbsPolyglotTranslator(QObject *owner, const TLngPropertyAccess *access = nullptr);
    ~TbsPolyglotTranslator() override;

    TbsPolyglotManager *Manager() const { return Mgr; }
    // Leaves the old manager and joins the new one, without translating.
    void SetManager(TbsPolyglotManager *manager);
    // The owner has finished loading: translate it.
    void Loaded();
    // BeforeTranslate, the owner's section (with a manager and a core), AfterTranslate.
    void Translate();

    TLngNotifyEvent BeforeTranslate;
    TLngNotifyEvent AfterTranslate;

private:
    friend class TbsPolyglotManager;
    TbsPolyglotManager *Mgr = nullptr;
    const TLngPropertyAccess *Access = nullptr;
};

} // namespace tl
