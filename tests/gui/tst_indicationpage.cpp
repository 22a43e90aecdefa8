#include "colorbutton.h"
#include "control/readercontroller.h"
#include "emulatorport.h"
#include "files.h"
#include "formcolorschemes.h"
#include "guitest.h"
#include "indicationpage.h"
#include "journalreset.h"
#include "lang/strings.h"
#include "mainwindow.h"
#include "readeremulator.h"
#include "scenpreview.h"
#include "settings/settingsfile.h"
#include "texts.h"
#include "tlemuprocess.h"

#include <QAccessible>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

using namespace Qt::StringLiterals;
using tl::test::FileBytes;
using namespace tl;

namespace {

// Back from a restart before the link first looks for it.
const QString EmuPort = test::FastEmulatorPort();
constexpr TColor Red = 0x0000FF, Green = 0x00FF00, DarkGreen = 0x008000, Blue = 0xFF0000;

void WriteAll(const QString &path, const QByteArray &data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

bool IsOrange(const QLineEdit *edit)
{
    return edit->palette().color(QPalette::Base) == QColor(0xFF, 0xA0, 0x80);
}

// The colour a grid cell is drawn in, taken from the middle of the cell.
QColor CellColor(QTableWidget *grid, int row, int column)
{
    const QRect cell = grid->visualRect(grid->model()->index(row, column));
    return grid->viewport()->grab().toImage().pixelColor(cell.center());
}

// Moves the focus from one widget to another as the Tab key would.
void FocusTo(QWidget *w)
{
    w->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
}

} // namespace

class TestIndicationPage : public QObject, private TWindowFixture<>
{
    Q_OBJECT
private:
    QTemporaryDir Dir;

    TIndicationPage &Page() { return Window->IndicationPage(); }
    TScenStore &Store() { return Window->Controller().Scens(); }
    TReaderController &Ctl() { return Window->Controller(); }

    // The window on the indication page, active.
    void MakeOnPage()
    {
        TWindowFixture::Make();
        Find<QTabWidget>(*Window, u"Pages"_s)->setCurrentIndex(1);
        Window->show();
        QApplication::setActiveWindow(Window.get());
        QVERIFY(QTest::qWaitForWindowActive(Window.get()));
    }

    // Types a text into a colour edit entered from elsewhere, then leaves it for the tree.
    // Typed and applied by leaving the edit, or by Enter with the focus staying in it.
    void TypeColor(QLineEdit *edit, const QString &text, bool enter = false)
    {
        FocusTo(edit);
        edit->selectAll();
        QTest::keyClicks(edit, text);
        if (enter) {
            QTest::keyClick(edit, Qt::Key_Return);
            QVERIFY(edit->hasFocus());
        } else {
            FocusTo(Page().ScenTree);
        }
    }

    QString FilePath(const QString &name) const { return Dir.filePath(name); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(Dir.isValid());
        InstallEmulatorPorts();
    }
    void init()
    {
        Begin();
        MakeOnPage();
    }
    void cleanup() { End(); }

