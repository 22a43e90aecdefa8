/*
 * Checks how language files reach the properties of a form and the program's resource strings.
 * Small QObject classes make up a form with named controls, and the tests run inside a fresh
 * temporary current directory where they write the language files they need. A TbsCorePolyglot
 * picks its start-up language while it is being built, so files in the default folder have to
 * exist before it. Managers pass folder and language settings to the one living core and raise
 * events around a pass, and a translator joined to a manager translates the object that owns it.
 */
#include "lang/lngtext.h"
#include "lang/polyglot.h"
#include "lang/polyglotmanager.h"
#include "lang/propertypath.h"
#include "lang/strings.h"
#include "lngfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace tl;

// Objects with the property kinds a language file sets.
class TFont : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString Name MEMBER Name)
    Q_PROPERTY(int Size MEMBER Size)
public:
    using QObject::QObject;
    // The starting name and size differ from what the tests write, so a line without effect is
    // noticed.
    QString Name = u"Tahoma"_s;
    int Size = 8;
};

class TControl : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString Caption MEMBER Caption)
    Q_PROPERTY(QObject *Font READ GetFont)
    Q_PROPERTY(QStringList Lines MEMBER Lines)
    Q_PROPERTY(QList<QObject *> Columns READ GetColumns)
    Q_PROPERTY(qlonglong Big MEMBER Big)
public:
    // The font is a child of the control and is deleted with it. It gets no object name, so a path
    // reaches it through the Font property and not by a component search.
    explicit TControl(const QString &name, QObject *parent = nullptr) : QObject(parent), Font(new TFont(this))
    {
        setObjectName(name);
    }
    QObject *GetFont() const { return Font; }
    // The list holds plain pointers and frees nothing. The columns of Grid are also its children,
    // and that is what deletes them.
    QList<QObject *> GetColumns() const { return Columns; }
    QString Caption;
    TFont *Font;
    // Starts non-empty so that an untouched list can be told from one that was cleared or
    // replaced.
    QStringList Lines{u"old"_s};
    QList<QObject *> Columns;
    qlonglong Big = 5;
};

class TTestForm : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("LngClass", "TMainForm")
    Q_PROPERTY(QString Caption MEMBER Caption)
    Q_PROPERTY(QString Hint MEMBER Hint)
    Q_PROPERTY(int Count MEMBER Count)
    Q_PROPERTY(double Ratio MEMBER Ratio)
    Q_PROPERTY(bool Flag MEMBER Flag)
    Q_PROPERTY(TAlign Align MEMBER Align)
    Q_PROPERTY(TStyles Style READ GetStyle WRITE SetStyle)
public:
    enum TAlign { alNone, alTop, alClient };
    Q_ENUM(TAlign)
    enum TStyle { fsBold = 1, fsItalic = 2 };
    // Q_FLAG registers the set with the meta-object system, which is how Style can be told apart
    // from Align, a plain enumeration.
    Q_DECLARE_FLAGS(TStyles, TStyle)
    Q_FLAG(TStyles)

    TTestForm()
    {
        // Label1 sits one level below Panel1, so it is reachable both as "Label1.…" and as
        // "Panel1.Label1.…". The control named "Hint" shares its name with the form's Hint
        // property on purpose of the precedence check in PropertyPaths.
        auto *panel = new TControl(u"Panel1"_s, this);
        Label1 = new TControl(u"Label1"_s, panel);
        Memo1 = new TControl(u"Memo1"_s, this);
        HintChild = new TControl(u"Hint"_s, this);
        Grid = new TControl(u"Grid"_s, this);
        for (int i = 0; i < 2; ++i)
            Grid->Columns << new TControl(u"Col%1"_s.arg(i), Grid);
    }
    TStyles GetStyle() const { return Style; }
    void SetStyle(TStyles style) { Style = style; }
    QString Caption;
    QString Hint;
    // Count and Ratio start at -1, which keeps "never written" distinct from the 0 that an
    // unreadable number leaves behind.
    int Count = -1;
    double Ratio = -1;
    bool Flag = false;
    TAlign Align = alNone;
    TStyles Style;
    TControl *Label1;
    TControl *Memo1;
    TControl *HintChild;
    TControl *Grid;
};

