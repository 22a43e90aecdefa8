/*
 * Tests how a language file changes the main window, the string table and Qt's own texts, and what
 * stays Russian when no such file is usable. Most tests put a file into the temporary folders that
 * init() makes, then call StartWindow(), which creates the language object, creates the window and
 * joins the two. The file therefore has to be in place before that call. Defects() then walks the
 * resulting widgets for leftover Russian text and clipped captions. Two tests skip the window and
 * apply property paths straight to small hand-built forms.
 */
#include "guitest.h"
#include "lang/nlsm.h"
#include "lang/polyglot.h"
#include "lang/propertypath.h"
#include "lang/qttranslations.h"
#include "lang/strings.h"
#include "lngfiles.h"
#include "lngwidgets.h"
#include "mainwindow.h"
#include "programlanguage.h"
#include "radiogroup.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTreeWidget>

using namespace Qt::StringLiterals;
using namespace tl;

namespace {

// Starts from the source folder given by the build, because init() moves the current directory
// into a temporary folder.
const QString EnglishFile = QString::fromUtf8(QT_TESTCASE_SOURCEDIR) + u"/../lang/en/Velmora.lng"_s;

// One character from the Cyrillic block is enough, so "COM порт" counts as Russian while an empty
// text or "COM 1" does not.
bool Russian(const QString &text)
{
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() >= 0x0400 && c.unicode() <= 0x04FF; });
}

// Every text a visible control shows (and its accessible name) that is still Russian, and
// every single-line caption wider than its control.
QStringList Defects(QWidget &top)
{
    // Stays empty when nothing is wrong; otherwise the entries become the failure message, one
    // line per defect.
    QStringList found;
    // A control without a name cannot be reached from a language file: it needs one.
    auto name = [](QWidget *w) {
        return w->objectName().isEmpty() ? u"(unnamed %1)"_s.arg(QLatin1StringView(w->metaObject()->className()))
                                         : w->objectName();
    };
    auto check = [&](QWidget *w, const QString &what, const QString &text) {
        if (Russian(text))
            found << u"%1 %2: %3"_s.arg(name(w), what, text);
    };
    // The loop below never reads window titles, so the title is checked here.
    check(&top, u"title"_s, top.windowTitle());
    QList<QWidget *> widgets = top.findChildren<QWidget *>();
    // findChildren() descends through the whole tree but leaves out its starting widget, which has
    // an accessible name and tool tip as well.
    widgets.prepend(&top);
    for (QWidget *w : widgets) {
        // isVisibleTo() asks whether the widget would show if top did, so pages behind the current
        // tab are skipped. Dialogs held by the window are skipped too and need a call of their
        // own, in which they are top.
        if (!w->isVisibleTo(&top) || (w->isWindow() && w != &top))
            continue;
        check(w, u"accessible name"_s, w->accessibleName());
        check(w, u"tool tip"_s, w->toolTip());
        // Zero means no width is demanded, so edit fields, lists and tables can never be reported
        // as too narrow.
        int need = 0;
        // Covers push buttons, check boxes and radio buttons alike, since they share this base
        // class.
        if (auto *button = qobject_cast<QAbstractButton *>(w)) {
            check(w, u"text"_s, button->text());
            need = button->sizeHint().width();
        } else if (auto *label = qobject_cast<QLabel *>(w)) {
            check(w, u"text"_s, label->text());
            // A wrapping label can break its text into more lines, so its width hint proves
            // nothing about clipping.
            if (!label->wordWrap())
                need = label->sizeHint().width();
        } else if (auto *group = qobject_cast<QGroupBox *>(w)) {
            check(w, u"title"_s, group->title());
            // The size hint of a group box also reflects its contents, so only the title is
            // measured, with 8 pixels to spare: a title 100 pixels wide needs 108.
            need = group->fontMetrics().horizontalAdvance(group->title()) + 8;
        } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
            for (int i = 0; i < combo->count(); ++i)
                check(w, u"item"_s, combo->itemText(i));
        } else if (auto *edit = qobject_cast<QLineEdit *>(w)) {
            check(w, u"text"_s, edit->text());
        } else if (auto *memo = qobject_cast<QPlainTextEdit *>(w)) {
            check(w, u"text"_s, memo->toPlainText());
        } else if (auto *rich = qobject_cast<QTextEdit *>(w)) {
            // QPlainTextEdit does not derive from QTextEdit, which is why the two need separate
            // branches.
            check(w, u"text"_s, rich->toPlainText());
        } else if (auto *tabs = qobject_cast<QTabBar *>(w)) {
            for (int i = 0; i < tabs->count(); ++i) {
                if (tabs->isTabVisible(i))
                    check(w, u"tab"_s, tabs->tabText(i));
            }
        } else if (auto *tree = qobject_cast<QTreeWidget *>(w)) {
            // The iterator also visits nested items, not just the top level; only the first column
            // is read.
            for (QTreeWidgetItemIterator it(tree); *it; ++it)
                check(w, u"item"_s, (*it)->text(0));
        } else if (auto *table = qobject_cast<QTableWidget *>(w)) {
            for (int c = 0; c < table->columnCount(); ++c) {
                // Hiding a column exempts its header only; the cells below are still read.
                if (!table->isColumnHidden(c)) {
                    check(w, u"header"_s, table->model()->headerData(c, Qt::Horizontal).toString());
                    // The header's spoken name is stored under its own role and can stay Russian
                    // while the visible caption is English.
                    check(w, u"header name"_s,
                          table->model()->headerData(c, Qt::Horizontal, Qt::AccessibleTextRole).toString());
                }
                for (int r = 0; r < table->rowCount(); ++r)
                    check(w, u"cell"_s, table->item(r, c) ? table->item(r, c)->text() : QString());
            }
        }
        // The width is only meaningful after a layout, which is why EnglishWindow() shows the
        // window and processes events before calling this.
        if (need > w->width())
            found << u"%1 does not fit: %2 of %3 pixels"_s.arg(name(w)).arg(need).arg(w->width());
    }
    return found;
}

