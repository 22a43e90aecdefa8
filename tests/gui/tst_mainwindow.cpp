#include "control/readercontroller.h"
#include "emulatorport.h"
#include "guiprompter.h"
#include "guitest.h"
#include "journalreset.h"
#include "lang/strings.h"
#include "link/serialport.h"
#include "mainwindow.h"
#include "portfield.h"
#include "radiogroup.h"
#include "readeremulator.h"
#include "settingspage.h"
#include "texts.h"
#include "tlemuprocess.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace tl;
using tl::test::StrHead;

namespace {

// Back from a restart before the link first looks for it.
const QString EmuPort = test::FastEmulatorPort();

// A key pressed and released while Alt stays down (QTest would press and release Alt too).
void AltKey(QWidget &w, Qt::Key key, Qt::KeyboardModifiers more = {})
{
    const Qt::KeyboardModifiers mods = Qt::AltModifier | more;
    // A letter carries its text, as from a keyboard: a field that takes the key types it.
    const QString text = key >= Qt::Key_A && key <= Qt::Key_Z ? QString(QChar(u'a' + (key - Qt::Key_A))) : QString();
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(&w, &press);
    QApplication::sendEvent(&w, &release);
}

void AltUp(QWidget &w)
{
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
    QApplication::sendEvent(&w, &release);
}

} // namespace

class TestMainWindow : public QObject, private TWindowFixture<>
{
    Q_OBJECT
private:
    TSettingsPage &Page() { return Window->SettingsPage(); }

    void Connect() { ConnectWindow(*Window, EmuPort); }

private Q_SLOTS:
    void initTestCase() { InstallEmulatorPorts(); }
    void init() { Begin(); }
    void cleanup() { End(); }

    void startSwitches_data()
    {
        QTest::addColumn<QStringList>("parameters");
        QTest::addColumn<bool>("wide");
        QTest::addColumn<bool>("firmwareTab");
        QTest::addColumn<bool>("demo");
        QTest::newRow("none") << QStringList{} << false << false << false;
        QTest::newRow("/x") << QStringList{u"/x"_s} << false << true << false;
        QTest::newRow("/X") << QStringList{u"/X"_s} << false << true << false;
        QTest::newRow("/d") << QStringList{u"/d"_s} << true << true << false;
        QTest::newRow("/D then /x") << QStringList{u"/D"_s, u"/x"_s} << true << true << false;
        QTest::newRow("-x") << QStringList{u"-x"_s} << false << false << false;
        QTest::newRow("/xx") << QStringList{u"/xx"_s} << false << false << false;
        QTest::newRow("/x second") << QStringList{u"foo"_s, u"/x"_s} << false << false << false;
        QTest::newRow("--demo") << QStringList{u"--demo"_s} << false << false << true;
        QTest::newRow("--demo /d") << QStringList{u"--demo"_s, u"/d"_s} << true << true << true;
    }
    void startSwitches()
    {
        QFETCH(QStringList, parameters);
        QFETCH(bool, wide);
        QFETCH(bool, firmwareTab);
        QFETCH(bool, demo);
        TMainWindow &w = Make(parameters);
        QCOMPARE(w.windowTitle(), Str(TStr::AppCaption) + Str(TStr::ExtendedModeSuffix));
        QCOMPARE(w.NarrowWidth(), 871);
        QCOMPARE(w.WideWidth(), 1245);
        QCOMPARE(w.width(), wide ? 1245 : 871);
        QCOMPARE(w.Controller().DebugMode, wide);
        auto *pages = Find<QTabWidget>(w, u"Pages"_s);
        QVERIFY(pages->isTabVisible(0));
        QVERIFY(pages->isTabVisible(1));
        QVERIFY(!pages->isTabVisible(2));
        QCOMPARE(pages->isTabVisible(3), firmwareTab);
        QCOMPARE(pages->currentIndex(), 0);
        const QStringList ports = w.Controller().PortItems();
        QCOMPARE(ports.filter(u"emu:TL-5410"_s).size(), demo ? 1 : 0);
        auto *combo = Find<QComboBox>(w, u"ComPorts"_s);
        QCOMPARE(combo->count(), ports.size());
        QCOMPARE(combo->currentText(), ports.first());
        // The selection is the first entry as the list shows it.
        QCOMPARE(combo->currentIndex(), 0);
        QCOMPARE(w.Controller().SelectedPort(), combo->itemText(0));
        QCOMPARE(Find<QLabel>(w, u"l_Mode"_s)->text(), Str(TStr::NotConnected));
        QCOMPARE(Find<QPushButton>(w, u"turnCOM"_s)->text(), Str(TStr::Connect));
        QVERIFY(!Find<QPushButton>(w, u"btnLoad"_s)->isEnabled());
        QVERIFY(!Find<QPushButton>(w, u"SendCMD1"_s)->isEnabled());
        if (parameters.size() == 2 && wide)
            Shot(w, u"start-wide"_s);
        else if (parameters.isEmpty())
            Shot(w, u"start-narrow"_s);
    }