// Gives every TControl a "Title" through a facade that writes its Caption.
class TTitleFacade : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString Title READ Title WRITE SetTitle)
public:
    // The facade has no parent and does not own its target, so the control must outlive it.
    explicit TTitleFacade(TControl *c) : Target(c) {}
    QString Title() const { return Target->Caption; }
    // The prefix marks which route a value took: writing 'x' through Title gives "title:x", while
    // a direct write to Caption has no prefix.
    void SetTitle(const QString &t) { Target->Caption = u"title:"_s + t; }
    TControl *Target;
};

class TTitleAccess : public TLngPropertyAccess
{
public:
    // Objects named "Dialog..." are forms of their own.
    bool SeparateForm(QObject *child) const override { return child->objectName().startsWith(u"Dialog"_s); }
    // Makes a new facade on each call and hands its ownership to the caller. Objects other than
    // TControl, such as the form itself, get null and are used directly.
    std::unique_ptr<QObject> Facade(QObject *object) const override
    {
        if (auto *c = qobject_cast<TControl *>(object))
            return std::make_unique<TTitleFacade>(c);
        return nullptr;
    }
};

// Qt Test runs the private slots as tests in the order they are declared, with init before and
// cleanup after each one.
class TstPolyglot : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void PropertyPaths();
    void EnumValueStopsPass();
    void OnePassOverManyLines();
    void FacadeFirst();
    void StartUpLanguage();
    void SingleInstance();
    void SameLanguageTwice();
    void FolderChange();
    void UnknownLanguageIgnored();
    void ResourceStrings();
    void Redirection();
    void ManagerEvents();
    void ManagerWithoutCore();
    void TranslatorAttachment();

private:
    std::unique_ptr<QTemporaryDir> Dir;
    QString OldCwd;
};

// The default folder "Language/" is relative, so moving the current directory into an empty
// temporary one keeps a test from seeing language files of the build tree or of an earlier test.
void TstPolyglot::init()
{
    Dir = std::make_unique<QTemporaryDir>();
    OldCwd = QDir::currentPath();
    QDir::setCurrent(Dir->path());
}

void TstPolyglot::cleanup()
{
    // The current directory is moved back before the temporary one is deleted, because Windows
    // refuses to remove a directory that is a process's current one.
    QDir::setCurrent(OldCwd);
    Dir.reset();
}