// Builds a new button box on every call, so the caption comes from the translators installed at
// that moment and not from an earlier language.
QString YesText()
{
    QDialogButtonBox box(QDialogButtonBox::Yes);
    return box.button(QDialogButtonBox::Yes)->text();
}

} // namespace

class TstLanguage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs init() and cleanup() around every test and every data row, so no row sees the
    // files or the window of another.
    void init();
    void cleanup();

    void WidgetVocabulary();
    void RadioGroupItems();
    void EnglishWindow_data();
    void EnglishWindow();
    void RussianByDefault();
    void UnreadableFileReported();
    void FormTextsWin();

private:
    // The reference returned stays valid until Window is reset, which EnglishWindow() does itself
    // near its end.
    TMainWindow &StartWindow(TMainWindow::TPageBuild build = TMainWindow::TPageBuild::WithWindow);

    std::unique_ptr<QTemporaryDir> Dir;
    QString OldCwd;
    // Handed to AttachMainWindow() as the program folder; it is deliberately not the current
    // directory, so tests can place a file in either.
    QString ProgramDir;
    // The window keeps using this through a plain pointer, so it must outlive Window. Being
    // declared earlier, it is also destroyed later.
    std::unique_ptr<TScriptedPrompter> Prompter;
    std::unique_ptr<TProgramLanguage> Language;
    std::unique_ptr<TMainWindow> Window;
};

void TstLanguage::init()
{
    Dir = std::make_unique<QTemporaryDir>();
    OldCwd = QDir::currentPath();
    QDir(Dir->path()).mkdir(u"cwd"_s);
    QDir(Dir->path()).mkdir(u"program"_s);
    ProgramDir = Dir->filePath(u"program"_s);
    QDir::setCurrent(Dir->filePath(u"cwd"_s));
    Prompter = std::make_unique<TScriptedPrompter>();
}

void TstLanguage::cleanup()
{
    // Undoes StartWindow() in reverse. Resetting an empty pointer does nothing, so tests that made
    // no window, or already dropped it, pass through here as well.
    Window.reset();
    Language.reset();
    // Must come before the folder is deleted: some systems refuse to remove a directory that is
    // still current.
    QDir::setCurrent(OldCwd);
    Dir.reset();
}