    // The reset at start gives the visible buttons the colours they already have; their
    // edits show those colours all the same, as does the hidden WIEGAND row's.
    void startState()
    {
        TIndicationPage &p = Page();
        QCOMPARE(p.AcceptColor1->text(), u"#008000"_s);
        QCOMPARE(p.NotAcceptColor1->text(), u"#FF0000"_s);
        QCOMPARE(p.WaitColor_HSV->text(), u"0,100,100"_s);
        QCOMPARE(p.W_RGColor1->text(), u"#008000"_s);
        QCOMPARE(p.W_RGColor_HSV->text(), u"120,100,50"_s);
        QVERIFY(p.W_RGColor->isHidden());
        QCOMPARE(p.AcceptColor->Color(), DarkGreen);
        QCOMPARE(p.NotAcceptColor->Color(), Red);
        QCOMPARE(p.WaitColor->Color(), Red);
        QCOMPARE(p.StandartSound->toPlainText(), u"000000"_s);
        QVERIFY(!p.LoadLSScen->isEnabled());
        QVERIFY(!p.SaveLSScen->isEnabled());
        QVERIFY(!p.btnLoadScens->isEnabled());
        QVERIFY(!p.btnSaveScens->isEnabled());
        QVERIFY(p.LScenStrGrid->isHidden());
        QVERIFY(p.btnEditScheme->isHidden());
        QVERIFY(!p.SelScen->isHidden());
        QCOMPARE(p.ScenTree->topLevelItemCount(), 2);
        QCOMPARE(p.ScenTree->topLevelItem(0)->text(0), u"Звуковые сценарии"_s);
        QCOMPARE(p.ScenTree->topLevelItem(0)->child(19)->text(0), Str(TStr::SoundScenName) + u"20"_s);
        QCOMPARE(p.ScenTree->topLevelItem(1)->child(7)->text(0), Str(TStr::LightScenName8));
        QVERIFY(!Ctl().LightScensChanged);
        QVERIFY(!Ctl().SoundScenChanged);
        // Every name fits the tree: none is cut, nothing scrolls sideways.
        QCoreApplication::processEvents();
        QVERIFY2(
            p.ScenTree->header()->sectionSize(0) <= p.ScenTree->viewport()->width(),
            qPrintable(u"%1 > %2"_s.arg(p.ScenTree->header()->sectionSize(0)).arg(p.ScenTree->viewport()->width())));
        Shot(*Window, u"indication-start"_s);
    }

    void showScenarios()
    {
        TIndicationPage &p = Page();
        p.Button1->click(); // the built-in light scenarios
        p.SelectScen(TScenKind::Light, 8);
        QCOMPARE(p.SelectedLightScen(), 8);
        QVERIFY(p.LoadLSScen->isEnabled());
        QVERIFY(!p.LScenStrGrid->isHidden());
        QVERIFY(p.SelScen->isHidden());
        QVERIFY(p.btnEditScheme->isEnabled());
        QCOMPARE(p.LScenStrGrid->rowCount(), 2);
        // What the user reads is drawn as such, not greyed out; nothing in it is edited.
        QVERIFY(p.LScenStrGrid->isEnabled());
        QCOMPARE(p.LScenStrGrid->editTriggers(), QAbstractItemView::NoEditTriggers);
        QCOMPARE(p.LScenStrGrid->item(0, 2)->text(), u"%0,100,100"_s);
        QCOMPARE(p.LScenStrGrid->item(0, 3)->text(), u"270"_s);
        QCOMPARE(p.LScenStrGrid->item(1, 2)->text(), u"%0,0,0"_s);
        QCOMPARE(p.LScenStrGrid->item(1, 3)->text(), u"270"_s);
        QCOMPARE(CellColor(p.LScenStrGrid, 0, 1), QColor(Qt::red));
        QCOMPARE(CellColor(p.LScenStrGrid, 1, 1), QColor(Qt::black));
        // The hex text carries each step's colour on its H, S and V words.
        QCOMPARE(p.SelScen->toPlainText(), Store().GetLightStr(8));
        QTextCursor cursor(p.SelScen->document());
        cursor.setPosition(6);
        QCOMPARE(cursor.charFormat().foreground().color(), QColor(Qt::red));
        Shot(*Window, u"indication-light8"_s);

        // A colour text that does not parse is drawn as a blue cell.
        p.LScenStrGrid->item(1, 2)->setText(u"%400,0,0"_s);
        QCOMPARE(CellColor(p.LScenStrGrid, 1, 1), QColor(Qt::blue));

        // A root disables the file buttons and leaves the display alone.
        p.SelectScen(TScenKind::Light, 0);
        QVERIFY(!p.LoadLSScen->isEnabled());
        QVERIFY(!p.SaveLSScen->isEnabled());
        QVERIFY(!p.LScenStrGrid->isHidden());
        QCOMPARE(p.LScenStrGrid->rowCount(), 2);

        p.SelectScen(TScenKind::Sound, 1);
        QCOMPARE(p.SelectedLightScen(), 0);
        QVERIFY(p.LScenStrGrid->isHidden());
        QVERIFY(p.btnEditScheme->isHidden());
        QCOMPARE(p.SelScen->toPlainText(), Store().GetSoundStr(1, true));
        QCOMPARE(p.SelScen->toPlainText().size(), 96);
    }