// Applies single path and value pairs without a language file or a core. All lines go to the same
// form in order, and the checks come afterwards, so a line that should do nothing must also leave
// the earlier results alone.
void TstPolyglot::PropertyPaths()
{
    TTestForm form;
    // The plain access object supplies no facades, so the objects' own properties are written.
    const TLngPropertyAccess own;
    const QList<std::pair<QString, QString>> lines = {
        {u"Caption"_s, u"'Main '#49"_s},
        {u"count"_s, u"$10"_s},
        {u"Ratio"_s, u"2"_s},
        {u"FLAG"_s, u"true"_s},
        {u"Align"_s, u"alclient"_s},
        {u"Style"_s, u"fsBold"_s},               // a set: not translated
        {u"Label1.Font.Name"_s, u"'Arial'"_s},   // a component's object property
        {u"Panel1.Label1.Font.Size"_s, u"12"_s}, // through the parent control
        {u"Memo1.Lines.Strings"_s, u"'a','b c'"_s},
        {u"Memo1.Lines"_s, u"'x'"_s},          // no Strings: nothing
        {u"Memo1.Big"_s, u"7"_s},              // 64-bit: not translated
        {u"Hint.Caption"_s, u"'form hint'"_s}, // the form's property wins over the component
        {u"Grid.Columns.Items(1).Caption"_s, u"'B'"_s},
        {u"Grid.Columns.Items(x).Caption"_s, u"'X'"_s},
        {u"Grid.Columns.Items(2).Caption"_s, u"'Y'"_s},
        {u"Grid.Columns.Items(-1).Caption"_s, u"'Z'"_s},
        {u"Nothing.Caption"_s, u"'lost'"_s},
        {u"Label1."_s, u"'lost'"_s},
        {u".Caption"_s, u"'lost'"_s},
    };
    for (const auto &[path, value] : lines)
        ApplyPropertyPath(&form, path, value, own);
    // Quoted text and character codes are joined: 'Main ' followed by #49, the digit 1, gives
    // "Main 1".
    QCOMPARE(form.Caption, u"Main 1"_s);
    // The dollar sign marks a hexadecimal number, so $10 is 16. The key was written "count", which
    // shows that property names ignore case.
    QCOMPARE(form.Count, 16);
    QCOMPARE(form.Ratio, 2.0);
    QVERIFY(form.Flag);
    QCOMPARE(form.Align, TTestForm::alClient);
    QCOMPARE(form.Style, TTestForm::TStyles());
    QCOMPARE(form.Label1->Font->Name, u"Arial"_s);
    QCOMPARE(form.Label1->Font->Size, 12);
    // The comma separates list items and the blank inside the quotes is kept, giving two entries
    // that replace "old". The later line without Strings leaves them as they are.
    QCOMPARE(form.Memo1->Lines, (QStringList{u"a"_s, u"b c"_s}));
    QCOMPARE(form.Memo1->Big, 5);
    QCOMPARE(form.Hint, u"form hint"_s);
    QCOMPARE(form.HintChild->Caption, QString());
    // Column 0 stays empty, so the indexes x, 2 and -1 are dropped and do not fall back to the
    // first item. With two columns the valid range is 0 to 1.
    QCOMPARE(static_cast<TControl *>(form.Grid->Columns[0])->Caption, QString());
    QCOMPARE(static_cast<TControl *>(form.Grid->Columns[1])->Caption, u"B"_s);
    // Neither the path that ends in a dot nor the one that starts with a dot may write a caption.
    QCOMPARE(form.Label1->Caption, QString());

    // Values that do not read.
    ApplyPropertyPath(&form, u"Count"_s, u"twelve"_s, own);
    ApplyPropertyPath(&form, u"Caption"_s, u"'open"_s, own);
    // An unreadable value is still written, as the type's empty value: Count goes from 16 to 0 and
    // does not keep 16. The unclosed quote clears Caption in the same way.
    QCOMPARE(form.Count, 0);
    QCOMPARE(form.Caption, QString());
}

// An identifier that an enumeration does not know raises an error in the middle of a pass. Lines
// before it stay applied and lines after it are not reached; nothing is rolled back.
void TstPolyglot::EnumValueStopsPass()
{
    WriteLngFile(u"Language/English.lng"_s, u"[TMainForm]\nCaption='First'\nAlign=alNowhere\nCount=3\n"_s);
    TbsCorePolyglot core;
    TbsPolyglotManager manager;
    TTestForm form;
    // The form owns the translator and is declared after the manager, so both go first and the
    // translator can still leave a living manager.
    auto *translator = new TbsPolyglotTranslator(&form);
    translator->SetManager(&manager);
    QVERIFY_THROWS_EXCEPTION(TLngError, translator->Loaded());
    QCOMPARE(form.Caption, u"First"_s);
    // Count comes after the bad Align line, so it keeps its starting value and not the 3 from the
    // file.
    QCOMPARE(form.Count, -1);
    // A flag is an identifier too.
    QVERIFY_THROWS_EXCEPTION(TLngError, ApplyPropertyPath(&form, u"Flag"_s, u"yes"_s, TLngPropertyAccess()));
}