// The start-up order of tlconf: languages, window, module.
TMainWindow &TstLanguage::StartWindow(TMainWindow::TPageBuild build)
{
    Language = std::make_unique<TProgramLanguage>();
    // The /d switch gives the wide window with the firmware tab, so more controls are there to be
    // checked.
    Window = std::make_unique<TMainWindow>(QStringList{u"tlconf"_s, u"/d"_s}, Prompter.get(), build);
    // The prompter goes along so that a problem with the language file ends up in
    // Prompter->Errors, where the tests look for it.
    Language->AttachMainWindow(*Window, *Prompter, ProgramDir);
    return *Window;
}

// Applies one line of each supported kind to a form built by hand and reads the result back from
// the widgets.
void TstLanguage::WidgetVocabulary()
{
    QWidget form;
    // The parent gives the form ownership of the widget; the object name is what the first part of
    // a path is matched with.
    auto make = [&form](QWidget *w, const QString &name) {
        w->setParent(&form);
        w->setObjectName(name);
        return w;
    };
    auto *button = static_cast<QPushButton *>(make(new QPushButton(u"Кнопка"_s), u"Button1"_s));
    auto *label = static_cast<QLabel *>(make(new QLabel(u"Метка"_s), u"Label1"_s));
    auto *group = static_cast<QGroupBox *>(make(new QGroupBox(u"Группа"_s), u"Group1"_s));
    auto *check = static_cast<QCheckBox *>(make(new QCheckBox(u"Флаг"_s), u"Check1"_s));
    auto *combo = static_cast<QComboBox *>(make(new QComboBox, u"Combo1"_s));
    combo->addItems({u"один"_s, u"два"_s});
    // The second entry is chosen beforehand, so the later check shows that replacing the items
    // keeps the selection.
    combo->setCurrentIndex(1);
    auto *memo = static_cast<QPlainTextEdit *>(make(new QPlainTextEdit(u"старый"_s), u"Memo1"_s));
    auto *edit = static_cast<QLineEdit *>(make(new QLineEdit, u"Edit1"_s));
    auto *tabs = static_cast<QTabWidget *>(make(new QTabWidget, u"Pages"_s));
    auto *page = new QWidget;
    page->setObjectName(u"Page1"_s);
    // This page has no name and no line in the list, so its tab must keep the Russian caption.
    tabs->addTab(new QWidget, u"Первая"_s);
    tabs->addTab(page, u"Вторая"_s);
    auto *grid = static_cast<QTableWidget *>(make(new QTableWidget(2, 2), u"Grid1"_s));
    grid->setHorizontalHeaderLabels({u"А"_s, u"Б"_s});
    grid->setItem(0, 0, new QTableWidgetItem(u"строка"_s));
    auto *tree = static_cast<QTreeWidget *>(make(new QTreeWidget, u"Tree1"_s));
    auto *root = new QTreeWidgetItem(tree, {u"корень"_s});
    // The list below supplies only one string for the tree, so this child must keep its text.
    new QTreeWidgetItem(root, {u"лист"_s});

    // Values are written as in a language file: texts in single quotes, lists separated by commas,
    // numbers and True or False bare.
    const QList<std::pair<QString, QString>> lines = {
        {u"Caption"_s, u"'Form'"_s},
        {u"Button1.Caption"_s, u"'Push'"_s},
        {u"Button1.Hint"_s, u"'Pushes'"_s},
        {u"Label1.Caption"_s, u"'Tag'"_s},
        {u"Label1.Font.Name"_s, u"'Courier'"_s},
        {u"Label1.Font.Size"_s, u"14"_s},
        {u"Group1.Caption"_s, u"'Set'"_s},
        {u"Check1.Caption"_s, u"'Flag'"_s},
        {u"Check1.Checked"_s, u"True"_s},
        {u"Check1.Enabled"_s, u"False"_s},
        {u"Combo1.Items.Strings"_s, u"'one','two'"_s},
        {u"Memo1.Lines.Strings"_s, u"'first','second line'"_s},
        {u"Edit1.Text"_s, u"'typed'"_s},
        {u"Page1.Caption"_s, u"'Second'"_s},
        {u"Pages.ItemIndex"_s, u"1"_s},
        {u"Grid1.Columns.Items(1).Caption"_s, u"'B'"_s},
        {u"Grid1.Columns.Items(1).Width"_s, u"77"_s},
        {u"Grid1.Items.Strings"_s, u"'row'"_s},
        {u"Tree1.Items.Strings"_s, u"'root'"_s},
        {u"Button1.Width"_s, u"150"_s},
        {u"Button1.accessibleName"_s, u"'Push button'"_s},
    };
    for (const auto &[path, value] : lines)
        ApplyPropertyPath(&form, path, value, WidgetPropertyAccess());
    // A path without a control name addresses the form itself.
    QCOMPARE(form.windowTitle(), u"Form"_s);
    QCOMPARE(button->text(), u"Push"_s);
    QCOMPARE(button->toolTip(), u"Pushes"_s);
    QCOMPARE(button->accessibleName(), u"Push button"_s);
    // Width arrives as a minimum, so a layout may still make the button wider.
    QCOMPARE(button->minimumWidth(), 150);
    QCOMPARE(label->text(), u"Tag"_s);
    QCOMPARE(label->font().family(), u"Courier"_s);
    QCOMPARE(label->font().pointSize(), 14);
    QCOMPARE(group->title(), u"Set"_s);
    QCOMPARE(check->text(), u"Flag"_s);
    QVERIFY(check->isChecked());
    QVERIFY(!check->isEnabled());
    QCOMPARE(combo->itemText(0), u"one"_s);
    QCOMPARE(combo->itemText(1), u"two"_s);
    QCOMPARE(combo->currentIndex(), 1);
    // The strings of a list become the lines of the memo, replacing the old text.
    QCOMPARE(memo->toPlainText(), u"first\nsecond line"_s);
    QCOMPARE(edit->text(), u"typed"_s);
    QCOMPARE(tabs->tabText(1), u"Second"_s);
    QCOMPARE(tabs->tabText(0), u"Первая"_s);
    QCOMPARE(tabs->currentIndex(), 1);
    // Items(1) counts from zero, so it is the second column.
    QCOMPARE(grid->model()->headerData(1, Qt::Horizontal).toString(), u"B"_s);
    QCOMPARE(grid->columnWidth(1), 77);
    QCOMPARE(grid->item(0, 0)->text(), u"row"_s);
    QCOMPARE(tree->topLevelItem(0)->text(0), u"root"_s);
    QCOMPARE(root->child(0)->text(0), u"лист"_s);

    // A dialog the form holds keeps its controls to itself; a panel does not.
    auto *dialog = new QDialog(&form);
    QVERIFY(WidgetPropertyAccess().SeparateForm(dialog));
    QVERIFY(!WidgetPropertyAccess().SeparateForm(group));
}

