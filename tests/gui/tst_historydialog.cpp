// A write made by mistake undone from the window: the "История" dialog lists the
// reader's snapshots, shows how the chosen one differs from the reader and writes it back.
#include "control/readercontroller.h"
#include "emulatorport.h"
#include "guitest.h"
#include "historydialog.h"
#include "lang/strings.h"
#include "mainwindow.h"
#include "readeremulator.h"
#include "tlemuprocess.h"

#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace tl;

namespace {
const QString Port = u"emu:TL-5410: VERTO TL-5410 (emulator) "_s;
} // namespace

class TestHistoryDialog : public QObject, private TWindowFixture<>
{
    Q_OBJECT
private:
    std::shared_ptr<TReaderEmulator> Reader;
    TReaderController &Ctl() { return Window->Controller(); }
    // The write, its restart and the read after it have ended.
    void WaitForReadBack()
    {
        TL_WAIT_VERIFY(Ctl().ReadImage().Whole() && Ctl().Outstanding() == 0 && !Ctl().Reconnecting() &&
                           Ctl().Queue().IsEmpty() && Window->centralWidget()->isEnabled(),
                       20000);
    }
    THistoryDialog *OpenHistory()
    {
        Find<QPushButton>(*Window, u"btnHistory"_s)->click();
        auto *dialog = Window->findChild<THistoryDialog *>();
        return dialog && dialog->isVisible() ? dialog : nullptr;
    }

private Q_SLOTS:
    void initTestCase() { InstallEmulatorPorts(); }
    void init()
    {
        Begin();
        Reader = std::make_shared<TReaderEmulator>(test::FastReaderOptions());
        RegisterEmulator(u"emu:TL-5410"_s, Reader);
        MakeShown();
        Dir = std::make_unique<QTemporaryDir>();
        Ctl().Snapshots().SetFolder(Dir->path());
    }
    void cleanup()
    {
        End();
        Reader.reset();
    }

    void mistakeUndoneFromTheWindow_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("restored") << true;
        QTest::newRow("answered No") << false;
    }
    void mistakeUndoneFromTheWindow()
    {
        QFETCH(bool, yes);
        ConnectWindow(*Window, Port);
        const TReaderImage before = Ctl().ReadImage();
        // The mistake: the volume at 5 % and light 3 all blue, written.
        Find<QSpinBox>(*Window, u"Opt9"_s)->setValue(5);
        // The page marks the control that differs from the reader.
        auto *label = Find<QLabel>(*Window, u"lblOpt9"_s);
        QVERIFY(label->font().bold());
        QCOMPARE(label->toolTip(), u"в считывателе: 100"_s);
        QVERIFY(!Find<QLabel>(*Window, u"lblOpt10"_s)->font().bold());
        // The bold caption gets the room it needs: nothing is cut off.
        QTRY_VERIFY(label->width() >= label->sizeHint().width());
        Shot(*Window, u"history-marks"_s);
        Find<QPushButton>(*Window, u"btnSave"_s)->click();
        WaitForReadBack();
        Ctl().Scens().SetColorScen(3, 0xFF0000, 1);
        Ctl().MarkLight(3);
        Ctl().WriteScens();
        WaitForReadBack();
        QVERIFY(Ctl().ReadImage() != before);
        // Read back, the page holds what the reader holds: no mark is left.
        QVERIFY(!label->font().bold());
        QVERIFY(label->toolTip().isEmpty());

        THistoryDialog *dialog = OpenHistory();
        QVERIFY(dialog);
        QCOMPARE(dialog->Snapshots().size(), 2);
        auto *list = Find<QListWidget>(*dialog, u"lstSnapshots"_s);
        QCOMPARE(list->count(), 2);
        QVERIFY(list->item(1)->text().contains(u"options"_s));
        list->setCurrentRow(1); // the one before the first mistake
        const QString diff = Find<QPlainTextEdit>(*dialog, u"memDiff"_s)->toPlainText();
        QVERIFY2(diff.contains(u"(Volume): 5 -> 100"_s) && diff.contains(u"light 3"_s), qPrintable(diff));
        Shot(*dialog, u"history-dialog"_s);
        for (QWidget *w : dialog->findChildren<QWidget *>())
            if (qobject_cast<QPushButton *>(w) || qobject_cast<QListWidget *>(w) || qobject_cast<QPlainTextEdit *>(w))
                QVERIFY2(!w->accessibleName().isEmpty(), qPrintable(w->objectName()));

        Prompter->Answer = yes;
        Prompter->Questions.clear();
        const int writes = Ctl().Snapshots().List(Ctl().JournalKey()).size();
        Find<QPushButton>(*dialog, u"btnRestore"_s)->click();
        QCOMPARE(Prompter->Questions.size(), 1);
        QVERIFY(Prompter->Questions.first().startsWith(Str(TStr::RestoreQuestion).section(u'%', 0, 0)));
        if (!yes) {
            QVERIFY(dialog->isVisible());
            QCOMPARE(Ctl().Snapshots().List(Ctl().JournalKey()).size(), writes);
            return;
        }
        TL_WAIT_VERIFY(!Window->findChild<THistoryDialog *>() || !Window->findChild<THistoryDialog *>()->isVisible(),
                       5000);
        WaitForReadBack();
        // Settings and scenarios read back equal the snapshot, byte for byte; the page
        // shows the volume again.
        QCOMPARE(Ctl().ReadImage(), before);
        QCOMPARE(Find<QSpinBox>(*Window, u"Opt9"_s)->value(), 100);
        // The restore kept a snapshot of its own.
        QCOMPARE(Ctl().Snapshots().List(Ctl().JournalKey()).size(), writes + 1);
    }

private:
    std::unique_ptr<QTemporaryDir> Dir;
};

QTEST_MAIN(TestHistoryDialog)
#include "tst_historydialog.moc"
