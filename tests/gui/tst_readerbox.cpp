// A technician setting up readers one after another: readers plugged in and out while
// the window is open, ports typed by hand, one model after another, the end of a
// firmware update, and closing the window while a flow is still under way.
#include "control/readercontroller.h"
#include "devices/portfolders.h"
#include "emulatorport.h"
#include "guitest.h"
#include "lang/strings.h"
#include "mainwindow.h"
#include "radiogroup.h"
#include "readeremulator.h"
#include "settingspage.h"
#include "tlctlrun.h"
#include "tlemuprocess.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;
using namespace tl;

namespace {

// Answers like the scripted prompter, and lets a test act while a box is open.
class THookedPrompter : public TScriptedPrompter
{
public:
    std::function<void(const QString &)> WhileInformation;
    std::function<void(const QString &)> WhileQuestion;
    QStringList Order; // every box, in the order it was shown
    void Information(const QString &text) override
    {
        Order << text;
        TScriptedPrompter::Information(text);
        if (WhileInformation)
            WhileInformation(text);
    }
    void Error(const QString &text) override
    {
        Order << text;
        TScriptedPrompter::Error(text);
    }
    bool Confirm(const QString &text) override
    {
        Order << text;
        const bool answer = TScriptedPrompter::Confirm(text);
        if (WhileQuestion)
            WhileQuestion(text);
        return answer;
    }
};

QStringList Items(QComboBox *combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

} // namespace

class TestReaderBox : public QObject, private TWindowFixture<THookedPrompter>
{
    Q_OBJECT
private:
    QTemporaryDir Dir;

    TReaderController &Ctl() { return Window->Controller(); }
    QComboBox *Ports() { return Find<QComboBox>(*Window, u"ComPorts"_s); }
    QPushButton *Button(const QString &name) { return Find<QPushButton>(*Window, name); }
    QString Status() { return Find<QLabel>(*Window, u"l_Mode"_s)->text(); }
    QString PortFolder() const { return Dir.filePath(u"by-id"_s); }

    // Types a port into the list's field and presses "Подключить"; the automatic read
    // ends with its one message.
    void ConnectTyped(const QString &port)
    {
        QLineEdit *edit = Ports()->lineEdit();
        edit->selectAll();
        QTest::keyClicks(edit, port);
        QSignalSpy flows(&Ctl(), &TReaderController::FlowEnded);
        Button(u"turnCOM"_s)->click();
        TL_WAIT_COMPARE(flows.size(), 1, 15000);
        QCOMPARE(Prompter->Infos, QStringList{Str(TStr::DataReadDone)});
        QVERIFY(Prompter->Errors.isEmpty());
        TL_WAIT_COMPARE(Status(), Str(TStr::ModeConnectedText), 5000);
        Prompter->Infos.clear();
    }
    void Disconnect()
    {
        Button(u"turnCOM"_s)->click();
        TL_WAIT_COMPARE(Status(), Str(TStr::NotConnected), 5000);
        QVERIFY(Prompter->Errors.isEmpty());
    }

private Q_SLOTS:
    void initTestCase()
    {
        InstallEmulatorPorts();
        QVERIFY(Dir.isValid());
        QVERIFY(QDir(Dir.path()).mkdir(u"by-id"_s));
        qputenv(PortDirsVariable, (Dir.filePath(u"missing"_s) + u':' + PortFolder()).toLocal8Bit());
    }
    void init() { Begin(); }
    void cleanup() { End(); }

