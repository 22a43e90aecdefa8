/*
 * Drives the scenario editor through its own buttons and fields and checks that the grid, the step
 * box and the store agree. Each test function gets a new prompter, store and editor from init(),
 * usually puts a scenario straight into the store, opens it with ShowScen() and edits it. Edits
 * show in the grid first, and StoreScen() carries them to the store, where the test looks again.
 * The last two tests drop that editor and use the one of a main window's page, so that the page's
 * marks and the write to an emulated reader are covered as well.
 */
#include "colorbutton.h"
#include "control/readercontroller.h"
#include "emulatorport.h"
#include "formsceneditor.h"
#include "guitest.h"
#include "indicationpage.h"
#include "lang/strings.h"
#include "mainwindow.h"
#include "readeremulator.h"
#include "scenpreview.h"
#include "tlemuprocess.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

using namespace Qt::StringLiterals;
using namespace tl;

namespace {

// Back from a restart before the link first looks for it.
const QString EmuPort = test::FastEmulatorPort();

// A scenario of `count` steps, step i with hue 10 i and i * 100 ms.
TLightScen Steps(int count, quint16 repeats = 0)
{
    TLightScen scen;
    scen.StepCount = quint16(count);
    // Steps count from 1. Steps(3) has the hues 10, 20 and 30 and lasts 100 + 200 + 300 = 600 ms;
    // the tests below tell by hue and duration which step ended up where.
    for (int i = 1; i <= count; ++i)
        scen.Step(i) = {quint16(10 * i), 100, 100, quint16(100 * i)};
    scen.Repeats = repeats;
    return scen;
}

} // namespace

class TestFormScenEditor : public QObject
{
    Q_OBJECT
private:
    // The editor is built on references to the other two, so it is declared last and destroyed
    // first.
    std::unique_ptr<TScriptedPrompter> Prompter;
    std::unique_ptr<TScenStore> Store;
    std::unique_ptr<TFormScenEditor> Editor;

    TFormScenEditor &E() { return *Editor; }
    // Rows are counted from 1 like the steps, while the table counts from 0. Column 0 holds the
    // step number, 1 the swatch, 2 the colour text and 3 the duration. The item must exist, as
    // item() gives null for an empty cell.
    QString Cell(int r, int column) { return E().LScenStrGrid->item(r - 1, column)->text(); }
    bool RowShown(int r) { return !E().LScenStrGrid->isRowHidden(r - 1); }
    QString StepTitle() { return E().GBstep->title(); }
    // The step box's title for a step ("_" for none).
    static QString Step(const QString &n) { return Str(TStr::ScenStep) + n; }

private Q_SLOTS:
    void initTestCase() { InstallEmulatorPorts(); }
    void init()
    {
        Prompter = std::make_unique<TScriptedPrompter>();
        Store = std::make_unique<TScenStore>();
        // Several tests rely on these defaults, scenario 8 above all: a red step and a black one,
        // 270 ms each.
        Store->LoadDefaultLightScens();
        Editor = std::make_unique<TFormScenEditor>(*Store, *Prompter);
        Editor->show();
        // Keyboard focus works only in an active window, and the tests that type into the fields
        // depend on focus moving between them.
        QApplication::setActiveWindow(Editor.get());
        QVERIFY(QTest::qWaitForWindowActive(Editor.get()));
    }
    void cleanup()
    {
        // The editor goes first, while the store and the prompter it refers to still exist.
        Editor.reset();
        Store.reset();
        Prompter.reset();
    }