void TstLanguage::RadioGroupItems()
{
    QWidget form;
    auto *group = new TRadioGroup(u"Выбор"_s, {u"да"_s, u"нет"_s}, 1, &form);
    group->setObjectName(u"Opt0"_s);
    // Chosen before the captions change, to show below that the choice survives new texts.
    group->SetItemIndex(1);
    // Three strings for two buttons: the surplus 'extra' is dropped and no third button appears.
    ApplyPropertyPath(&form, u"Opt0.Items.Strings"_s, u"'yes','no','extra'"_s, WidgetPropertyAccess());
    ApplyPropertyPath(&form, u"Opt0.Caption"_s, u"'Choice'"_s, WidgetPropertyAccess());
    QCOMPARE(group->Items(), (QStringList{u"yes"_s, u"no"_s}));
    QCOMPARE(group->title(), u"Choice"_s);
    QStringList shown;
    // The captions are read from the buttons themselves, since Items() alone would not prove that
    // the user sees them.
    for (auto *button : group->findChildren<QAbstractButton *>())
        shown << button->text();
    QCOMPARE(shown, (QStringList{u"yes"_s, u"no"_s}));
    QCOMPARE(group->ItemIndex(), 1);
    ApplyPropertyPath(&form, u"Opt0.ItemIndex"_s, u"0"_s, WidgetPropertyAccess());
    QCOMPARE(group->ItemIndex(), 0);
}