    // Readers that appear in and leave a port folder show in the open window's list
    // within two seconds; the chosen one stays chosen while it is there, and one of them
    // connects by its link. tlctl lists the same entries.
    void portFolderFollowsReaders()
    {
        MakeShown();
        const QString a = QDir(PortFolder()).filePath(u"usb-ZVB_VERTO_TL-5410_A1-if00"_s);
        const QString b = QDir(PortFolder()).filePath(u"usb-ZVB_VERTO_TL-5310_B2-if00"_s);
        // A folder's entry is its path, naming the port once.
        const QString entryA = a;
        const QString entryB = b;
        QVERIFY(!Items(Ports()).contains(entryA));

        auto emuA = std::make_unique<test::TTlemu>();
        QVERIFY(emuA->Start({u"--no-pacing"_s, u"--model"_s, u"TL-5410"_s, u"--link"_s, a}));
        TL_WAIT_VERIFY(Items(Ports()).contains(entryA), 2000);
        Ports()->setCurrentIndex(Ports()->findText(entryA));
        Q_EMIT Ports()->activated(Ports()->currentIndex());
        QCOMPARE(Ctl().SelectedPort(), entryA);

        // A link that leads nowhere is no reader; a plain file is none either.
        QVERIFY(QFile::link(Dir.filePath(u"nowhere"_s), QDir(PortFolder()).filePath(u"dangling"_s)));
        QFile plain(QDir(PortFolder()).filePath(u"notes.txt"_s));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();

        test::TTlemu emuB;
        QVERIFY(emuB.Start({u"--no-pacing"_s, u"--model"_s, u"TL-5310"_s, u"--link"_s, b}));
        TL_WAIT_VERIFY(Items(Ports()).contains(entryB), 2000);
        QCOMPARE(Ports()->currentText(), entryA);
        QCOMPARE(Ctl().SelectedPort(), entryA);
        // Sorted as the list is: B's name comes first.
        QCOMPARE(Items(Ports()).filter(PortFolder()), (QStringList{entryB, entryA}));

        // tlctl lists them as the window does.
        const test::TRun run = test::Tlctl({u"ports"_s, u"--json"_s});
        QCOMPARE(run.Code, 0);
        QStringList listed;
        for (const QJsonValue &v : QJsonDocument::fromJson(run.Out.toUtf8()).array())
            if (v.toObject().value(u"port"_s).toString().startsWith(PortFolder()))
                listed << v.toObject().value(u"port"_s).toString() + u" | "_s +
                              v.toObject().value(u"description"_s).toString();
        listed.sort();
        QCOMPARE(listed, (QStringList{b + u" | "_s, a + u" | "_s}));

        // The chosen reader is unplugged: it leaves the list, and the first entry is chosen.
        emuA.reset();
        TL_WAIT_VERIFY(!Items(Ports()).contains(entryA), 2000);
        QVERIFY(Ctl().SelectedPort() != entryA);
        QCOMPARE(Ports()->currentText(), Ctl().SelectedPort());

        // The other one connects by its link, and its model is what the reader says.
        Ports()->setCurrentIndex(Ports()->findText(entryB));
        Q_EMIT Ports()->activated(Ports()->currentIndex());
        QSignalSpy flows(&Ctl(), &TReaderController::FlowEnded);
        Button(u"turnCOM"_s)->click();
        TL_WAIT_COMPARE(flows.size(), 1, 15000);
        QCOMPARE(Find<QLabel>(*Window, u"name"_s)->text(), u"TL-5310"_s);
        QVERIFY(Prompter->Errors.isEmpty());
        Disconnect();
        QFile::remove(QDir(PortFolder()).filePath(u"dangling"_s));
        QFile::remove(QDir(PortFolder()).filePath(u"notes.txt"_s));

        // A reader plugged in while a port is being typed leaves the typing alone.
        Window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Window.get()));
        QLineEdit *edit = Ports()->lineEdit();
        edit->setFocus();
        TL_WAIT_VERIFY(edit->hasFocus(), 5000);
        edit->selectAll();
        QTest::keyClicks(edit, u"/dev/pts/9"_s);
        const QString c = QDir(PortFolder()).filePath(u"console"_s);
        QVERIFY(QFile::link(u"/dev/null"_s, c));
        TL_WAIT_VERIFY(Items(Ports()).contains(c), 2000);
        QCOMPARE(edit->text(), u"/dev/pts/9"_s);
        QFile::remove(c);
    }

    // A port the list does not offer is typed: a pseudo-terminal's path, an emulated
    // reader with options. It is connected as it is and stays chosen when the list changes.
    void typedPorts()
    {
        MakeShown();
        test::TTlemu emu;
        QVERIFY(emu.Start({u"--no-pacing"_s, u"--model"_s, u"TL-5320"_s}));
        const QString pty = emu.Port();
        QVERIFY2(pty.startsWith(u"/dev/"_s), qPrintable(pty));
        ConnectTyped(pty);
        QCOMPARE(Find<QLabel>(*Window, u"name"_s)->text(), u"TL-5320"_s);
        QCOMPARE(Ctl().SelectedPort(), pty);
        Disconnect();
        // Refreshing the list keeps what was typed.
        Button(u"btnUpdate"_s)->click();
        QCOMPARE(Ctl().SelectedPort(), pty);
        QCOMPARE(Ports()->currentText(), pty);

        // An emulated reader's options come with its name.
        const QString emulated = u"emu:TL-5410?device-id=ABCDEF0123456789"_s;
        ConnectTyped(emulated);
        QCOMPARE(Find<QLabel>(*Window, u"name"_s)->text(), u"TL-5410"_s);
        QCOMPARE(Find<QLabel>(*Window, u"uid"_s)->text(), u"ABCDEF0123456789"_s);
        QCOMPARE(Ctl().SelectedPort(), emulated);
    }

    // Each reader gets the settings page as its model shows it on a fresh start, whatever
    // reader was connected before.
    void modelAfterModel()
    {
        MakeShown();
        TSettingsPage &page = Window->SettingsPage();
        ConnectTyped(u"emu:TL-5420?no-pacing"_s);
        QVERIFY(!page.Opt0->isEnabled());
        QVERIFY(page.Opt5->isHidden());
        QVERIFY(page.Weigard->isHidden());
        QVERIFY(page.Opt6->isHidden());
        QVERIFY(!page.Opt7->isHidden());
        Disconnect();

        ConnectTyped(u"emu:TL-5310?no-pacing"_s);
        QVERIFY(page.Opt0->isEnabled());
        QCOMPARE(page.Opt0->ItemIndex(), 0);
        QVERIFY(!page.Opt5->isHidden());
        QVERIFY(page.Weigard->isHidden());
        QVERIFY(!page.Opt6->isHidden());
        QVERIFY(page.Opt7->isHidden());
        Shot(*Window, u"settings-TL-5310-after-TL-5420"_s);
        // Its own defaults, not the last reader's.
        Button(u"btnReset"_s)->click();
        QVERIFY(page.Opt11->isChecked());
        QVERIFY(page.Opt12->isChecked());
        Disconnect();

        // A reader of no known model: the page and the defaults as on a fresh start.
        ConnectTyped(u"emu:TL-5420?no-pacing"_s);
        Disconnect();
        Ctl().ApplyModelSetup(u"TL-9999"_s);
        QCOMPARE(Prompter->Errors, QStringList{Str(TStr::UnsupportedDevice)});
        QVERIFY(page.Opt0->isEnabled());
        QVERIFY(!page.Opt5->isHidden());
        QVERIFY(!page.Opt6->isHidden());
        QVERIFY(page.Opt7->isHidden());
        Button(u"btnReset"_s)->click();
        QCOMPARE(page.Opt14->value(), 5000);
    }

    // Closing while the reader restarts after a write asks first, though no frame is
    // outstanding then: the read-back is still to come. Answered No, the flow goes on to
    // its end.
    void closeDuringRestart()
    {
        MakeShown();
        // The reader is back between the first and the second reconnect attempt.
        const int restartMs = Ctl().Worker().Timings().ReconnectIntervalMs * 3 / 2;
        ConnectTyped(u"emu:TL-5410?no-pacing&restart-ms=%1"_s.arg(restartMs));
        Prompter->Answer = false;
        Button(u"btnSave"_s)->click();
        TL_WAIT_VERIFY(Ctl().Reconnecting(), 10000);
        QCOMPARE(Ctl().Outstanding(), 0);
        QVERIFY(!Window->close());
        QCOMPARE(Prompter->Questions, QStringList{Str(TStr::CloseDuringExchange)});
        QVERIFY(Window->isVisible());
        TL_WAIT_COMPARE(Prompter->Infos, QStringList{Str(TStr::DataReadDone)}, 15000);
        QVERIFY(Prompter->Errors.isEmpty());
        // Nothing outstanding: the window closes without a question.
        TL_WAIT_VERIFY(!Ctl().FlowOutstanding(), 5000);
        QVERIFY(Window->close());
        QCOMPARE(Prompter->Questions.size(), 1);
    }

    // One box at a time: closing while a box is open waits for the box; a flow that ends
    // while the close question is open shows its box after the question.
    void oneBoxAtATime()
    {
        MakeShown();
        bool closed = true;
        Prompter->WhileInformation = [&](const QString &) { closed = Window->close(); };
        ConnectTyped(u"emu:TL-5410?no-pacing&restart-ms=%1"_s.arg(test::FastReaderOptions().RestartMs));
        QVERIFY(!closed);
        QVERIFY(Prompter->Questions.isEmpty());
        QVERIFY(Window->isVisible());
        Prompter->WhileInformation = nullptr;

        // The close question stays open until the write's restart and read-back are over.
        Prompter->Answer = false;
        Prompter->WhileQuestion = [&](const QString &) {
            QTest::qWait(100);
            TL_WAIT_VERIFY(!Ctl().FlowOutstanding() && Ctl().StatusMode() == TReaderController::TMode::Idle, 15000);
        };
        Prompter->Order.clear();
        Button(u"btnSave"_s)->click();
        QVERIFY(!Window->close());
        TL_WAIT_COMPARE(Prompter->Infos, QStringList{Str(TStr::DataReadDone)}, 15000);
        QCOMPARE(Prompter->Order, (QStringList{Str(TStr::CloseDuringExchange), Str(TStr::DataReadDone)}));
    }
};

QTEST_MAIN(TestReaderBox)
#include "tst_readerbox.moc"