// A form's section is applied in one pass that finds the controls through an index:
// each line lands where a search from the form would have taken it.
void TstPolyglot::OnePassOverManyLines()
{
    // The two keys differ only in case, which makes them the same key for the lookup.
    QString text = u"[TMainForm]\nlabel1.caption='first'\nLABEL1.CAPTION='second'\n"_s;
    // None of these 2000 controls exists. Their lines must be passed over without an error and
    // without stopping the lines that follow.
    for (int i = 0; i < 2000; ++i)
        text += u"Ctl%1.Caption='v%1'\n"_s.arg(i);
    // The order of these lines matters. The font size is set while the control is still called
    // Label1, the next line renames it, "renamed" then has to find it regardless of case, and the
    // last use of Label1 must find nothing.
    text += u"Panel1.Label1.Font.Size=14\n"
            "Label1.objectName='Renamed'\n"
            "renamed.Lines.Strings='r'\n"
            "Label1.Lines.Strings='gone'\n"
            "Grid.Columns.Items(0).Caption='A'\n"
            "Memo1.Caption='memo'\n"
            "Memo9.Caption='not reached'\n"_s;
    WriteLngFile(u"Language/English.lng"_s, text);
    TbsCorePolyglot core;
    TTestForm form;
    // The name starts with "Dialog", so TTitleAccess treats this control as a separate form and
    // the search must not go below it to Memo9.
    auto *dialog = new TControl(u"Dialog1"_s, &form);
    auto *hidden = new TControl(u"Memo9"_s, dialog); // another form's own
    // Translates directly, with no manager or translator. The section is [TMainForm] because the
    // form's LngClass class info takes the place of its C++ class name.
    core.TranslateComponent(&form, TTitleAccess());
    // A key given twice is read as its first line, both times.
    QCOMPARE(form.Label1->Caption, u"first"_s);
    QCOMPARE(form.Label1->Font->Size, 14);
    // A control renamed by a line is found by its new name from the next line on.
    QCOMPARE(form.Label1->objectName(), u"Renamed"_s);
    QCOMPARE(form.Label1->Lines, QStringList{u"r"_s});
    QCOMPARE(static_cast<TControl *>(form.Grid->Columns[0])->Caption, u"A"_s);
    QCOMPARE(form.Memo1->Caption, u"memo"_s);
    QCOMPARE(hidden->Caption, QString());
}

// A property is looked for on the facade first and on the control itself when the facade lacks it.
void TstPolyglot::FacadeFirst()
{
    TTestForm form;
    const TTitleAccess access;
    ApplyPropertyPath(&form, u"Label1.Title"_s, u"'x'"_s, access);
    QCOMPARE(form.Label1->Caption, u"title:x"_s);
    // The facade has no Caption, so this write reaches the control directly and the text stays
    // without the "title:" prefix.
    ApplyPropertyPath(&form, u"Label1.Caption"_s, u"'y'"_s, access);
    QCOMPARE(form.Label1->Caption, u"y"_s);
    // The facade's own object name is not the control's.
    ApplyPropertyPath(&form, u"Label1.objectName"_s, u"'Renamed'"_s, access);
    QCOMPARE(form.Label1->objectName(), u"Renamed"_s);
    // Another form's components are its own, even when its name comes first.
    auto *dialog = new TControl(u"Dialog1"_s, form.Label1->parent());
    // The dialog sits under Panel1, which was created before Grid, so a search in child order
    // meets this label first. It must be skipped in favour of the one below Grid.
    auto *dialogLabel = new TControl(u"Label7"_s, dialog);
    auto *ownLabel = new TControl(u"Label7"_s, form.Grid);
    ApplyPropertyPath(&form, u"Label7.Caption"_s, u"'mine'"_s, access);
    ApplyPropertyPath(&form, u"Dialog1.Caption"_s, u"'not reached'"_s, access);
    QCOMPARE(ownLabel->Caption, u"mine"_s);
    QCOMPARE(dialogLabel->Caption, QString());
    QCOMPARE(dialog->Caption, QString());
    QCOMPARE(LngClassName(&form), u"TMainForm"_s);
    // Without an LngClass entry the C++ class name is used.
    QCOMPARE(LngClassName(form.Label1), u"TControl"_s);
}

void TstPolyglot::StartUpLanguage()
{
    {
        // The block ends this core's life before the next is built, as two cannot exist together.
        TbsCorePolyglot core;
        // The folder does not exist yet. That is no error: the core starts with no language and an
        // empty name, and string translation is on by default.
        QCOMPARE(core.LangsDir(), u"Language/"_s);
        QVERIFY(core.Languages().isEmpty());
        QCOMPARE(core.CurrentLang(), QString());
        QVERIFY(!core.HasLanguageFile());
        QVERIFY(core.TranslateResourceStrings());
    }
    // Destroying the core also clears the global pointer, so a new one can be created.
    QCOMPARE(TbsCorePolyglot::GetCorePolyglot(), nullptr);
    WriteLngFile(u"Language/Aaa.lng"_s, u"[X]\n"_s);
    WriteLngFile(u"Language/English.lng"_s, u"[X]\n"_s);
    {
        TbsCorePolyglot core;
        // English is preferred at start-up even though Aaa comes first by name.
        QCOMPARE(core.CurrentLang(), u"English"_s);
        QVERIFY(core.HasLanguageFile());
    }
    QFile::remove(u"Language/English.lng"_s);
    TbsCorePolyglot core;
    // With English gone, a language that is there is taken.
    QCOMPARE(core.CurrentLang(), u"Aaa"_s);
}