void TstLanguage::EnglishWindow_data()
{
    QTest::addColumn<TMainWindow::TPageBuild>("build");
    QTest::newRow("pages built with the window") << TMainWindow::TPageBuild::WithWindow;
    // As tlconf starts: the pages and dialogs that come after the first show follow the
    // language file as well.
    QTest::newRow("pages built after the first show") << TMainWindow::TPageBuild::AfterFirstShow;
}

void TstLanguage::EnglishWindow()
{
    QFETCH(TMainWindow::TPageBuild, build);
    QVERIFY2(QFile::exists(EnglishFile), qPrintable(EnglishFile));
    // The copy has to exist before StartWindow(), which attaches the language.
    QVERIFY(QFile::copy(EnglishFile, ProgramDir + u"/Velmora.lng"_s));
    TMainWindow &w = StartWindow(build);
    if (build == TMainWindow::TPageBuild::AfterFirstShow) {
        QVERIFY(!w.HiddenPagesReady());
        // The tabs speak English from the first show, before their pages are in.
        QCOMPARE(Find<QTabWidget>(w, u"Pages"_s)->tabText(1), u"Indication"_s);
        w.show();
        // Runs the event loop while waiting, which lets the remaining pages get built; the checks
        // below need them.
        QTRY_VERIFY(w.HiddenPagesReady());
    }
    QVERIFY(Prompter->Errors.isEmpty());
    // The language is known by the file's name without its extension.
    QCOMPARE(Language->Core().CurrentLang(), u"Velmora"_s);

    // Every string table text has its English line.
    for (const QString &name : StringNames()) {
        const QString text = Str(TStr(*StringNumber(name)));
        // The message spells out the missing line, with the number padded to five digits: 100 for
        // AppCaption gives 00100_Strings_AppCaption.
        QVERIFY2(!Russian(text), qPrintable(u"%1 has no English text: add the line %2_Strings_%1='...' to "
                                            "lang/en/Velmora.lng"_s.arg(name)
                                                .arg(*StringNumber(name), 5, 10, QChar(u'0'))));
    }
    QCOMPARE(Str(TStr::Connect), u"Connect"_s);
    // The line breaks inside a text must survive the trip through the file.
    QCOMPARE(Str(TStr::FileOverwriteConfirm).count(u"\r\n"_s), 2);
    // Qt's own texts follow.
    QCOMPARE(YesText(), u"&Yes"_s);

    // The sound page's report speaks the window's language too.
    Find<QCheckBox>(w, u"CB_sndlog"_s)->setChecked(false);
    Find<QCheckBox>(w, u"CB_SNDnotwrite"_s)->setChecked(true);
    Find<QLineEdit>(w, u"E_snum"_s)->setText(u"9"_s);
    Find<QPushButton>(w, u"B_writeSNDsin"_s)->click();
    const QString report = Find<QPlainTextEdit>(w, u"M_SNDinfo"_s)->toPlainText();
    QVERIFY2(report.contains(u"Sine levels"_s) && !Russian(report), qPrintable(report));
    Find<QPlainTextEdit>(w, u"M_SNDinfo"_s)->clear();

    // Every page with every tab shown, and each dialog the window holds.
    auto *pages = Find<QTabWidget>(w, u"Pages"_s);
    // Tabs hidden by default are opened too, otherwise their pages would never be checked.
    for (int i = 0; i < pages->count(); ++i)
        pages->setTabVisible(i, true);
    // Shown, so every page lays itself out; what the checks read needs no exposed window.
    w.show();
    for (int i = 0; i < pages->count(); ++i) {
        pages->setCurrentIndex(i);
        // Lets the page just selected finish its layout, so that Defects() compares real widths.
        QCoreApplication::processEvents();
        const QStringList defects = Defects(w);
        QVERIFY2(defects.isEmpty(),
                 qPrintable(u"Page %1 of the English window (lang/en/Velmora.lng):\n"_s.arg(i) + defects.join(u'\n')));
        Shot(w, u"english-page%1"_s.arg(i));
    }
    // No two controls share a name in English either (Russian words that differ can
    // become one English word).
    const TAccessibleNames names = AccessibleNames(w);
    QVERIFY2(names.Shared.isEmpty(), qPrintable(names.Shared.join(u'\n')));
    for (QDialog *dialog : w.findChildren<QDialog *>()) {
        dialog->show();
        QCoreApplication::processEvents();
        const QStringList defects = Defects(*dialog);
        // Picture and hide come before the check, because a failing QVERIFY2 leaves the function
        // at once.
        Shot(*dialog, u"english-"_s + dialog->objectName());
        dialog->hide();
        QVERIFY2(defects.isEmpty(), qPrintable(defects.join(u'\n')));
    }

    // The run's end gives the string table its own texts back.
    Window.reset();
    Language.reset();
    QCOMPARE(Str(TStr::Connect), u"Подключить"_s);
    // The same text as before, now for another reason: without a translator Qt falls back to its
    // built-in English.
    QCOMPARE(YesText(), u"&Yes"_s);
}