    // The swatch plays the scenario shown, in real time, and follows its changes; its
    // timer runs only while it plays.
    void preview()
    {
        TIndicationPage &p = Page();
        TScenPreview *preview = p.Preview;
        QTimer *tick = preview->findChild<QTimer *>();
        QVERIFY(preview->isHidden());
        p.Button1->click();
        p.SelectScen(TScenKind::Light, 8); // red 270 ms, black 270 ms, once
        QVERIFY(!preview->isHidden());
        QCOMPARE(preview->ShownColor(), Red);
        QVERIFY(!preview->Playing());
        QVERIFY(!tick->isActive());
        QAccessibleInterface *swatch = QAccessible::queryAccessibleInterface(preview->Swatch());
        QCOMPARE(swatch->role(), QAccessible::Graphic);
        QCOMPARE(swatch->text(QAccessible::Name), u"Предпросмотр сценария"_s);
        QCOMPARE(swatch->text(QAccessible::Description), u"#FF0000 %0,100,100"_s);
        QCOMPARE(preview->accessibleName(), u"Предпросмотр сценария"_s);

        // Keyboard: the button is reached and pressed with the space bar.
        QCOMPARE(preview->PlayButton()->text(), u"Пуск"_s);
        preview->PlayButton()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(preview->PlayButton(), Qt::Key_Space);
        QVERIFY(preview->Playing());
        QCOMPARE(preview->PlayButton()->text(), u"Стоп"_s);
        Shot(*Window, u"indication-preview"_s);
        QCOMPARE(preview->ShownColor(), Red);
        QVERIFY(tick->isActive());
        QTRY_COMPARE(preview->ShownColor(), TColor(0));
        QCOMPARE(preview->Frame().Step, 2);
        // Played once: it rests on its first colour again and its timer stops.
        QTRY_VERIFY(!preview->Playing());
        QVERIFY(!tick->isActive());
        QCOMPARE(preview->ShownColor(), Red);

        // A simple colour changed on the page shows in the scenario it goes into at once.
        const TScenStepRef accept = SimpleColorPairs(TSimpleColor::Accept).front();
        p.SelectScen(TScenKind::Light, accept.Scen);
        qint64 stepStart = 0;
        for (int k = 1; k < accept.Step; ++k)
            stepStart += Store().Light(accept.Scen).Step(k).Duration;
        preview->Play();
        p.AcceptColor->SetColor(Blue);
        QCOMPARE(preview->Timeline().At(stepStart).Color, Blue);
        QVERIFY(preview->Playing());

        // A sound scenario has no preview: the swatch stops and goes.
        p.SelectScen(TScenKind::Sound, 1);
        QVERIFY(preview->isHidden());
        QVERIFY(!preview->Playing());
        QVERIFY(!tick->isActive());
    }

    void colorEdits_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("button");
        QTest::addColumn<TColor>("color");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<bool>("enter");
        QTest::newRow("hsv accept") << u"AcceptColor_HSV"_s << u"%120,100,100"_s << u"AcceptColor"_s << Green << true
                                    << false;
        QTest::newRow("rgb accept, lower case")
            << u"AcceptColor1"_s << u" 00ff00 "_s << u"AcceptColor"_s << Green << true << false;
        QTest::newRow("hsv refusal") << u"NotAcceptColor_HSV"_s << u"240,100,100"_s << u"NotAcceptColor"_s << Blue
                                     << true << false;
        QTest::newRow("rgb waiting") << u"WaitColor1"_s << u"#0000FF"_s << u"WaitColor"_s << Blue << true << false;
        QTest::newRow("same colour") << u"AcceptColor1"_s << u"#008000"_s << u"AcceptColor"_s << DarkGreen << false
                                     << false;
        QTest::newRow("rgb with Enter") << u"WaitColor1"_s << u"#0000FF"_s << u"WaitColor"_s << Blue << true << true;
        QTest::newRow("hsv with Enter") << u"NotAcceptColor_HSV"_s << u"240,100,100"_s << u"NotAcceptColor"_s << Blue
                                        << true << true;
    }