void TstPolyglot::SingleInstance()
{
    TbsCorePolyglot core;
    QVERIFY_THROWS_EXCEPTION(TLngError, TbsCorePolyglot());
    // The failed second construction must leave the first core registered.
    QCOMPARE(TbsCorePolyglot::GetCorePolyglot(), &core);
}

void TstPolyglot::SameLanguageTwice()
{
    WriteLngFile(u"L/Deutsch.lng"_s, u"[ResourceStrings]\n00100_a='Eins'\n"_s);
    TbsCorePolyglot core;
    TbsPolyglotManager manager;
    // Counts whole translation passes through the event that starts each of them.
    int passes = 0;
    manager.BeforeAllTranslate = [&](QObject *) { ++passes; };
    // The folder is stored with a closing slash, "L" becoming "L/". Changing it selects the only
    // language there and causes the first pass.
    manager.SetLangsDir(u"L"_s);
    QCOMPARE(manager.LangsDir(), u"L/"_s);
    QCOMPARE(manager.CurrentLang(), u"Deutsch"_s);
    QCOMPARE(passes, 1);
    // The file changes on disk behind the core's back, so the text tells whether it was read
    // again: "Eins" is the loaded copy, "Zwei" a new read.
    WriteLngFile(u"L/Deutsch.lng"_s, u"[ResourceStrings]\n00100_a='Zwei'\n"_s);
    manager.SetCurrentLang(u"Deutsch"_s);
    // "L/" equals the stored folder, so this is no change and starts no pass.
    manager.SetLangsDir(u"L/"_s);
    QCOMPARE(passes, 1);
    QCOMPARE(core.FindLngResourceString(100), u"Eins"_s);
    // Another spelling of the name is another selection: the file is read again.
    manager.SetCurrentLang(u"deutsch"_s);
    QCOMPARE(passes, 2);
    QCOMPARE(core.FindLngResourceString(100), u"Zwei"_s);
}

// Follows the selection across folders. A language that also exists in the new folder stays
// selected but is read from there; otherwise the start-up choice is made again.
void TstPolyglot::FolderChange()
{
    WriteLngFile(u"one/English.lng"_s, u"[ResourceStrings]\n00100_a='one English'\n"_s);
    WriteLngFile(u"one/German.lng"_s, u"[ResourceStrings]\n00100_a='one German'\n"_s);
    WriteLngFile(u"two/German.lng"_s, u"[ResourceStrings]\n00100_a='two German'\n"_s);
    WriteLngFile(u"two/French.lng"_s, u"[ResourceStrings]\n00100_a='two French'\n"_s);
    WriteLngFile(u"three/French.lng"_s, u"[ResourceStrings]\n00100_a='three French'\n"_s);
    TbsCorePolyglot core;
    core.SetLangsDir(u"one"_s);
    core.SelectLanguage(u"German"_s);
    QCOMPARE(core.FindLngResourceString(100), u"one German"_s);
    core.SetLangsDir(u"two"_s);
    QCOMPARE(core.CurrentLang(), u"German"_s);
    QCOMPARE(core.FindLngResourceString(100), u"two German"_s);
    // Folder three has neither German nor English, so its only language, French, is selected.
    core.SetLangsDir(u"three"_s);
    QCOMPARE(core.CurrentLang(), u"French"_s);
    QCOMPARE(core.FindLngResourceString(100), u"three French"_s);
    // An empty folder is the current directory.
    core.SetLangsDir(QString());
    // No slash is added to an empty folder, as "/" would mean the root. The temporary directory
    // itself holds only subfolders, so no language is found and the selection becomes empty.
    QCOMPARE(core.LangsDir(), QString());
    QVERIFY(core.Languages().isEmpty());
    QCOMPARE(core.CurrentLang(), QString());
}