    // A scenario the editor cannot show is offered for repair; refusing shows nothing.
    void repair()
    {
        // A default-made scenario has no steps, which is what the editor cannot show.
        Store->Light(19) = TLightScen{};
        Prompter->Answer = false;
        QVERIFY(!E().ShowScen(19));
        QCOMPARE(Prompter->Questions, QStringList{Str(TStr::ScenRepairQuestion)});
        // -1 means that no scenario is open.
        QCOMPARE(E().CurrentScenario(), -1);
        QCOMPARE(Store->Light(19).StepCount, 0);
        QVERIFY(Cell(1, 2).isEmpty());

        Prompter->Answer = true;
        QVERIFY(E().ShowScen(19));
        // An accepted repair is written to the store at once, without StoreScen(): one black step
        // of 0 ms.
        QCOMPARE(Store->Light(19).StepCount, 1);
        QCOMPARE(E().StepCount(), 1);
        QCOMPARE(StepTitle(), Step(u"1"_s));
        QCOMPARE(Cell(1, 2), u"%0,0,0"_s);
        QCOMPARE(E().LDuration->text(), u"0"_s);
        QCOMPARE(E().LColor->Color(), TColor(0));
        QCOMPARE(E().L_stepsnum->text(), Str(TStr::ScenStepsCount).arg(1).arg(15));

        // A step out of range cuts the scenario there.
        TLightScen broken = Steps(3);
        // 101 is just above the largest saturation, 100. Step 1 stays, step 2 is reset to an empty
        // step and step 3 no longer counts.
        broken.Step(2).S = 101;
        Store->Light(18) = broken;
        QVERIFY(E().ShowScen(18));
        QCOMPARE(Store->Light(18).StepCount, 1);
        QCOMPARE(Store->Light(18).Step(2), TLightStep{});
        // One step is left, so row 1 shows it, row 2 is the empty row for adding, and row 3 is
        // hidden.
        QVERIFY(RowShown(2));
        QVERIFY(!RowShown(3));
    }

    void opening()
    {
        QVERIFY(E().ShowScen(8));
        QCOMPARE(E().L_name->text(), u"[8] \""_s + Str(TStr::LightScenName8) + u"\""_s);
        QCOMPARE(E().SelectedRow(), 1);
        QCOMPARE(StepTitle(), Step(u"1"_s));
        QCOMPARE(E().LDuration->text(), u"270"_s);
        // TColor keeps red in the low byte, so red is 0x0000FF here and #FF0000 in the text field
        // below.
        QCOMPARE(E().LColor->Color(), TColor(0x0000FF));
        QCOMPARE(E().LColorRGB->text(), u"#FF0000"_s);
        QCOMPARE(E().LColorHSV->text(), u"0,100,100"_s);
        QCOMPARE(Cell(2, 2), u"%0,0,0"_s);
        QCOMPARE(Cell(2, 3), u"270"_s);
        // A screen reader reads the swatch as its colour.
        QCOMPARE(E().LScenStrGrid->item(1, 1)->data(Qt::AccessibleTextRole).toString(), u"%0,0,0"_s);
        // Its column shows no caption and still has a name.
        QVERIFY(E().LScenStrGrid->model()->headerData(1, Qt::Horizontal).toString().isEmpty());
        QCOMPARE(E().LScenStrGrid->model()->headerData(1, Qt::Horizontal, Qt::AccessibleTextRole).toString(),
                 u"Образец цвета"_s);
        QVERIFY(E().B_insertscenstep->isEnabled());
        QVERIFY(E().B_clonescenstep->isEnabled());
        QVERIFY(E().B_removescenstep->isEnabled());
        QVERIFY(E().B_prev->isEnabled());
        QCOMPARE(E().L_stepsnum->text(), Str(TStr::ScenStepsCount).arg(2).arg(15));
        Shot(E(), u"editor"_s);
        // Scenarios 1 and 20 are the ends of the range, where there is nothing before or after to
        // move to.
        QVERIFY(E().ShowScen(1));
        QVERIFY(!E().B_prev->isEnabled());
        QVERIFY(E().ShowScen(20));
        QVERIFY(!E().B_next->isEnabled());
    }

    // 254 stands for endless. Otherwise the spin box goes up to 99, or up to the stored value when
    // that is larger: 120 gives a maximum of 120, so opening a scenario does not cut its count.
    void repeats_data()
    {
        QTest::addColumn<int>("repeats");
        QTest::addColumn<bool>("endless");
        QTest::addColumn<int>("maximum");
        QTest::newRow("254") << 254 << true << 254;
        QTest::newRow("5") << 5 << false << 99;
        QTest::newRow("120") << 120 << false << 120;
    }
    void repeats()
    {
        QFETCH(int, repeats);
        QFETCH(bool, endless);
        QFETCH(int, maximum);
        // From a scenario that shows the other state, so the change is seen.
        Store->Light(2) = Steps(1, endless ? 3 : 254);
        QVERIFY(E().ShowScen(2));
        Store->Light(3) = Steps(1, quint16(repeats));
        // Moving on by the button loads scenario 3 into controls that still show scenario 2, so a
        // control that is not refreshed is noticed.
        E().B_next->click();
        QCOMPARE(E().CurrentScenario(), 3);
        QCOMPARE(E().CB_unlim->isChecked(), endless);
        QCOMPARE(E().UD_repeats->value(), repeats);
        QCOMPARE(E().UD_repeats->maximum(), maximum);
        QCOMPARE(E().UD_repeats->isEnabled(), !endless);
        QCOMPARE(E().E_repeats->text(), QString::number(repeats));
        QVERIFY(E().E_repeats->isReadOnly());
        // Storing without an edit must give back the same number, 120 included, although it is
        // above the usual 99.
        QVERIFY(E().StoreScen(3));
        QCOMPARE(int(Store->Light(3).Repeats), repeats);
        // The first click clears the box: the count falls to 0 with the usual maximum of 99. The
        // second sets it again and brings 254 back.
        if (endless) {
            E().CB_unlim->click();
            QCOMPARE(E().UD_repeats->value(), 0);
            QCOMPARE(E().UD_repeats->maximum(), 99);
            QVERIFY(E().UD_repeats->isEnabled());
            E().CB_unlim->click();
            QCOMPARE(E().UD_repeats->value(), 254);
            QVERIFY(!E().UD_repeats->isEnabled());
        }
    }