    void colorEdits()
    {
        QFETCH(QString, edit);
        QFETCH(QString, text);
        QFETCH(QString, button);
        QFETCH(TColor, color);
        QFETCH(bool, changed);
        QFETCH(bool, enter);
        TIndicationPage &p = Page();
        // Two-step scenarios 12 and 13 carry the accept colour in their second step.
        Store().LoadDefaultLightScens();
        Store().SetAcceptColor(DarkGreen);
        const TLightScen before3 = Store().Light(3);
        const TColor accept = p.AcceptColor->Color();
        auto *e = Find<QLineEdit>(p, edit);
        TypeColor(e, text, enter);
        QVERIFY(!IsOrange(e));
        QCOMPARE(Find<TColorButton>(p, button)->Color(), color);
        QCOMPARE(Ctl().LightScensChanged, changed);
        if (!changed) {
            QCOMPARE(Store().Light(3), before3);
            return;
        }
        // The row's edits show the colour in their plain forms.
        const QString row = button;
        QCOMPARE(Find<QLineEdit>(p, row + u"1"_s)->text(), ColorToRGBText(color));
        QCOMPARE(Find<QLineEdit>(p, row + u"_HSV"_s)->text(), ColorToHSVText(color));
        // Every step bound to the colour has it; the accept colour is the refusal's
        // neighbour in scenarios 12 and 13, and stays as it was.
        if (button == u"AcceptColor"_s) {
            for (int n : {3, 7, 9, 11, 15, 16, 17})
                QCOMPARE(Store().GetColorScen(n, 1), color);
            QCOMPARE(Store().GetColorScen(12, 2), color);
            QCOMPARE(Store().GetColorScen(13, 2), color);
            QCOMPARE(p.AcceptColor_HSV->text(), u"120,100,100"_s);
        } else {
            QCOMPARE(p.AcceptColor->Color(), accept);
            QCOMPARE(Store().GetAcceptColor(), accept);
        }
    }

    void badColorText()
    {
        TIndicationPage &p = Page();
        p.AcceptColor->SetColor(Blue);
        QCOMPARE(p.AcceptColor1->text(), u"#0000FF"_s);
        Ctl().LightScensChanged = false;
        FocusTo(p.AcceptColor1);
        p.AcceptColor1->selectAll();
        QTest::keyClicks(p.AcceptColor1, u"#GG0000"_s);
        QVERIFY(IsOrange(p.AcceptColor1));
        FocusTo(p.ScenTree);
        QCOMPARE(p.AcceptColor1->text(), u"#0000FF"_s);
        QVERIFY(!IsOrange(p.AcceptColor1));
        QCOMPARE(p.AcceptColor->Color(), Blue);
        QVERIFY(!Ctl().LightScensChanged);
        QVERIFY(Prompter->Errors.isEmpty());

        // Escape brings back the text held on entering, after any number of changes.
        FocusTo(p.AcceptColor_HSV);
        QTest::keyClicks(p.AcceptColor_HSV, u"1"_s);
        QTest::keyClick(p.AcceptColor_HSV, Qt::Key_Backspace);
        QTest::keyClicks(p.AcceptColor_HSV, u"xyz"_s);
        QVERIFY(IsOrange(p.AcceptColor_HSV));
        QTest::keyClick(p.AcceptColor_HSV, Qt::Key_Escape);
        QCOMPARE(p.AcceptColor_HSV->text(), u"240,100,100"_s);
        QVERIFY(!IsOrange(p.AcceptColor_HSV));

        // An edit that was empty when entered (the page always fills them; emptied here)
        // has nothing to go back to: the error is shown and the button keeps its colour.
        p.WaitColor1->clear();
        FocusTo(p.WaitColor1);
        QTest::keyClicks(p.WaitColor1, u"zz"_s);
        FocusTo(p.ScenTree);
        QCOMPARE(Prompter->Errors, QStringList{u"Invalid RGB"_s});
        QCOMPARE(p.WaitColor->Color(), Red);
        QVERIFY(p.WaitColor1->text().isEmpty());
    }