void TstPolyglot::UnknownLanguageIgnored()
{
    WriteLngFile(u"L/English.lng"_s, u"[ResourceStrings]\n00100_a='en'\n"_s);
    TbsCorePolyglot core;
    core.SetLangsDir(u"L"_s);
    // A name without a file leaves the current language and its loaded strings in place.
    core.SelectLanguage(u"Klingon"_s);
    QCOMPARE(core.CurrentLang(), u"English"_s);
    QCOMPARE(core.FindLngResourceString(100), u"en"_s);
    // An empty name, unlike an unknown one, is accepted and switches translation off: the file is
    // unloaded and lookups find nothing.
    core.SelectLanguage(QString());
    QCOMPARE(core.CurrentLang(), QString());
    QVERIFY(!core.HasLanguageFile());
    QCOMPARE(core.FindLngResourceString(100), std::nullopt);
}

// A key's identifier is the part before the underscore, compared as a whole number after trimming.
// So " 65200 " and "00100" match 65200 and 100, while 652000 does not match 65200.
void TstPolyglot::ResourceStrings()
{
    WriteLngFile(u"L/English.lng"_s, u"[ResourceStrings]\n"
                                     "652000_x='no'\n"
                                     " 65200 _first='Hi'#33\n"
                                     "65200_second='Second'\n"
                                     "00100_caption='Padded'\n"
                                     "+101_signed='no'\n"
                                     "[TMainForm]\n"
                                     "65201_other='not here'\n"_s);
    TbsCorePolyglot core;
    core.SetLangsDir(u"L"_s);
    // The first of the two 65200 lines wins, and #33 adds the exclamation mark.
    QCOMPARE(core.FindLngResourceString(65200), u"Hi!"_s);
    QCOMPARE(core.FindLngResourceString(100), u"Padded"_s);
    // A signed number is not taken as an identifier.
    QCOMPARE(core.FindLngResourceString(101), std::nullopt);
    // Entry 65201 exists, but only outside the ResourceStrings section.
    QCOMPARE(core.FindLngResourceString(65201), std::nullopt);
}

void TstPolyglot::Redirection()
{
    // Read before any core exists, so this is the built-in text to compare with later.
    const QString russian = Str(TStr::Connect);
    WriteLngFile(u"Language/English.lng"_s, u"[ResourceStrings]\n00101_Strings_Connect='Connect'\n"_s);
    {
        TbsCorePolyglot core;
        // Building the core is enough to redirect Str.
        QCOMPARE(Str(TStr::Connect), u"Connect"_s);
        // The language file has no line for this string, so the built-in text shows.
        QCOMPARE(Str(TStr::Disconnect), u"Отключить"_s);
        // An entry with its own text keeps it.
        SetStringEntry(int(TStr::Connect), u"Direct"_s);
        QCOMPARE(Str(TStr::Connect), u"Direct"_s);
        // The direct text is taken away again, since it would otherwise hide the effect of the
        // switch tested next.
        SetStringEntry(int(TStr::Connect), std::nullopt);
        core.SetTranslateResourceStrings(false);
        QVERIFY(!core.TranslateResourceStrings());
        QCOMPARE(Str(TStr::Connect), russian);
        core.SetTranslateResourceStrings(true);
        QCOMPARE(Str(TStr::Connect), u"Connect"_s);
    }
    // The redirection ends with the core.
    QCOMPARE(Str(TStr::Connect), russian);
}

