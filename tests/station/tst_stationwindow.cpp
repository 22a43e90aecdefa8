// The station window against tlemu readers on pseudo-terminals, plugged in and out as links
// appearing in and leaving a watched folder, the way /dev/serial/by-id behaves.
#include "../gui/guitest.h"
#include "pluggedreaders.h"
#include "stationwindow.h"
#include "tlctlrun.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace Qt::StringLiterals;
using namespace tl;
using namespace tl::test;

class TestStationWindow : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir Dir;
    QString Settings, Light8;
    std::unique_ptr<::TScriptedPrompter> Prompter;
    std::unique_ptr<TStationWindow> Window;
    std::unique_ptr<TPluggedReaders> Readers;

    QString WatchDir() const { return Readers->WatchDir(); }
    QString StartReader(const QString &id, const QStringList &extra = {}) { return Readers->Start(id, extra); }
    void Plug(const QString &name, const QString &port) { QVERIFY(Readers->Plug(name, port)); }
    void Unplug(const QString &name) { QVERIFY(Readers->Unplug(name)); }
    int WritesTo(const QString &id) const { return Readers->WritesTo(id); }
    QString Cell(int row, int column) const
    {
        const QTableWidgetItem *item = Window->Readers->item(row, column);
        return item ? item->text() : QString();
    }
    // The row whose device identifier this is; -1 when none.
    int RowOf(const QString &id) const
    {
        for (int row = 0; row < Window->RowCount(); ++row)
            if (Cell(row, TStationWindow::ColDeviceId) == id)
                return row;
        return -1;
    }
    bool AllEnded() const
    {
        const cli::TStationRun *run = Window->StationRun();
        return run && run->RunningCount() == 0;
    }
    void MakeWindow(const QStringList &args)
    {
        Window = std::make_unique<TStationWindow>(QStringList{u"tlconf"_s, u"--station"_s} + args, *Prompter);
        Window->show();
        QApplication::setActiveWindow(Window.get());
        QVERIFY(QTest::qWaitForWindowActive(Window.get()));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(Dir.isValid());
        Readers = std::make_unique<TPluggedReaders>(Dir.path());
        qputenv("XDG_DATA_HOME", QFile::encodeName(Dir.filePath(u"data"_s)));
        Settings = Dir.filePath(u"in.xml"_s);
        QCOMPARE(Tlctl({u"settings"_s, u"defaults"_s, u"--model"_s, u"TL-5410"_s, u"-o"_s, Settings}).Code, 0);
        Light8 = Dir.filePath(u"l8.scn"_s);
        QCOMPARE(Tlctl({u"scen"_s, u"make"_s, u"#00FF00:1000"_s, u"-o"_s, Light8}).Code, 0);
    }
    void init() { Prompter = std::make_unique<::TScriptedPrompter>(); }
    void cleanup()
    {
        Window.reset();
        Prompter.reset();
        Readers->Clear();
    }

    // Readers plugged in before and after "Старт": each written once, one row each, with
    // its stage and result; one plugged in again is not written again and keeps its row.
    void readersFromWatchedFolder()
    {
        const QString a = u"EMU00000000000A1"_s, b = u"EMU00000000000B2"_s;
        const QString inventory = Dir.filePath(u"inventory.csv"_s);
        const QString portA = StartReader(a), portB = StartReader(b);
        QVERIFY(!portA.isEmpty() && !portB.isEmpty());
        Plug(u"usb-a"_s, portA);
        MakeWindow({u"--settings"_s, Settings, u"--light"_s, u"8="_s + Light8, u"--watch-dir"_s, WatchDir(), u"--log"_s,
                    inventory});
        // The options fill the fields as tlctl station takes them.
        QCOMPARE(Window->SettingsFile->text(), Settings);
        QCOMPARE(Window->WatchDirs->text(), WatchDir());
        QCOMPARE(Window->LogFile->text(), inventory);
        const cli::TWriteFiles plan = Window->Plan();
        QCOMPARE(plan.Scens.size(), 1);
        QVERIFY(plan.Scens.first().Light);
        QCOMPARE(plan.Scens.first().N, 8);
        QVERIFY(!Window->btnStop->isEnabled());

        Window->btnStart->click();
        QVERIFY(Window->Running());
        QVERIFY(!Window->btnStart->isEnabled());
        QVERIFY(!Window->SettingsFile->isEnabled());
        Plug(u"usb-b"_s, portB);
        TL_WAIT_VERIFY(Window->StationRun()->DoneCount() == 2 && AllEnded(), 60000);
        QVERIFY(Prompter->Errors.isEmpty());
        QCOMPARE(Window->RowCount(), 2);
        for (const QString &id : {a, b}) {
            const int row = RowOf(id);
            QVERIFY2(row >= 0, qPrintable(id));
            QCOMPARE(Cell(row, TStationWindow::ColModel), u"TL-5410"_s);
            QCOMPARE(Cell(row, TStationWindow::ColResult), u"Готово"_s);
            QCOMPARE(Cell(row, TStationWindow::ColState), u"Готово"_s);
            QVERIFY2(Cell(row, TStationWindow::ColWritten).contains(u"light 8"_s),
                     qPrintable(Cell(row, TStationWindow::ColWritten)));
            QVERIFY(Cell(row, TStationWindow::ColSeconds).toDouble() > 0);
            auto *bar = qobject_cast<QProgressBar *>(Window->Readers->cellWidget(row, TStationWindow::ColState));
            QVERIFY(bar);
            QCOMPARE(bar->value(), bar->maximum());
            QCOMPARE(bar->accessibleName(), u"Состояние "_s + Cell(row, TStationWindow::ColPort));
            QVERIFY(WritesTo(id) > 0);
        }
        QCOMPARE(Cell(RowOf(a), TStationWindow::ColPort), QDir(WatchDir()).filePath(u"usb-a"_s));
        QCOMPARE(Window->Counts->text(), u"Готово: 2   Ошибок: 0   В работе: 0"_s);

        // Plugged in again under another name: left alone, in the row it had.
        const int writesA = WritesTo(a);
        // Every run has ended: the next count change is the scan that sees the port gone.
        QSignalSpy scanned(Window->StationRun(), &cli::TStationRun::CountsChanged);
        Unplug(u"usb-a"_s);
        QVERIFY(scanned.wait(10000));
        Plug(u"usb-a-again"_s, portA);
        const auto records = [&] {
            QFile csv(inventory);
            return csv.open(QIODevice::ReadOnly) ? csv.readAll().count("\r\n") : -1;
        };
        // A heading, the two readers, and the one plugged in again.
        TL_WAIT_COMPARE(records(), 4, 30000);
        TL_WAIT_VERIFY(AllEnded(), 30000);
        QCOMPARE(Window->RowCount(), 2);
        QCOMPARE(WritesTo(a), writesA);
        QCOMPARE(Cell(RowOf(a), TStationWindow::ColPort), QDir(WatchDir()).filePath(u"usb-a-again"_s));
        QCOMPARE(Cell(RowOf(a), TStationWindow::ColResult), u"Готово"_s);

        // "Стоп" with nothing in progress ends the run at once; the fields open again.
        Window->btnStop->click();
        TL_WAIT_VERIFY(!Window->Running(), 5000);
        QVERIFY(Window->btnStart->isEnabled());
        QVERIFY(Window->Counts->text().contains(u"Готово: 2"_s));
        Shot(*Window, u"station-window"_s);
    }

    // Closing while a reader is in progress asks; the window closes when the reader is done.
    void closeWhileInProgress()
    {
        const QString c = u"EMU00000000000C3"_s;
        MakeWindow({u"--settings"_s, Settings, u"--watch-dir"_s, WatchDir(), u"--log"_s, Dir.filePath(u"close.csv"_s)});
        QVERIFY(Window->StartStation());
        // Slow to answer: its write takes more than a second. The window is closed in the
        // same turn of the event loop that sees the reader in progress, so it still is.
        Plug(u"usb-c"_s, StartReader(c, {u"--latency"_s, u"10"_s}));
        TL_WAIT_VERIFY(Window->StationRun()->RunningCount() == 1, 20000);
        Prompter->Answer = false;
        QVERIFY(!Window->close());
        QCOMPARE(Prompter->Questions.size(), 1);
        QVERIFY(Window->isVisible());
        Prompter->Answer = true;
        QVERIFY(!Window->close());
        QCOMPARE(Prompter->Questions.size(), 2);
        // Closed once the reader has finished: written whole, not cut off.
        TL_WAIT_VERIFY(!Window->isVisible(), 30000);
        QCOMPARE(Cell(RowOf(c), TStationWindow::ColResult), u"Готово"_s);
    }

    // Nothing is watched unless the files are good; the box says why.
    void refusedBeforeWatching_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("no settings file") << QStringList{};
        QTest::newRow("settings file missing") << QStringList{u"--settings"_s, u"/nonexistent.xml"_s};
        QTest::newRow("inventory cannot be written")
            << QStringList{u"--settings"_s, u"IN"_s, u"--log"_s, u"/proc/nope/inventory.csv"_s};
    }
    void refusedBeforeWatching()
    {
        QFETCH(QStringList, args);
        args.replaceInStrings(u"IN"_s, Settings);
        MakeWindow(args);
        QVERIFY(!Window->StartStation());
        QCOMPARE(Prompter->Errors.size(), 1);
        QVERIFY(!Window->Running());
        QVERIFY(Window->btnStart->isEnabled());
    }

    // Every control is reached with Tab and named for a screen reader.
    void accessible()
    {
        MakeWindow({});
        QSet<QWidget *> reached;
        QWidget *first = Window->SettingsFile;
        first->setFocus(Qt::TabFocusReason);
        QWidget *w = first;
        for (int i = 0; i < 40; ++i) {
            reached.insert(w);
            QTest::keyClick(w, Qt::Key_Tab);
            w = QApplication::focusWidget();
            if (w == first)
                break;
        }
        for (QWidget *control : std::initializer_list<QWidget *>{
                 Window->SettingsFile, Window->btnSettingsFile, Window->ScenKind, Window->btnAddScen, Window->WatchDirs,
                 Window->LogFile, Window->btnStart, Window->Counts, Window->Readers}) {
            QVERIFY2(reached.contains(control), qPrintable(control->objectName()));
            QAccessibleInterface *access = QAccessible::queryAccessibleInterface(control);
            QVERIFY2(!access->text(QAccessible::Name).isEmpty(), qPrintable(control->objectName()));
        }
        QCOMPARE(QAccessible::queryAccessibleInterface(Window->SettingsFile)->text(QAccessible::Name),
                 u"Файл настроек"_s);
    }
};

QTEST_MAIN(TestStationWindow)
#include "tst_stationwindow.moc"