    void standardSound()
    {
        TIndicationPage &p = Page();
        Ctl().UpdateOptionsToForm();
        QVERIFY(!Ctl().SoundScenChanged);
        FocusTo(p.StandartSound);
        QTest::keyClicks(p.StandartSound, u"01"_s);
        QVERIFY(Ctl().SoundScenChanged);
        // Into the store with the settings copies.
        p.StandartSound->setPlainText(u"010203040506"_s);
        Ctl().UpdateFormToOptions();
        QCOMPARE(Store().GetStandardSoundStr(), u"010203040506"_s);
    }

    void scenarioFiles()
    {
        TIndicationPage &p = Page();
        p.Button1->click();
        const QString path = FilePath(u"light8.txt"_s);
        QFile::remove(path);
        p.SelectScen(TScenKind::Light, 8);
        Prompter->File = path;
        p.SaveLSScen->click();
        QCOMPARE(Prompter->FileTitles, QStringList{Str(TStr::SaveToTitle)});
        const QByteArray saved = FileBytes(path);
        QCOMPARE(saved.size(), 248 + 2);
        QVERIFY(saved.startsWith("0200"));
        QVERIFY(saved.endsWith("\r\n"));

        // Saving over it asks; No keeps the file.
        p.SelectScen(TScenKind::Light, 1);
        Prompter->Answer = false;
        p.SaveLSScen->click();
        QCOMPARE(Prompter->Questions.size(), 1);
        QVERIFY(Prompter->Questions.first().contains(QFileInfo(path).absoluteFilePath()));
        QCOMPARE(FileBytes(path), saved);

        // Into scenario 19: the same steps, scenario and root marked bold.
        p.SelectScen(TScenKind::Light, 19);
        p.LoadLSScen->click();
        QCOMPARE(Prompter->FileTitles.last(), Str(TStr::LoadFromTitle));
        QVERIFY(Prompter->Errors.isEmpty());
        QCOMPARE(Store().Light(19).StepCount, 2);
        QCOMPARE(Store().GetLightStr(19), Store().GetLightStr(8));
        QVERIFY(Ctl().LightMarked(19));
        QTreeWidgetItem *lightRoot = p.ScenTree->topLevelItem(1);
        QVERIFY(lightRoot->font(0).bold());
        QVERIFY(lightRoot->child(18)->font(0).bold());
        QVERIFY(!lightRoot->child(7)->font(0).bold());
        QVERIFY(!p.ScenTree->topLevelItem(0)->font(0).bold());
        QCOMPARE(p.LScenStrGrid->rowCount(), 2);
        QCOMPARE(p.btnSaveScens->isEnabled(), p.btnLoadScens->isEnabled());

        // A sound scenario's file does not fit a light scenario, nor trailing lines or blanks.
        const QString sound = FilePath(u"sound.txt"_s);
        WriteAll(sound, Store().GetSoundStr(1, true).toLatin1() + "\r\n");
        const QString trailing = FilePath(u"trailing.txt"_s);
        WriteAll(trailing, saved + "\r\n");
        const QString blanks = FilePath(u"blanks.txt"_s);
        WriteAll(blanks, saved.trimmed() + "  \r\n");
        const QString before = Store().GetLightStr(3);
        p.SelectScen(TScenKind::Light, 3);
        for (const QString &file : {sound, trailing, blanks}) {
            Prompter->File = file;
            p.LoadLSScen->click();
        }
        QCOMPARE(Prompter->Errors, QStringList(3, Str(TStr::BadScenFile)));
        QCOMPARE(Store().GetLightStr(3), before);
        QVERIFY(!Ctl().LightMarked(3));

        // ... but it fits a sound scenario.
        p.SelectScen(TScenKind::Sound, 4);
        Prompter->File = sound;
        p.LoadLSScen->click();
        QCOMPARE(Prompter->Errors.size(), 3);
        QVERIFY(Ctl().SoundMarked(4));
        QVERIFY(p.ScenTree->topLevelItem(0)->font(0).bold());

        // Cancel and a missing file do nothing.
        Prompter->File.clear();
        p.LoadLSScen->click();
        Prompter->File = FilePath(u"missing.txt"_s);
        p.LoadLSScen->click();
        QCOMPARE(Prompter->Errors.size(), 3);
    }