void TstPolyglot::ManagerEvents()
{
    WriteLngFile(u"L/English.lng"_s, u"[X]\n"_s);
    WriteLngFile(u"L/German.lng"_s, u"[X]\n"_s);
    TbsCorePolyglot core;
    TbsPolyglotManager manager;
    QStringList seen;
    bool cancel = true;
    // The last argument arrives false, and setting it to true cancels the change. A failing check
    // in here returns from the lambda only, so the test goes on but is still recorded as failed.
    manager.LangsDirChanging = [&](QObject *sender, const QString &from, const QString &to, bool &c) {
        QCOMPARE(sender, &manager);
        QVERIFY(!c);
        seen << u"dir %1 -> %2"_s.arg(from, to);
        c = cancel;
    };
    manager.CurrentLangChanging = [&](QObject *, const QString &from, const QString &to, bool &c) {
        seen << u"lang %1 -> %2"_s.arg(from, to);
        c = cancel;
    };
    manager.BeforeAllTranslate = [&](QObject *) { seen << u"before"_s; };
    manager.AfterAllTranslate = [&](QObject *) { seen << u"after"_s; };
    manager.SetLangsDir(u"L"_s);
    // The cancelled change left the folder alone, and the list checked below shows no pass for it.
    QCOMPARE(core.LangsDir(), u"Language/"_s);
    cancel = false;
    manager.SetLangsDir(u"L"_s);
    // Taking whichever language is not current makes the next assignment a real change.
    const QString first = core.CurrentLang();
    const QString other = first == u"English"_s ? u"German"_s : u"English"_s;
    // Goes through the property system, which must raise the same events as a direct setter call.
    manager.setProperty("CurrentLang", other);
    QCOMPARE(manager.property("CurrentLang").toString(), other);
    // The folder event appears twice, for the cancelled and the accepted attempt, and gives the
    // new folder as passed, without the slash. The language chosen by the folder change raises no
    // language event of its own.
    QCOMPARE(seen, (QStringList{u"dir Language/ -> L"_s, u"dir Language/ -> L"_s, u"before"_s, u"after"_s,
                                u"lang %1 -> %2"_s.arg(first, other), u"before"_s, u"after"_s}));
    manager.setProperty("TranslateResourceStrings", false);
    QVERIFY(!core.TranslateResourceStrings());
}

// A manager can be built without a core, but using it raises an error. Reading and writing report
// different texts, so both are compared in full.
void TstPolyglot::ManagerWithoutCore()
{
    TbsPolyglotManager manager;
    try {
        manager.CurrentLang();
        QFAIL("no error");
    } catch (const TLngError &e) {
        QCOMPARE(e.Text(), u"Core polyglot is not assigned."_s);
    }
    try {
        manager.SetLangsDir(u"x"_s);
        QFAIL("no error");
    } catch (const TLngError &e) {
        QCOMPARE(e.Text(), u"Core multi lang is not assigned"_s);
    }
    QVERIFY_THROWS_EXCEPTION(TLngError, manager.SetCurrentLang(u"x"_s));
    QVERIFY_THROWS_EXCEPTION(TLngError, manager.TranslateResourceStrings());
    manager.SetTranslateResourceStrings(true); // does nothing
}

void TstPolyglot::TranslatorAttachment()
{
    WriteLngFile(u"Language/English.lng"_s, u"[TMainForm]\nCaption='Translated'\n"_s);
    TbsCorePolyglot core;
    // Held by pointer so that this manager can be destroyed while its translator lives.
    auto first = std::make_unique<TbsPolyglotManager>();
    TbsPolyglotManager second;
    TTestForm form;
    auto *translator = new TbsPolyglotTranslator(&form);
    QStringList events;
    translator->BeforeTranslate = [&](QObject *) { events << u"before"_s; };
    translator->AfterTranslate = [&](QObject *) { events << u"after"_s; };
    // Without a manager the owner is not translated; joining one does not translate.
    translator->Loaded();
    QCOMPARE(form.Caption, QString());
    translator->SetManager(first.get());
    QCOMPARE(form.Caption, QString());
    // Joining another manager leaves the former one, so a translator is listed in one place at a
    // time.
    translator->SetManager(&second);
    QVERIFY(first->Translators().isEmpty());
    QCOMPARE(second.Translators(), QList<TbsPolyglotTranslator *>{translator});
    translator->Loaded();
    QCOMPARE(form.Caption, u"Translated"_s);
    // The first pair comes from the Loaded call without a manager: the events are raised even when
    // nothing is translated.
    QCOMPARE(events, (QStringList{u"before"_s, u"after"_s, u"before"_s, u"after"_s}));
    // A manager that goes detaches its translators; a translator that goes leaves its manager.
    translator->SetManager(first.get());
    first.reset();
    QCOMPARE(translator->Manager(), nullptr);
    translator->SetManager(&second);
    // Deleting a child takes it out of its parent's list, so the form does not delete it again.
    delete translator;
    QVERIFY(second.Translators().isEmpty());
}

QTEST_GUILESS_MAIN(TstPolyglot)
#include "tst_polyglot.moc"