    void rowsFollowStepCount()
    {
        Store->Light(4) = Steps(1);
        Store->Light(5) = Steps(5);
        QVERIFY(E().ShowScen(4));
        QVERIFY(RowShown(2));
        QVERIFY(!RowShown(3));
        E().B_next->click();
        // Five steps show six rows, the sixth being the empty one for adding. The row number in
        // the message tells which row failed.
        for (int r = 1; r <= 15; ++r)
            QVERIFY2(RowShown(r) == (r <= 6), qPrintable(QString::number(r)));
        QCOMPARE(Cell(5, 3), u"500"_s);
        QVERIFY(Cell(6, 2).isEmpty());

        // Fifteen steps fill the grid: no empty row is left, so adding and copying are off while
        // removing stays possible.
        Store->Light(6) = Steps(15);
        E().B_next->click();
        QVERIFY(!E().B_insertscenstep->isEnabled());
        QVERIFY(!E().B_clonescenstep->isEnabled());
        QVERIFY(E().B_removescenstep->isEnabled());
    }

    // Follows the grid through adding, copying and removing, including the step numbers, the
    // selected row and the count of shown rows, all of which must move with the steps.
    void addCopyRemove()
    {
        Store->Light(7) = Steps(3);
        QVERIFY(E().ShowScen(7));
        // Add with the empty row after the last step selected: a black step of 0 ms at the end.
        E().SelectRow(4);
        QCOMPARE(StepTitle(), Step(u"_"_s));
        QVERIFY(!E().GBstep->isEnabled());
        E().B_insertscenstep->click();
        QCOMPARE(E().StepCount(), 4);
        QCOMPARE(Cell(4, 2), u"%0,0,0"_s);
        QCOMPARE(Cell(4, 3), u"0"_s);
        QCOMPARE(StepTitle(), Step(u"4"_s));
        QCOMPARE(E().SelectedRow(), 4);
        QVERIFY(RowShown(5));
        QVERIFY(!RowShown(6));
        QCOMPARE(E().L_stepsnum->text(), Str(TStr::ScenStepsCount).arg(4).arg(15));
        // Add in front of step 2.
        E().SelectRow(2);
        // The old step 2 (hue 20, 200 ms) moves down to row 3 and the numbers in column 0 are made
        // anew. The order is now hue 10, black, hue 20, hue 30, black.
        E().B_insertscenstep->click();
        QCOMPARE(E().StepCount(), 5);
        QCOMPARE(Cell(2, 2), u"%0,0,0"_s);
        QCOMPARE(Cell(3, 2), u"%20,100,100"_s);
        QCOMPARE(Cell(3, 0), u"3"_s);
        QCOMPARE(E().SelectedRow(), 2);
        QVERIFY(E().StoreScen(7));
        QCOMPARE(Store->Light(7).StepCount, 5);
        QCOMPARE(Store->Light(7).Step(3).Duration, 200);
        // The black step added at the end earlier has moved from place 4 to 5.
        QCOMPARE(Store->Light(7).Step(5).Duration, 0);

        // A copy of step 2 of three: four steps, 2 and 3 equal, 3 selected.
        Store->Light(9) = Steps(3);
        QVERIFY(E().ShowScen(9));
        E().SelectRow(2);
        // The copy goes below its original and becomes the selected row; the old step 3, hue 30,
        // moves to row 4.
        E().B_clonescenstep->click();
        QCOMPARE(E().StepCount(), 4);
        QCOMPARE(E().SelectedRow(), 3);
        QCOMPARE(StepTitle(), Step(u"3"_s));
        QCOMPARE(Cell(2, 2), Cell(3, 2));
        QCOMPARE(Cell(3, 3), u"200"_s);
        QCOMPARE(Cell(4, 2), u"%30,100,100"_s);
        QVERIFY(E().StoreScen(9));
        QCOMPARE(Store->Light(9).Step(2), Store->Light(9).Step(3));

        // Removing the middle step of three closes the gap.
        Store->Light(10) = Steps(3);
        QVERIFY(E().ShowScen(10));
        E().SelectRow(2);
        // The selection stays on row 2, which now holds the old step 3.
        E().B_removescenstep->click();
        QCOMPARE(E().StepCount(), 2);
        QCOMPARE(Cell(2, 2), u"%30,100,100"_s);
        QCOMPARE(Cell(2, 0), u"2"_s);
        QVERIFY(RowShown(3));
        QVERIFY(!RowShown(4));
        QCOMPARE(StepTitle(), Step(u"2"_s));

        // Removing the only step leaves none; stored so, the next opening offers repair.
        Store->Light(11) = Steps(1);
        QVERIFY(E().ShowScen(11));
        // StoreScen() accepts a scenario without steps; it is the next ShowScen() that asks about
        // it. The prompter is new for this test, so that is its first question.
        E().B_removescenstep->click();
        QCOMPARE(E().L_stepsnum->text(), Str(TStr::ScenStepsCount).arg(0).arg(15));
        QCOMPARE(StepTitle(), Step(u"_"_s));
        QVERIFY(!E().B_removescenstep->isEnabled());
        QVERIFY(!E().B_clonescenstep->isEnabled());
        QVERIFY(E().B_insertscenstep->isEnabled());
        QVERIFY(E().StoreScen(11));
        QCOMPARE(Store->Light(11).StepCount, 0);
        Prompter->Answer = false;
        QVERIFY(!E().ShowScen(11));
        QCOMPARE(Prompter->Questions.size(), 1);
    }