    // A scenario file that cannot be written or read ends in one box with its name and why.
    void scenarioFileFailures()
    {
        TIndicationPage &p = Page();
        const QString folder = FilePath(u"a folder"_s);
        QVERIFY(QDir().mkpath(folder));
        p.SelectScen(TScenKind::Light, 8);
        Prompter->File = folder;
        p.SaveLSScen->click(); // confirmed: the name exists
        QCOMPARE(Prompter->Errors.size(), 1);
        QVERIFY2(Prompter->Errors.last().startsWith(tl::test::StrHead(TStr::FileSaveError) +
                                                    QFileInfo(folder).absoluteFilePath()),
                 qPrintable(Prompter->Errors.last()));
        QVERIFY(QFileInfo(folder).isDir());

        const QString before = Store().GetLightStr(8);
        p.LoadLSScen->click();
        QCOMPARE(Prompter->Errors.size(), 2);
        QVERIFY2(Prompter->Errors.last().startsWith(tl::test::StrHead(TStr::FileLoadError) + folder),
                 qPrintable(Prompter->Errors.last()));
        QCOMPARE(Store().GetLightStr(8), before);
        QVERIFY(!Ctl().LightMarked(8));
    }

    // A file that changes the step an accept colour is read from changes that colour, and
    // with it every step it is written into.
    void fileChangesSimpleColor()
    {
        TIndicationPage &p = Page();
        p.Button1->click();
        TLightScen blue = Store().Light(3);
        blue.Step(1) = {240, 100, 100, 500};
        const QString path = FilePath(u"blue.txt"_s);
        WriteAll(path, LightScenToHex(blue).toLatin1() + "\r\n");
        QVERIFY(!Ctl().LightScensChanged);
        p.SelectScen(TScenKind::Light, 3);
        Prompter->File = path;
        p.LoadLSScen->click();
        QCOMPARE(p.AcceptColor->Color(), Blue);
        QCOMPARE(p.AcceptColor_HSV->text(), u"240,100,100"_s);
        for (int n : {7, 9, 11, 15, 16, 17})
            QCOMPARE(Store().GetColorScen(n, 1), Blue);
        QCOMPARE(Store().GetColorScen(12, 2), Blue);
        QVERIFY(Ctl().LightScensChanged);
    }

    // The simple colours and the standard sound travel with the settings copies: a
    // settings file shows them here.
    void settingsCopies()
    {
        TIndicationPage &p = Page();
        TScenStore other;
        TOptionTable options;
        other.SetStandardSoundStr(u"0100AABBCC00"_s);
        other.SetAcceptColor(Blue);
        other.SetNotAcceptColor(Green);
        other.SetWaitColor(DarkGreen);
        other.SetWRGColor(Red);
        const QString path = FilePath(u"settings.xml"_s);
        QVERIFY(WriteToXMLFile(path, options, other));
        Prompter->File = path;
        Find<QPushButton>(*Window, u"btnFromFile"_s)->click();
        QCOMPARE(p.StandartSound->toPlainText(), u"0100AABBCC00"_s);
        QCOMPARE(p.AcceptColor->Color(), Blue);
        QCOMPARE(p.NotAcceptColor->Color(), Green);
        QCOMPARE(p.WaitColor->Color(), DarkGreen);
        QCOMPARE(p.W_RGColor->Color(), Red);
        QCOMPARE(p.AcceptColor1->text(), u"#0000FF"_s);
        QVERIFY(Ctl().LightScensChanged);

        // Back the other way: what the page holds is what a settings file gets.
        p.WaitColor->SetColor(Green);
        p.StandartSound->setPlainText(u"000000"_s);
        Ctl().UpdateFormToOptions();
        QCOMPARE(Store().GetWaitColor(), Green);
        QCOMPARE(Store().GetColorScen(5, 1), Green);
        QCOMPARE(Store().GetStandardSoundStr(), u"000000"_s);

        // The reset puts the built-in colours back.
        Find<QPushButton>(*Window, u"btnReset"_s)->click();
        QCOMPARE(p.AcceptColor->Color(), DarkGreen);
        QCOMPARE(p.WaitColor->Color(), Red);
    }