    void hiddenKeys()
    {
        TMainWindow &w = Make();
        auto *pages = Find<QTabWidget>(w, u"Pages"_s);
        AltKey(w, Qt::Key_X);
        QCOMPARE(w.width(), 871); // armed only
        AltKey(w, Qt::Key_S);
        QVERIFY(pages->isTabVisible(2));
        AltKey(w, Qt::Key_F, Qt::ShiftModifier);
        QVERIFY(pages->isTabVisible(3));
        AltKey(w, Qt::Key_X);
        QCOMPARE(w.width(), 1245);
        // Releasing Alt disarms: Alt+S afterwards does nothing.
        TMainWindow &w2 = Make();
        auto *pages2 = Find<QTabWidget>(w2, u"Pages"_s);
        AltKey(w2, Qt::Key_X);
        AltUp(w2);
        AltKey(w2, Qt::Key_S);
        QVERIFY(!pages2->isTabVisible(2));
        // Another key in between disarms as well; the button passes its keys on.
        AltKey(w2, Qt::Key_X);
        AltKey(w2, Qt::Key_Q);
        AltKey(w2, Qt::Key_X);
        QCOMPARE(w2.width(), 871);
        auto *update = Find<QPushButton>(w2, u"btnUpdate"_s);
        AltKey(*update, Qt::Key_X);
        AltKey(*update, Qt::Key_X);
        QCOMPARE(w2.width(), 1245);
        // The port list can be typed into; the sequence still works from there, and
        // types nothing.
        // The keys reach the list itself (it holds the focus and hands them to its field)
        // or the field.
        for (bool field : {false, true}) {
            TMainWindow &w3 = Make();
            auto *combo = Find<QComboBox>(w3, u"ComPorts"_s);
            QWidget *target = field ? static_cast<QWidget *>(combo->lineEdit()) : combo;
            const QString before = combo->currentText();
            AltKey(*target, Qt::Key_X);
            AltKey(*target, Qt::Key_S);
            QVERIFY(Find<QTabWidget>(w3, u"Pages"_s)->isTabVisible(2));
            AltKey(*target, Qt::Key_Q); // no sequence, still no text
            AltKey(*target, Qt::Key_X);
            AltKey(*target, Qt::Key_X);
            QCOMPARE(w3.width(), 1245);
            QCOMPARE(combo->currentText(), before);
            QCOMPARE(combo->lineEdit()->text(), before);
            // Plain letters are still typed.
            QKeyEvent plain(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, u"a"_s);
            QApplication::sendEvent(target, &plain);
            QCOMPARE(combo->lineEdit()->text(), before + u"a"_s);
        }
        // Clicking the tab shown takes the focus out of the port list.
        TMainWindow &w4 = MakeShown();
        w4.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w4));
        auto *combo = Find<QComboBox>(w4, u"ComPorts"_s);
        combo->setFocus(Qt::OtherFocusReason);
        TL_WAIT_VERIFY(combo->hasFocus(), 2000);
        QTabBar *tabs = Find<QTabWidget>(w4, u"Pages"_s)->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(tabs->currentIndex()).center());
        QVERIFY(!combo->hasFocus());
        QVERIFY(tabs->hasFocus());
        AltKey(*QApplication::focusWidget(), Qt::Key_X);
        AltKey(*QApplication::focusWidget(), Qt::Key_X);
        QCOMPARE(w4.width(), 1245);
    }

    // Widening moves the window left as far as it takes to stay on the screen.
    void wideningStaysOnScreen()
    {
        TMainWindow &w = Make();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QRect available = w.screen()->availableGeometry();
        w.move(available.right() - w.frameGeometry().width() + 1, available.top());
        AltKey(w, Qt::Key_X);
        AltKey(w, Qt::Key_X);
        QCOMPARE(w.width(), 1245);
        const QRect frame = w.frameGeometry();
        QVERIFY2(frame.left() >= available.left(), qPrintable(u"left %1"_s.arg(frame.left())));
        // A screen narrower than the window keeps its left edge in sight.
        QVERIFY(frame.right() <= available.right() || frame.left() == available.left());
    }

    // A typed value beyond a field's range is clamped, not refused keystroke by keystroke.
    void typedValuesClamped_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("value");
        QTest::newRow("auto repeat 70000") << u"Opt14"_s << u"70000"_s << 65535;
        QTest::newRow("length 99") << u"Opt2"_s << u"99"_s << 64;
        QTest::newRow("volume 250") << u"Opt9"_s << u"250"_s << 100;
        QTest::newRow("in range") << u"Opt14"_s << u"1234"_s << 1234;
    }
    void typedValuesClamped()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(int, value);
        TMainWindow &w = Make();
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        auto *spin = Find<QSpinBox>(w, field);
        spin->setFocus();
        spin->selectAll();
        QTest::keyClicks(spin, typed);
        // Read while the field still has the focus: the write takes the clamped value.
        w.Controller().UpdateFormToOptions();
        QCOMPARE(spin->value(), value);
        const int n = field.mid(3).toInt();
        QCOMPARE(w.Controller().Options().At(n).IntValue(), value);
        // Leaving the field shows the clamped value.
        spin->selectAll();
        QTest::keyClicks(spin, typed);
        Find<QPushButton>(w, u"btnReset"_s)->setFocus();
        QVERIFY(!spin->hasFocus());
        QCOMPARE(spin->text(), QString::number(value));
    }

    void settingsControls()
    {
        Make();
        TSettingsPage &p = Page();
        QCOMPARE(p.Opt2->maximum(), 64);
        QCOMPARE(p.Opt14->maximum(), 65535);
        QCOMPARE(p.Opt9->maximum(), 100);
        QCOMPARE(p.Opt10->maximum(), 100);
        QCOMPARE(p.Opt0->Count(), 2);
        QCOMPARE(p.Opt5->Count(), 3);
        QCOMPARE(p.Opt6->Count(), 3);
        QCOMPARE(p.Opt13->Count(), 2);
        QCOMPARE(p.Opt7->text(), Str(TStr::OptHashingTheSerialNumber));
        QVERIFY(p.Opt7->isHidden());
        // The table's own defaults.
        QCOMPARE(p.Opt13->ItemIndex(), 1);
        QCOMPARE(p.Opt14->value(), 5000);
        QCOMPARE(p.Opt9->value(), 30);
        QCOMPARE(p.Opt10->value(), 100);
        QCOMPARE(p.Opt0->ItemIndex(), 0);
        QVERIFY(!p.Opt5->isHidden());
        QVERIFY(p.Weigard->isHidden());
        QVERIFY(Find<QWidget>(*Window, u"JvPanel2"_s)->isVisibleTo(Window.get()));
        Find<QTabWidget>(*Window, u"Pages"_s)->setCurrentIndex(1);
        QVERIFY(!Find<QWidget>(*Window, u"JvPanel2"_s)->isVisibleTo(Window.get()));
    }

    // Values beyond a control's reach are clamped on the way in and written back as
    // the control holds them.
    void optionsThroughControls()
    {
        Make();
        TReaderController &c = Window->Controller();
        TOptionTable &o = c.Options();
        o.At(6).Value = u"FF"_s;    // TypeOfCard
        o.At(9).Value = u"FF"_s;    // Volume
        o.At(8).Value = u"02"_s;    // IRSensor
        o.At(0).Value = u"01"_s;    // Wiegand interface
        o.At(14).Value = u"E803"_s; // 1000 ms
        c.UpdateOptionsToForm();
        QCOMPARE(Page().Opt6->ItemIndex(), 2);
        QCOMPARE(Page().Opt9->value(), 100);
        QVERIFY(!Page().Opt8->isChecked());
        QCOMPARE(Page().Opt14->value(), 1000);
        QVERIFY(Page().Opt5->isHidden());
        QVERIFY(!Page().Weigard->isHidden());
        c.UpdateFormToOptions();
        QCOMPARE(o.At(6).Value, u"02"_s);
        QCOMPARE(o.At(9).Value, u"64"_s);
        QCOMPARE(o.At(8).Value, u"00"_s);
        QCOMPARE(o.At(14).Value, u"E803"_s);
        QCOMPARE(o.GetOptionsStr().size(), 32);
        Find<QPushButton>(*Window, u"btnReset"_s)->click();
        QCOMPARE(Page().Opt9->value(), 30);
        QVERIFY(!Page().Opt5->isHidden());
        QVERIFY(Page().Weigard->isHidden());
    }

    void modelSetup_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<bool>("opt5");
        QTest::addColumn<bool>("weigard");
        QTest::addColumn<bool>("opt6");
        QTest::addColumn<bool>("opt7");
        QTest::addColumn<bool>("opt0Enabled");
        // Starting from the state after creation with a Wiegand interface chosen.
        QTest::newRow("TL-5410") << u"TL-5410"_s << false << true << false << true << true;
        QTest::newRow("TL-5420") << u"TL-5420"_s << false << false << false << true << false;
        QTest::newRow("TL-5310") << u"TL-5310"_s << false << true << true << false << true;
        QTest::newRow("TL-5320") << u"TL-5320"_s << false << false << true << false << false;
    }
    void modelSetup()
    {
        QFETCH(QString, model);
        Make();
        TSettingsPage &p = Page();
        p.Opt0->SetItemIndex(1);
        Window->Controller().ApplyModelSetup(model);
        QTEST(!p.Opt5->isHidden(), "opt5");
        QTEST(!p.Weigard->isHidden(), "weigard");
        QTEST(!p.Opt6->isHidden(), "opt6");
        QTEST(!p.Opt7->isHidden(), "opt7");
        QTEST(p.Opt0->isEnabled(), "opt0Enabled");
        // The values stay; the new defaults come with the next reset.
        QCOMPARE(p.Opt14->value(), 5000);
        Find<QPushButton>(*Window, u"btnReset"_s)->click();
        QCOMPARE(p.Opt14->value(), 3000);
        QVERIFY(Prompter->Errors.isEmpty());
    }

    void settingsFiles()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(u"reader.xml"_s);
        Make();
        Page().Opt9->setValue(42);
        Prompter->File = path;
        Find<QPushButton>(*Window, u"btnToFile"_s)->click();
        QCOMPARE(Prompter->FileTitles, QStringList{Str(TStr::SaveToTitle)});
        QVERIFY(Prompter->Questions.isEmpty());
        QVERIFY(QFileInfo::exists(path));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray saved = f.readAll();
        f.close();

        // An existing file: No keeps it and leaves the options alone.
        Page().Opt9->setValue(77);
        Prompter->Answer = false;
        Find<QPushButton>(*Window, u"btnToFile"_s)->click();
        QCOMPARE(Prompter->Questions.size(), 1);
        QVERIFY(Prompter->Questions.first().contains(QFileInfo(path).absoluteFilePath()));
        QVERIFY(Prompter->Questions.first().startsWith(StrHead(TStr::FileOverwriteConfirm)));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), saved);
        f.close();
        QCOMPARE(Window->Controller().Options().At(9).Value, u"2A"_s); // 42 from the first save

        // Loading brings the saved value back into the control and marks the scenarios.
        Find<QPushButton>(*Window, u"btnFromFile"_s)->click();
        QCOMPARE(Prompter->FileTitles.last(), Str(TStr::LoadFromTitle));
        QCOMPARE(Page().Opt9->value(), 42);
        QVERIFY(Window->Controller().LightScensChanged);
        QVERIFY(Window->Controller().SoundScenChanged);

        // Cancel and a missing file do nothing.
        Page().Opt9->setValue(5);
        Prompter->File.clear();
        Find<QPushButton>(*Window, u"btnFromFile"_s)->click();
        Prompter->File = dir.filePath(u"missing.xml"_s);
        Find<QPushButton>(*Window, u"btnFromFile"_s)->click();
        QCOMPARE(Page().Opt9->value(), 5);
        QVERIFY(Prompter->Errors.isEmpty());
    }

    // Every failed save or load ends in one error box naming the file and the reason.
    void settingsFileFailures_data()
    {
        QTest::addColumn<QByteArray>("content"); // of the file loaded; empty: a save
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<int>("volume"); // Opt9 afterwards, from 5
        QTest::newRow("save over a folder") << QByteArray() << StrHead(TStr::FileSaveError) << QString() << 5;
        QTest::newRow("not XML") << QByteArray("volume=50\n") << StrHead(TStr::FileLoadError)
                                 << Str(TStr::SetFileElementAt).arg(QString(), u"1"_s) << 5;
        QTest::newRow("nested without end") << QByteArray("<Config><Option ID=\"Volume\">") +
                                                   QByteArray(100000, '\0').replace('\0', "<a>") + "</Option></Config>"
                                            << StrHead(TStr::FileLoadError) << StrHead(TStr::SetFileTooDeep) << 5;
        QByteArray crowded = "<Config><Option ID=\"Volume\"";
        for (int i = 0; i < 100000; ++i)
            crowded += " a" + QByteArray::number(i) + "=\"\"";
        QTest::newRow("100 000 attributes") << crowded + ">2A</Option></Config>" << StrHead(TStr::FileLoadError)
                                            << Str(TStr::SetFileTooManyAttributes).arg(32).arg(1) << 5;
        QTest::newRow("a value skipped")
            << QByteArray("<Config><Option ID=\"Volume\">2A</Option><Option ID=\"Brightness\">1</Option></Config>")
            << tl::test::StrPiece(TStr::SettingsFilePartlyRead, 1)
            << Str(TStr::SetFileElementIdAt).arg(u"Option"_s, u"Brightness"_s, u"1"_s) + u": "_s +
                   Str(TStr::SetFileOptionDigits).arg(2).arg(u"1"_s)
            << 42;
    }
    void settingsFileFailures()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, box);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"settings.xml"_s);
        if (content.isEmpty()) {
            QVERIFY(QDir().mkpath(path));
        } else {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        Make();
        Page().Opt9->setValue(5);
        Prompter->File = path;
        Find<QPushButton>(*Window, content.isEmpty() ? u"btnToFile"_s : u"btnFromFile"_s)->click();
        QCOMPARE(Prompter->Errors.size(), 1);
        const QString text = Prompter->Errors.first();
        QVERIFY2(text.contains(box) && text.contains(path) && text.contains(reason), qPrintable(text));
        QTEST(Page().Opt9->value(), "volume");
        // Only a file that was taken (in part) marks the scenarios for writing.
        QCOMPARE(Window->Controller().LightScensChanged, Page().Opt9->value() != 5);
        QVERIFY(Window->centralWidget()->isEnabled());
    }

    void noPortChosen()
    {
        Make();
        Window->Controller().RefreshPortList({});
        auto *combo = Find<QComboBox>(*Window, u"ComPorts"_s);
        QCOMPARE(combo->count(), 1);
        QCOMPARE(combo->currentText(), Str(TStr::PortNotSelected));
        Find<QPushButton>(*Window, u"turnCOM"_s)->click();
        QCOMPARE(Find<QLabel>(*Window, u"l_Mode"_s)->text(), Str(TStr::NotConnected));
        QVERIFY(Find<QPushButton>(*Window, u"turnCOM"_s)->isEnabled());
        QVERIFY(Window->centralWidget()->isEnabled());
    }

    void portOpenFails()
    {
        Make();
        Window->Controller().RefreshPortList({u"emu:TL-5410?no-such-option"_s});
        Find<QPushButton>(*Window, u"turnCOM"_s)->click();
        TL_WAIT_COMPARE(Prompter->Errors.size(), 1, 10000);
        QVERIFY(Prompter->Errors.first().startsWith(Str(TStr::PortOpenError)));
        TL_WAIT_COMPARE(Find<QLabel>(*Window, u"l_Mode"_s)->text(), Str(TStr::NotConnected), 5000);
        QVERIFY(Find<QPushButton>(*Window, u"turnCOM"_s)->isEnabled());
        QVERIFY(Window->centralWidget()->isEnabled());

        // A failed exchange shows the dot until 900 ms after the last failure.
        auto *dot = Find<QWidget>(*Window, u"ErrorDot"_s);
        QVERIFY(dot->isHidden());
        Window->Controller().Link().ShowErrorDot();
        QVERIFY(!dot->isHidden());
        TL_WAIT_VERIFY(dot->isHidden(), 3000);
    }

    // The whole round through the window: connect, see the reader's settings, change the
    // volume, write, and find it in the reader after its restart.
    void connectReadWrite()
    {
        Make({u"/x"_s});
        Window->show();
        QVERIFY(QTest::qWaitForWindowExposed(Window.get()));
        Connect();
        QCOMPARE(Prompter->Infos, QStringList{Str(TStr::DataReadDone)});
        QVERIFY(Prompter->Errors.isEmpty());
        QCOMPARE(Find<QLabel>(*Window, u"name"_s)->text(), u"TL-5410"_s);
        QVERIFY(!Find<QLabel>(*Window, u"uid"_s)->text().isEmpty());
        QVERIFY(!Find<QLabel>(*Window, u"sw_ver"_s)->text().isEmpty());
        QVERIFY(!Find<QLabel>(*Window, u"hw_ver"_s)->text().isEmpty());
        QCOMPARE(Find<QLabel>(*Window, u"l_Mode"_s)->text(), Str(TStr::ModeConnectedText));
        QCOMPARE(Find<QPushButton>(*Window, u"turnCOM"_s)->text(), Str(TStr::Disconnect));
        QVERIFY(!Find<QPushButton>(*Window, u"btnUpdate"_s)->isEnabled());
        QVERIFY(Find<QPushButton>(*Window, u"btnSave"_s)->isEnabled());
        QVERIFY(Window->centralWidget()->isEnabled());
        QCOMPARE(Find<QPlainTextEdit>(*Window, u"LogMemo"_s)->blockCount(), Window->Controller().LogMemo().size());

        // The reader's option block (the TL-5410's defaults) shows in the controls.
        TSettingsPage &p = Page();
        QCOMPARE(p.Opt0->ItemIndex(), 0);
        QCOMPARE(p.Opt2->value(), 24);
        QVERIFY(!p.Opt3->isChecked());
        QVERIFY(p.Opt4->isChecked());
        QCOMPARE(p.Opt6->ItemIndex(), 2);
        QVERIFY(p.Opt8->isChecked());
        QCOMPARE(p.Opt9->value(), 100);
        QCOMPARE(p.Opt10->value(), 100);
        QCOMPARE(p.Opt13->ItemIndex(), 1);
        QCOMPARE(p.Opt14->value(), 3000);
        // The TL-5410's set-up: no HID choices, the MIFARE hashing shown.
        QVERIFY(p.Opt5->isHidden());
        QVERIFY(p.Opt6->isHidden());
        QVERIFY(!p.Opt7->isHidden());
        QVERIFY(p.Opt7->isChecked());
        Shot(*Window, u"connected"_s);

        p.Opt9->setValue(37);
        Prompter->Infos.clear();
        TReaderController &c = Window->Controller();
        QSignalSpy flows(&c, &TReaderController::FlowEnded);
        Find<QPushButton>(*Window, u"btnSave"_s)->click();
        TL_WAIT_COMPARE(flows.size(), 1, 20000);
        QCOMPARE(Prompter->Infos, QStringList{Str(TStr::DataReadDone)});
        QVERIFY(Prompter->Errors.isEmpty());
        QString error;
        const auto reader = EmulatorFor(EmuPort, error);
        QVERIFY2(reader, qPrintable(error));
        QCOMPARE(reader->Memory(27 + 9, 1), QByteArray(1, char(37)));
        QCOMPARE(p.Opt9->value(), 37);
        QCOMPARE(Find<QLabel>(*Window, u"l_Mode"_s)->text(), Str(TStr::ModeConnectedText));
        QCOMPARE(Find<QLabel>(*Window, u"name"_s)->text(), u"TL-5410"_s);

        // Disconnecting clears the description (once the reconnect's ticks are over).
        TL_WAIT_VERIFY(!c.Reconnecting(), 5000);
        Find<QPushButton>(*Window, u"turnCOM"_s)->click();
        TL_WAIT_COMPARE(Find<QLabel>(*Window, u"l_Mode"_s)->text(), Str(TStr::NotConnected), 5000);
        QCOMPARE(Find<QPushButton>(*Window, u"turnCOM"_s)->text(), Str(TStr::Connect));
        QVERIFY(Find<QLabel>(*Window, u"name"_s)->text().isEmpty());
        QVERIFY(Find<QPushButton>(*Window, u"btnUpdate"_s)->isEnabled());
    }

    // Readers plugged in while one is connected show in the list at once, the connected
    // one staying selected; unplugging the connected one is told in the log and the status.
    void hotPlugWhileConnected()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        qputenv("TLCONF_PORT_DIRS", folder.path().toLocal8Bit());
        const auto unset = qScopeGuard([] { qunsetenv("TLCONF_PORT_DIRS"); });
        MakeShown();
        Connect();
        auto *ports = Find<QComboBox>(*Window, u"ComPorts"_s);
        const QString reader = folder.filePath(u"reader-2"_s);
        QVERIFY(QFile::link(u"/dev/null"_s, reader));
        TL_WAIT_VERIFY(ports->findText(reader, Qt::MatchStartsWith) >= 0, 5000);
        QCOMPARE(ports->currentText(), EmuPort);
        QCOMPARE(Window->Controller().SelectedPort(), EmuPort);
        QCOMPARE(Find<QLabel>(*Window, u"l_Mode"_s)->text(), Str(TStr::ModeConnectedText));
        QFile::remove(reader);
        TL_WAIT_VERIFY(ports->findText(reader, Qt::MatchStartsWith) < 0, 5000);

        QString error;
        const auto emulator = EmulatorFor(EmuPort, error);
        QVERIFY2(emulator, qPrintable(error));
        emulator->SetUnplugged(true);
        TL_WAIT_COMPARE(Find<QLabel>(*Window, u"l_Mode"_s)->text(),
                        Str(TStr::NotConnected) + u", "_s + Str(TStr::ReaderUnpluggedStatus), 5000);
        QVERIFY(Window->Controller().LogInfo().last().startsWith(StrHead(TStr::ReaderUnplugged)));
        QVERIFY(Prompter->Errors.isEmpty());
        // Connecting again clears the note.
        emulator->SetUnplugged(false);
        Connect();
        QCOMPARE(Find<QLabel>(*Window, u"l_Mode"_s)->text(), Str(TStr::ModeConnectedText));
    }

    // A port folder's entry is its path alone; a long one shows its start and its end in
    // the field (the text, what is connected, and the tooltip stay whole) until the user
    // edits it, and then the field shows the text as typed.
    void longPortName()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        qputenv("TLCONF_PORT_DIRS", folder.path().toLocal8Bit());
        const auto unset = qScopeGuard([] { qunsetenv("TLCONF_PORT_DIRS"); });
        const QString port = folder.filePath(u"usb-ZVB_VERTO_TL-5410_A5012345678901234567-if00"_s);
        QVERIFY(QFile::link(u"/dev/null"_s, port));
        MakeShown();
        Window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Window.get()));
        auto *ports = Find<QComboBox>(*Window, u"ComPorts"_s);
        TL_WAIT_VERIFY(ports->findText(port) >= 0, 5000);
        QCOMPARE(PortNameOf(port), port);
        ports->setCurrentIndex(ports->findText(port));
        Q_EMIT ports->activated(ports->currentIndex());
        QCOMPARE(Window->Controller().SelectedPort(), port);
        QCOMPARE(ports->currentText(), port);
        QCOMPARE(ports->toolTip(), port);

        auto *field = qobject_cast<TPortField *>(ports->lineEdit());
        QVERIFY(field);
        const auto elided = [&] {
            const QString shown = field->ShownText();
            return shown.contains(QChar(0x2026)) && shown.startsWith(QDir::rootPath()) && shown.endsWith(u"-if00"_s);
        };
        QVERIFY2(elided(), qPrintable(field->ShownText()));
        Shot(*Window, u"long-port-name"_s);
        // The focus coming to the list changes nothing; a key in the field shows it whole.
        ports->setFocus();
        TL_WAIT_VERIFY(ports->hasFocus(), 5000);
        QVERIFY2(elided(), qPrintable(field->ShownText()));
        QTest::keyClick(field, Qt::Key_End);
        QCOMPARE(field->ShownText(), port);
        QCOMPARE(field->text(), port);
        // Once the focus leaves, the elided form comes back.
        Find<QPushButton>(*Window, u"btnUpdate"_s)->setFocus();
        TL_WAIT_VERIFY(!ports->hasFocus(), 5000);
        QVERIFY2(elided(), qPrintable(field->ShownText()));
        QFile::remove(port);
    }

    void rawCommandPanel()
    {
        Make({u"/d"_s});
        Window->show();
        QVERIFY(QTest::qWaitForWindowExposed(Window.get()));
        Connect();
        // Debug mode skips the model set-up.
        QVERIFY(!Page().Opt6->isHidden());
        auto *dataVal = Find<QLineEdit>(*Window, u"DataVal"_s);
        QCOMPARE(Find<QLineEdit>(*Window, u"cmd"_s)->text(), Window->Controller().Cmd);
        QCOMPARE(dataVal->text(), Window->Controller().DataVal);
        auto *dataLen = Find<QSpinBox>(*Window, u"DataLen"_s);
        QCOMPARE(dataLen->minimum(), 16);
        QCOMPARE(dataLen->maximum(), 256);
        QCOMPARE(dataLen->singleStep(), 16);
        dataLen->stepDown();
        QCOMPARE(Window->Controller().DataLen, 240);

        auto *logInfo = Find<QPlainTextEdit>(*Window, u"LogInfo"_s);
        const int before = logInfo->blockCount();
        QSignalSpy answers(&Window->Controller(), &TReaderController::AnswerProcessed);
        // A memory read of the option block.
        Find<QLineEdit>(*Window, u"cmd"_s)->setText(u"04"_s);
        dataVal->setText(u"04001B10"_s);
        Find<QPushButton>(*Window, u"SendCMD1"_s)->click();
        TL_WAIT_COMPARE(answers.size(), 1, 5000);
        QCOMPARE(logInfo->blockCount(), before + 1);
        QVERIFY(logInfo->toPlainText().section(u'\n', -1).startsWith(Str(TStr::CommandSent) + u"C0020404"_s));
        TL_WAIT_VERIFY(Window->centralWidget()->isEnabled(), 5000);
        QCOMPARE(Find<QPlainTextEdit>(*Window, u"LogMemo"_s)->toPlainText().section(u'\n', -1),
                 answers.first().first().toString());
        // A broken command is refused with the reason, and the window stays usable.
        dataVal->setText(u"061"_s);
        Find<QPushButton>(*Window, u"SendCMD1"_s)->click();
        QCOMPARE(logInfo->toPlainText().section(u'\n', -1),
                 Str(TStr::BadCommand) + Str(TStr::OddHexDigits).arg(u"DATA"_s).arg(3));
        QVERIFY(Window->centralWidget()->isEnabled());
        QCOMPARE(Find<QLabel>(*Window, u"l_Mode"_s)->text(), Str(TStr::ModeConnectedText));

        // Enter in DATA sends as the button does.
        dataVal->setText(u"04001B10"_s);
        QTest::keyClick(dataVal, Qt::Key_Return);
        TL_WAIT_COMPARE(answers.size(), 2, 5000);
        QVERIFY(logInfo->toPlainText().section(u'\n', -1).startsWith(Str(TStr::CommandSent) + u"C0020404"_s));
        TL_WAIT_VERIFY(Window->centralWidget()->isEnabled(), 5000);
        // Many lines later the newest one is still in sight, and long lines wrap.
        for (int i = 0; i < 40; ++i)
            Window->Controller().AddLogInfo(u"line %1 "_s.arg(i) + QString(120, u'A'));
        QCOMPARE(logInfo->verticalScrollBar()->value(), logInfo->verticalScrollBar()->maximum());
        QVERIFY(logInfo->verticalScrollBar()->maximum() > 0);
        QVERIFY(!logInfo->horizontalScrollBar()->isVisible());
        QCOMPARE(logInfo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        Shot(*Window, u"raw-panel"_s);
    }

    // tlconf lists the ports and builds the pages that do not show first right after the
    // window comes up: then the window is the one built whole, tab for tab, port for port
    // and control for control.
    void pagesAfterFirstShow_data()
    {
        QTest::addColumn<QStringList>("parameters");
        QTest::newRow("none") << QStringList{};
        QTest::newRow("/x") << QStringList{u"/x"_s};
        QTest::newRow("--demo /d") << QStringList{u"--demo"_s, u"/d"_s};
    }
    void pagesAfterFirstShow()
    {
        QFETCH(QStringList, parameters);
        const auto look = [](TMainWindow &w) {
            QStringList lines;
            auto *pages = Find<QTabWidget>(w, u"Pages"_s);
            for (int i = 0; i < pages->count(); ++i)
                lines << u"tab %1 %2 %3 %4"_s.arg(i)
                             .arg(pages->tabText(i), pages->widget(i)->objectName())
                             .arg(pages->isTabVisible(i));
            lines << u"current %1, %2x%3"_s.arg(pages->currentIndex()).arg(w.width()).arg(w.height());
            auto *ports = Find<QComboBox>(w, u"ComPorts"_s);
            for (int i = 0; i < ports->count(); ++i)
                lines << u"port "_s + ports->itemText(i);
            lines << u"chosen "_s + ports->currentText() + u", "_s + w.Controller().SelectedPort();
            QStringList controls;
            for (QWidget *c : w.findChildren<QWidget *>())
                if (!c->objectName().isEmpty())
                    controls << u"%1 %2 '%3' %4 %5"_s
                                    .arg(QString::fromLatin1(c->metaObject()->className()), c->objectName(),
                                         c->accessibleName())
                                    .arg(c->isVisibleTo(&w))
                                    .arg(c->isEnabled());
            controls.sort();
            return lines + controls;
        };
        MakeShown(parameters);
        QVERIFY(Window->HiddenPagesReady());
        const QStringList whole = look(*Window);
        Window.reset();
        Window = std::make_unique<TMainWindow>(QStringList{u"tlconf"_s} + parameters, Prompter.get(),
                                               TMainWindow::TPageBuild::AfterFirstShow);
        QVERIFY(!Window->HiddenPagesReady());
        // The tab bar is whole from the start.
        auto *pages = Find<QTabWidget>(*Window, u"Pages"_s);
        QCOMPARE(pages->count(), 4);
        QCOMPARE(pages->tabText(1), u"Индикация"_s);
        Window->show();
        QTRY_VERIFY(Window->HiddenPagesReady());
        QCOMPARE(look(*Window), whole);
    }

    // Every control a user reads or sets is named on its own (its caption or its label),
    // not after the group it sits in, so a screen reader can tell one from another.
    void accessibleNames()
    {
        TMainWindow &w = Make({u"/d"_s});
        auto *pages = Find<QTabWidget>(w, u"Pages"_s);
        for (int i = 0; i < pages->count(); ++i)
            pages->setTabVisible(i, true);
        w.show();
        const TAccessibleNames names = AccessibleNames(w);
        QVERIFY2(names.Unnamed.isEmpty(), qPrintable(names.Unnamed.join(u", "_s)));
        QVERIFY2(names.Shared.isEmpty(), qPrintable(names.Shared.join(u"\n"_s)));
        // A field is named by its own label, a value by its caption.
        QCOMPARE(Page().Opt14->accessibleName(), Str(TStr::OptAutoRepeatPeriod));
        QCOMPARE(Find<QLabel>(w, u"uid"_s)->accessibleName(), u"ID устройства"_s);
        QCOMPARE(Find<QLineEdit>(w, u"addr"_s)->accessibleName(), u"ADRR"_s);
        // Groups of choices without a caption are named apart from the panel they sit in.
        QCOMPARE(Page().Opt0->accessibleName(), u"Тип интерфейса"_s);
        QCOMPARE(Page().Opt13->accessibleName(), u"Чтение карты"_s);
        // The port list is named by its caption and has its entry as the value; its
        // field has a name of its own.
        auto *ports = Find<QComboBox>(w, u"ComPorts"_s);
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(ports);
        QCOMPARE(list->role(), QAccessible::ComboBox);
        QCOMPARE(list->text(QAccessible::Name), u"Считыватель"_s);
        QCOMPARE(list->text(QAccessible::Value), ports->currentText());
        QVERIFY(list->actionInterface()->actionNames().contains(QAccessibleActionInterface::showMenuAction()));
        QCOMPARE(QAccessible::queryAccessibleInterface(ports->lineEdit())->text(QAccessible::Name),
                 u"Порт считывателя"_s);
        // The reader's description: the caption names each value, the value is told too.
        Connect();
        for (auto [value, caption] : {std::pair{u"name"_s, u"Тип устройства"_s},
                                      {u"uid"_s, u"ID устройства"_s},
                                      {u"sw_ver"_s, u"Версия прошивки"_s},
                                      {u"hw_ver"_s, u"ID прошивки"_s}}) {
            auto *label = Find<QLabel>(w, value);
            QVERIFY(!label->text().isEmpty());
            QAccessibleInterface *face = QAccessible::queryAccessibleInterface(label);
            QCOMPARE(face->text(QAccessible::Name), caption);
            QCOMPARE(face->text(QAccessible::Description), label->text());
        }
        QCOMPARE(Find<QLabel>(w, u"name"_s)->accessibleDescription(), u"TL-5410"_s);
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