    // Each row types a colour into one of the two colour fields and a duration, then names the
    // grid's colour text and the duration that must be kept.
    void stepFields_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("color");
        QTest::addColumn<QString>("duration");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<int>("stored");
        QTest::newRow("rgb") << u"LColorRGB"_s << u"#00FF00"_s << u"1000"_s << u"%120,100,100"_s << 1000;
        // A leading $ marks a hexadecimal number: $10 is 16.
        QTest::newRow("hsv") << u"LColorHSV"_s << u"%240,100,80"_s << u"$10"_s << u"%240,100,80"_s << 16;
        // A duration has 16 bits, so 70000 is kept as 70000 - 65536 = 4464.
        QTest::newRow("low 16 bits") << u"LColorRGB"_s << u"#0000FF"_s << u"70000"_s << u"%240,100,100"_s << 4464;
        // 65536 is the first value that wraps, and it wraps to 0.
        QTest::newRow("65536") << u"LColorRGB"_s << u"#0000FF"_s << u"65536"_s << u"%240,100,100"_s << 0;
        // The comma makes this no whole number, and such a text counts as 0.
        QTest::newRow("no number") << u"LColorHSV"_s << u"0,0,100"_s << u"1,5"_s << u"%0,0,100"_s << 0;
    }
    void stepFields()
    {
        QFETCH(QString, edit);
        QFETCH(QString, color);
        QFETCH(QString, duration);
        QFETCH(QString, cell);
        QFETCH(int, stored);
        QVERIFY(E().ShowScen(12));
        E().SelectRow(2);
        auto *e = Find<QLineEdit>(E(), edit);
        e->setFocus(Qt::TabFocusReason);
        // With the old text selected, typing replaces it instead of adding to it.
        e->selectAll();
        QTest::keyClicks(e, color);
        // Taking the focus away from the colour field ends its editing before the step is applied.
        E().LDuration->setFocus(Qt::TabFocusReason);
        E().LDuration->selectAll();
        QTest::keyClicks(E().LDuration, duration);
        E().B_stepapply->click();
        QCOMPARE(Cell(2, 2), cell);
        // The field shows what the reader will get.
        QCOMPARE(E().LDuration->text(), QString::number(stored));
        QCOMPARE(Cell(2, 3), QString::number(stored));
        QVERIFY(E().StoreScen(12));
        const TLightStep &step = Store->Light(12).Step(2);
        // The store must hold the same colour as the grid's text, which is the HSV values after a
        // percent sign.
        QCOMPARE(u"%"_s + HSVToText(step.H, step.S, step.V), cell);
        QCOMPARE(int(step.Duration), stored);
    }

    // Fields that were not applied come back from the grid.
    void stepCancel()
    {
        QVERIFY(E().ShowScen(8));
        // Neither change is followed by B_stepapply, so the grid still has red and 270 ms to
        // restore from.
        E().LColor->SetColor(0x00FF00);
        E().LDuration->setText(u"5"_s);
        E().B_stepcancel->click();
        QCOMPARE(E().LColor->Color(), TColor(0x0000FF));
        QCOMPARE(E().LDuration->text(), u"270"_s);
        QCOMPARE(Cell(1, 2), u"%0,100,100"_s);
    }

    void badColorText()
    {
        QVERIFY(E().ShowScen(8));
        E().LColorRGB->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(E().LColorRGB, u"#GG0000"_s);
        // The changed background is the only sign of a bad text; no error box appears, as the last
        // check confirms.
        QCOMPARE(E().LColorRGB->palette().color(QPalette::Base), QColor(0xFF, 0xA0, 0x80));
        // Escape belongs to the edit: the text comes back and the editor stays open.
        QTest::keyClick(E().LColorRGB, Qt::Key_Escape);
        QCOMPARE(E().LColorRGB->text(), u"#FF0000"_s);
        QVERIFY(E().isVisible());
        QTest::keyClicks(E().LColorRGB, u"zz"_s);
        // Leaving the field with a bad text has the same effect as Escape: the last good colour
        // returns.
        E().LDuration->setFocus(Qt::TabFocusReason);
        QCOMPARE(E().LColorRGB->text(), u"#FF0000"_s);
        QCOMPARE(E().LColor->Color(), TColor(0x0000FF));
        QVERIFY(Prompter->Errors.isEmpty());
    }

    // The page opens the editor; what it reports decides the page's marks. Moving on and
    // then cancelling still reports a change, and the next opening starts where it is told.
    // The editor's swatch plays the steps as the grid holds them, before they are kept.
    void preview()
    {
        Store->Light(4) = Steps(3, 1);
        QVERIFY(E().ShowScen(4));
        TScenPreview *preview = E().Preview;
        // One repeat means the steps play twice: 2 * (100 + 200 + 300) = 1200 ms.
        QCOMPARE(preview->Timeline().Length(), 2 * 600);
        QCOMPARE(preview->ShownColor(), HSVToColor(10, 100, 100));
        E().SelectRow(1);
        E().LColor->SetColor(0xFF0000); // blue
        E().LDuration->setText(u"50"_s);
        E().B_stepapply->click();
        // The swatch may follow an edit with a delay, so the checks after edits wait for it
        // instead of comparing at once.
        QTRY_COMPARE(preview->ShownColor(), TColor(0xFF0000));
        // Step 1 went from 100 to 50 ms, so one pass is 50 + 200 + 300 = 550 ms.
        QCOMPARE(preview->Timeline().Length(), 2 * 550);
        E().SelectRow(3);
        E().B_removescenstep->click();
        // Without step 3 one pass is 50 + 200 = 250 ms.
        QTRY_COMPARE(preview->Timeline().Length(), 2 * 250);
        E().CB_unlim->click();
        QTRY_VERIFY(preview->Timeline().Endless());
        // Nothing was kept in the store on the way.
        QCOMPARE(Store->Light(4), Steps(3, 1));
        preview->Play();
        QVERIFY(preview->Playing());
        Shot(E(), u"scen-preview"_s);
        // Closing the editor stops it.
        E().btnCancel->click();
        QVERIFY(!preview->Playing());
    }

    // The click on btnEditScheme returns only once the editor is closed. What happens inside the
    // editor is therefore queued on a zero timer before the click; queued after it, nothing would
    // ever close the editor.
    void throughThePage()
    {
        Editor.reset();
        // The window is local, so it is gone before cleanup() destroys the prompter it was given.
        TMainWindow window({u"tlconf"_s}, Prompter.get());
        TIndicationPage &page = window.IndicationPage();
        TReaderController &ctl = window.Controller();
        TFormScenEditor &editor = page.ScenEditor();
        page.Button1->click();
        page.SelectScen(TScenKind::Light, 8);
        QStringList names;
        QTimer::singleShot(0, &editor, [&] {
            names << editor.L_name->text();
            editor.B_next->click();
            editor.btnCancel->click();
        });
        page.btnEditScheme->click();
        QVERIFY(ctl.LightScensChanged);
        // Moving on from 8 marks it as changed. Scenario 9 was opened but cancelled, so it gets no
        // mark.
        QVERIFY(ctl.LightMarked(8));
        QVERIFY(!ctl.LightMarked(9));

        // The flag and the marks outlast the editor, so they are cleared before the second opening
        // can be judged.
        ctl.LightScensChanged = false;
        ctl.ClearScenMarks();
        page.SelectScen(TScenKind::Light, 2);
        QTimer::singleShot(0, &editor, [&] {
            names << editor.L_name->text();
            editor.btnCancel->click();
        });
        page.btnEditScheme->click();
        // The second title shows that the editor opened at 2, the page's selection, and not at 9,
        // where it was left.
        QCOMPARE(names, (QStringList{u"[8] \""_s + Str(TStr::LightScenName8) + u"\""_s,
                                     u"[2] \""_s + Str(TStr::LightScenName2) + u"\""_s}));
        QVERIFY(!ctl.LightScensChanged);
        QVERIFY(!ctl.LightMarked(2));
    }

    // An edited scenario goes to the emulated reader and comes back equal.
    void writeToReader()
    {
        Editor.reset();
        // An emulated reader left from an earlier run could still hold written data, so the test
        // starts with none.
        ForgetEmulators();
        TMainWindow window({u"tlconf"_s}, Prompter.get());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        TIndicationPage &page = window.IndicationPage();
        TReaderController &ctl = window.Controller();
        TFormScenEditor &editor = page.ScenEditor();
        ctl.RefreshPortList({EmuPort});
        // The spy is set up before the click so that it cannot miss the end of the read that
        // connecting starts.
        QSignalSpy flows(&ctl, &TReaderController::FlowEnded);
        Find<QPushButton>(window, u"turnCOM"_s)->click();
        TL_WAIT_COMPARE(flows.size(), 1, 15000);
        Find<QTabWidget>(window, u"Pages"_s)->setCurrentIndex(1);

        // Scenario 1 carries no simple colour: it goes because the editor changed it.
        page.SelectScen(TScenKind::Light, 1);
        QTimer::singleShot(0, &editor, [&] {
            editor.SelectRow(1);
            editor.LColor->SetColor(0x00FF00);
            editor.LDuration->setText(u"750"_s);
            editor.B_stepapply->click();
            // The default scenario 1 has one step, so row 2 is the empty row and the new step goes
            // to the end.
            editor.SelectRow(2);
            editor.B_insertscenstep->click();
            // Only the colour is set for the new step, so its duration stays at the 0 ms it was
            // added with.
            editor.LColor->SetColor(0xFF0000);
            editor.B_stepapply->click();
            editor.UD_repeats->setValue(9);
            editor.btnSelect->click();
        });
        page.btnEditScheme->click();
        const TLightScen edited = ctl.Scens().Light(1);
        QCOMPARE(edited.StepCount, 2);
        QCOMPARE(edited.Repeats, 9);
        QCOMPARE(edited.Step(1), (TLightStep{120, 100, 100, 750}));
        QCOMPARE(edited.Step(2), (TLightStep{240, 100, 100, 0}));
        QCOMPARE(page.LScenStrGrid->rowCount(), 2);
        QVERIFY(page.ScenTree->topLevelItem(1)->child(0)->font(0).bold());

        page.btnSaveScens->click();
        // The count includes the read at connecting. Saving adds two flows, the write and the read
        // that follows it, which give the two messages checked next.
        TL_WAIT_COMPARE(flows.size(), 3, 30000);
        QCOMPARE(Prompter->Infos.mid(1), (QStringList{Str(TStr::DataWrittenDone), Str(TStr::DataReadDone)}));
        QVERIFY(Prompter->Errors.isEmpty());
        QString error;
        const auto reader = EmulatorFor(EmuPort, error);
        QVERIFY2(reader, qPrintable(error));
        // The emulator's own memory is compared too, so that a write and a read that are wrong in
        // the same way cannot hide each other. 124 bytes make the 248 digits of a light scenario.
        QCOMPARE(QString::fromLatin1(reader->Memory(124 + 887, 124).toHex().toUpper()), LightScenToHex(edited));
        // By now the store has been filled again by the read after the write, so this compares
        // what came back from the reader.
        QCOMPARE(ctl.Scens().Light(1), edited);
    }
};

QTEST_MAIN(TestFormScenEditor)
#include "tst_formsceneditor.moc"