void TstLanguage::RussianByDefault()
{
    // A language file elsewhere in the tree is not picked up.
    WriteLngFile(Dir->filePath(u"lang/en/Velmora.lng"_s), u"[TMainForm]\nCaption='English'\n"_s);
    TMainWindow &w = StartWindow();
    // An empty name means that no file was taken.
    QCOMPARE(Language->Module()->LngFileName, QString());
    QVERIFY(w.windowTitle().startsWith(u"Конфигуратор"_s));
    QCOMPARE(Find<QPushButton>(w, u"turnCOM"_s)->text(), u"Подключить"_s);
    // The check the English window passes finds the Russian one.
    const QStringList russian = Defects(w);
    // Guards the checker itself: if Defects() overlooked Russian text, the English test would pass
    // for nothing.
    QVERIFY(russian.size() > 20);
    QVERIFY(russian.filter(u"lblName text"_s).size() == 1);
    // Placed after the other checks, so a machine without Qt's translations skips only the last
    // one.
    if (Language->QtTexts().Language().isEmpty())
        QSKIP("Qt's Russian translations are not installed");
    QVERIFY2(Russian(YesText()), qPrintable(YesText()));
}

void TstLanguage::UnreadableFileReported()
{
    // A folder by the file's name exists but cannot be read as one.
    QDir().mkdir(u"Velmora.lng"_s);
    // The folder lies in the current directory, so the start-up comes across it; the window must
    // still open, in Russian, with exactly one error told.
    TMainWindow &w = StartWindow();
    QCOMPARE(Prompter->Errors.size(), 1);
    QVERIFY(Prompter->Errors.first().contains(u"Velmora.lng"_s));
    QVERIFY(w.windowTitle().startsWith(u"Конфигуратор"_s));
    QCOMPARE(Str(TStr::Connect), u"Подключить"_s);
}

// What a language file sets for a control stays, though its strings are linked after the
// form was translated; what it leaves alone comes from its strings.
void TstLanguage::FormTextsWin()
{
    // The section is written in lower case here and as TMainForm in RussianByDefault(): case must
    // not matter. Title and Connect text are the interesting pair, as the title is set twice and
    // the button only through its string.
    WriteLngFile(u"Velmora.lng"_s,
                 u"[tmainform]\nCaption='Station A'\nbtnUpdate.Caption='Scan'\nlblReader.Caption='Port'\n"
                 "[ResourceStrings]\n00100_Strings_AppCaption='Configurator'\n"
                 "00101_Strings_Connect='Go'\n"_s);
    TMainWindow &w = StartWindow();
    QVERIFY(Prompter->Errors.isEmpty());
    // The form's own line beats 'Configurator' from the string section.
    QCOMPARE(w.windowTitle(), u"Station A"_s);
    QCOMPARE(Find<QPushButton>(w, u"btnUpdate"_s)->text(), u"Scan"_s);
    // The form section has no line for this button, so it takes the Connect string, 'Go'.
    QCOMPARE(Find<QPushButton>(w, u"turnCOM"_s)->text(), u"Go"_s);
    // Fields are named by their labels, also when the file renamed the label.
    QCOMPARE(Find<QComboBox>(w, u"ComPorts"_s)->accessibleName(), u"Port"_s);
}

// Supplies main() with an application object and runs the private slots. The moc include after it
// is needed because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TstLanguage)
#include "tst_language.moc"
