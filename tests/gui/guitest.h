#pragma once

#include "control/readercontroller.h"
#include "emulatorport.h"
#include "guiprompter.h"
#include "journalreset.h"
#include "lang/strings.h"
#include "mainwindow.h"
#include "scriptedprompter.h"
#include "waitfor.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include <memory>

// Helpers shared by the window's tests.

// Answers the window's questions from a script and keeps what it was asked, the file
// dialogs too.
class TScriptedPrompter : public tl::test::TScriptedPrompterOf<tl::TGuiPrompter>
{
public:
    QStringList FileTitles;
    QString File;               // what the next file dialog returns
    QList<TFileChoice> Choices; // the data-file dialogs asked for
    QString ChooseFile(const QString &title, TFileUse) override
    {
        FileTitles << title;
        return File;
    }
    QString ChooseDataFile(const TFileChoice &choice) override
    {
        Choices << choice;
        return File;
    }
};

// The window under test and the prompter that answers its boxes, made afresh for each
// test function: a test class derives from it (after QObject) and calls Begin() from
// init() and End() from cleanup().
template <typename TPrompterKind = TScriptedPrompter> class TWindowFixture
{
protected:
    std::unique_ptr<TPrompterKind> Prompter;
    std::unique_ptr<tl::TMainWindow> Window;

    // No emulated reader and no unfinished write left from the test before; a new prompter.
    void Begin()
    {
        tl::test::ResetWriteJournal();
        tl::ForgetEmulators();
        Prompter = std::make_unique<TPrompterKind>();
    }
    // A new window, as started with these parameters after the program's name.
    tl::TMainWindow &Make(const QStringList &parameters = {})
    {
        Window.reset();
        Window = std::make_unique<tl::TMainWindow>(QStringList{QStringLiteral("tlconf")} + parameters, Prompter.get());
        return *Window;
    }
    tl::TMainWindow &MakeShown(const QStringList &parameters = {})
    {
        Make(parameters).show();
        return *Window;
    }
    // The window goes before the prompter it holds.
    void End()
    {
        Window.reset();
        Prompter.reset();
    }
};

template <typename T> T *Find(QWidget &window, const QString &name)
{
    T *w = window.findChild<T *>(name);
    if (!w)
        qFatal("no control %s", qPrintable(name));
    return w;
}

// The controls a user reads or sets in `window` (the dialogs it holds are windows of
// their own) that a screen reader finds without a name, and the names several share.
struct TAccessibleNames
{
    QStringList Unnamed;
    QStringList Shared; // "name: control, control"
};
inline TAccessibleNames AccessibleNames(QWidget &window)
{
    using namespace Qt::StringLiterals;
    QMap<QString, QStringList> byName;
    TAccessibleNames result;
    for (QWidget *control : window.findChildren<QWidget *>()) {
        const bool user =
            qobject_cast<QAbstractButton *>(control) || qobject_cast<QAbstractSpinBox *>(control) ||
            qobject_cast<QComboBox *>(control) || qobject_cast<QAbstractScrollArea *>(control) ||
            qobject_cast<QProgressBar *>(control) || qobject_cast<QGroupBox *>(control) ||
            (qobject_cast<QLineEdit *>(control) && !qobject_cast<QAbstractSpinBox *>(control->parent())) ||
            (qobject_cast<QLabel *>(control) && static_cast<QLabel *>(control)->font().bold());
        if (!user || control->window() != &window || control->objectName().isEmpty() ||
            control->objectName().startsWith(u"qt_"_s))
            continue;
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(control);
        const QString name = face ? face->text(QAccessible::Name) : QString();
        if (name.isEmpty())
            result.Unnamed << control->objectName();
        else
            byName[name] << control->objectName();
    }
    for (auto it = byName.cbegin(); it != byName.cend(); ++it)
        if (it.value().size() > 1)
            result.Shared << it.key() + u": "_s + it.value().join(u", "_s);
    return result;
}

// Saves what a widget looks like when TL_SCREENSHOT_DIR names a folder.
inline void Shot(QWidget &widget, const QString &name)
{
    const QString dir = qEnvironmentVariable("TL_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        widget.grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

// Connects through the window's button and waits for the automatic read to end and the
// link to be free: the read ends with its last answer, and the link still pauses after
// it before it takes the next request.
inline void ConnectWindow(tl::TMainWindow &window, const QString &port)
{
    using namespace Qt::StringLiterals;
    tl::TReaderController &c = window.Controller();
    c.RefreshPortList({port});
    QCOMPARE(Find<QComboBox>(window, u"ComPorts"_s)->currentText(), port);
    QSignalSpy flows(&c, &tl::TReaderController::FlowEnded);
    Find<QPushButton>(window, u"turnCOM"_s)->click();
    QCOMPARE(Find<QLabel>(window, u"l_Mode"_s)->text(), tl::Str(tl::TStr::ModeExchangeText));
    QVERIFY(!window.centralWidget()->isEnabled());
    TL_WAIT_COMPARE(flows.size(), 1, 15000);
    QCOMPARE(flows.first().at(0).toInt(), int(tl::FlowReadEnd));
    TL_WAIT_VERIFY(c.Queue().IsEmpty() && !c.Worker().QueueBusy.load(), 5000);
}