    void colorSchemes_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<TColor>("accept");
        QTest::addColumn<TColor>("refusal");
        QTest::addColumn<TColor>("waiting");
        QTest::addColumn<QStringList>("hsv");
        // The refusal button is red already: it does not change, and its edits show red.
        QTest::newRow("classic + blue") << 2 << Green << Red << TColor(0xCC0000)
                                        << QStringList{u"120,100,100"_s, u"0,100,100"_s, u"240,100,80"_s};
        QTest::newRow("Схема 1") << 3 << TColor(0x1EB200) << TColor(0x0013E6) << TColor(0x660055)
                                 << QStringList{u"130,100,70"_s, u"5,100,90"_s, u"290,100,40"_s};
    }
    void colorSchemes()
    {
        QFETCH(int, row);
        QFETCH(TColor, accept);
        QFETCH(TColor, refusal);
        QFETCH(TColor, waiting);
        QFETCH(QStringList, hsv);
        TIndicationPage &p = Page();
        TFormColorSchemes &d = p.ColorSchemes();
        QCOMPARE(d.Schemes().size(), 7);
        Store().SetLightStr(1, QString()); // not bound to a simple colour: back to its default
        int chosen = -1;
        // The dialog is modal: it is answered from inside its own event loop.
        QTimer::singleShot(0, &d, [&] {
            QTest::mouseClick(d.ShemGrid->viewport(), Qt::LeftButton, {},
                              d.ShemGrid->visualRect(d.ShemGrid->model()->index(row - 1, 2)).center());
            chosen = d.SelectedRow();
            Shot(d, u"schemes"_s);
            d.btnSelect->click();
        });
        p.btnSelectScheme->click();
        QCOMPARE(chosen, row);
        QCOMPARE(d.SelectedRow(), 0);
        QCOMPARE(p.AcceptColor->Color(), accept);
        QCOMPARE(p.NotAcceptColor->Color(), refusal);
        QCOMPARE(p.WaitColor->Color(), waiting);
        QCOMPARE(p.W_RGColor->Color(), accept);
        QCOMPARE((QStringList{p.AcceptColor_HSV->text(), p.NotAcceptColor_HSV->text(), p.WaitColor_HSV->text()}), hsv);
        QCOMPARE(Store().Light(1).StepCount, 1);
        QCOMPARE(Store().GetColorScen(8, 1), refusal);
        QCOMPARE(Store().GetColorScen(8, 2), TColor(0)); // the default's dark step
        QCOMPARE(Store().GetColorScen(5, 1), waiting);
        QVERIFY(Ctl().LightScensChanged);
    }

    // Escape takes the choice back; "Выбрать" without a choice and "Отмена" change nothing.
    void colorSchemesCancelled()
    {
        TIndicationPage &p = Page();
        TFormColorSchemes &d = p.ColorSchemes();
        const QString before = Store().GetLightStr(8);
        QList<int> rows; // the chosen row after the click, and after Escape
        bool openAfterEscape = false;
        auto pick = [&](bool escape, QPushButton *close) {
            QTimer::singleShot(0, &d, [&, escape, close] {
                QTest::mouseClick(d.ShemGrid->viewport(), Qt::LeftButton, {},
                                  d.ShemGrid->visualRect(d.ShemGrid->model()->index(4, 0)).center());
                rows << d.SelectedRow();
                if (escape) {
                    QTest::keyClick(d.ShemGrid, Qt::Key_Escape);
                    rows << d.SelectedRow();
                    openAfterEscape = d.isVisible();
                }
                close->click();
            });
            p.btnSelectScheme->click();
        };
        pick(true, d.btnSelect);
        pick(false, d.btnCancel);
        QCOMPARE(rows, (QList<int>{5, 0, 5}));
        QVERIFY(openAfterEscape);
        QCOMPARE(d.SelectedRow(), 0);
        QCOMPARE(Store().GetLightStr(8), before);
        QCOMPARE(p.AcceptColor->Color(), DarkGreen);
        QVERIFY(!Ctl().LightScensChanged);
    }

    // Through the emulated reader: a scenario from a file, a changed colour and a changed
    // standard sound are written, and the read after the reader's restart brings them back.
    void writeToReader()
    {
        TIndicationPage &p = Page();
        Ctl().RefreshPortList({EmuPort});
        QSignalSpy flows(&Ctl(), &TReaderController::FlowEnded);
        Find<QPushButton>(*Window, u"turnCOM"_s)->click();
        TL_WAIT_COMPARE(flows.size(), 1, 15000);
        QVERIFY(p.btnLoadScens->isEnabled());
        QVERIFY(p.btnSaveScens->isEnabled());
        Find<QTabWidget>(*Window, u"Pages"_s)->setCurrentIndex(1);

        TLightScen custom;
        custom.StepCount = 3;
        custom.Step(1) = {30, 100, 100, 100};
        custom.Step(2) = {0, 0, 0, 200};
        custom.Step(3) = {200, 50, 50, 300};
        custom.Repeats = 7;
        const QString path = FilePath(u"custom.txt"_s);
        WriteAll(path, LightScenToHex(custom).toLatin1() + "\r\n");
        p.SelectScen(TScenKind::Light, 1);
        Prompter->File = path;
        p.LoadLSScen->click();
        TypeColor(p.NotAcceptColor_HSV, u"%240,100,100"_s);
        FocusTo(p.StandartSound);
        p.StandartSound->selectAll();
        QTest::keyClicks(p.StandartSound, u"0207010203040506FF"_s);

        Prompter->Infos.clear();
        p.btnSaveScens->click();
        QCOMPARE(Find<QLabel>(*Window, u"l_Mode"_s)->text(), Str(TStr::ModeExchangeText));
        TL_WAIT_COMPARE(flows.size(), 3, 30000);
        QCOMPARE(flows.at(1).at(0).toInt(), int(FlowWriteEnd));
        QCOMPARE(flows.at(1).at(1).toBool(), true);
        QCOMPARE(Prompter->Infos, (QStringList{Str(TStr::DataWrittenDone), Str(TStr::DataReadDone)}));
        QVERIFY(Prompter->Errors.isEmpty());
        QVERIFY(!Ctl().LightMarked(1));
        QVERIFY(!p.ScenTree->topLevelItem(1)->font(0).bold());

        QString error;
        const auto reader = EmulatorFor(EmuPort, error);
        QVERIFY2(reader, qPrintable(error));
        QCOMPARE(reader->Memory(124 * 1 + 887, 124).toHex().toUpper(), LightScenToHex(custom).toLatin1());
        QCOMPARE(Store().Light(1), custom);
        QCOMPARE(Store().GetNotAcceptColor(), Blue);
        QCOMPARE(Store().GetColorScen(13, 1), Blue);
        QCOMPARE(reader->Memory(47, 9).toHex().toUpper(), QByteArray("0207010203040506FF"));
        QCOMPARE(p.StandartSound->toPlainText(), u"0207010203040506FF"_s);
        QCOMPARE(p.NotAcceptColor->Color(), Blue);
    }

    // A standard sound typed with letters that are not hex digits is refused with its box;
    // nothing reaches the reader (it used to go out as zeros).
    void standardSoundNotHexIsRefused()
    {
        TIndicationPage &p = Page();
        Ctl().RefreshPortList({EmuPort});
        QSignalSpy flows(&Ctl(), &TReaderController::FlowEnded);
        Find<QPushButton>(*Window, u"turnCOM"_s)->click();
        TL_WAIT_COMPARE(flows.size(), 1, 15000);
        Find<QTabWidget>(*Window, u"Pages"_s)->setCurrentIndex(1);
        QString error;
        const auto reader = EmulatorFor(EmuPort, error);
        QVERIFY2(reader, qPrintable(error));
        const QByteArray before = reader->Memory(47, 48);
        QSignalSpy started(&Ctl(), &TReaderController::FlowStarted);

        FocusTo(p.StandartSound);
        p.StandartSound->selectAll();
        QTest::keyClicks(p.StandartSound, u"GGXX"_s);
        Prompter->Infos.clear();
        p.btnSaveScens->click();
        QCOMPARE(Prompter->Errors, QStringList{Str(TStr::StandardSoundInvalid)});
        QCOMPARE(started.size(), 0);
        QTest::qWait(200);
        QCOMPARE(reader->Memory(47, 48), before);
        QVERIFY(Prompter->Infos.isEmpty());
    }
};

QTEST_MAIN(TestIndicationPage)
#include "tst_indicationpage.moc"
