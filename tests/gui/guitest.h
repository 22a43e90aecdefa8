#pragma once

#include "control/readercontroller.h"
#include "guiprompter.h"
#include "mainwindow.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QStringList>
#include <QTest>
#include <QWidget>

// Helpers shared by the window's tests.

// Answers the window's questions from a script and keeps what it was asked.
class TScriptedPrompter : public tl::TGuiPrompter
{
public:
    QStringList Errors, Infos, Questions, FileTitles;
    bool Answer = true;
    QString File;               // what the next file dialog returns
    QList<TFileChoice> Choices; // the data-file dialogs asked for
    void Error(const QString &text) override { Errors << text; }
    void Information(const QString &text) override { Infos << text; }
    bool Confirm(const QString &text) override
    {
        Questions << text;
        return Answer;
    }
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

template <typename T> T *Find(QWidget &window, const QString &name)
{
    T *w = window.findChild<T *>(name);
    if (!w)
        qFatal("no control %s", qPrintable(name));
    return w;
}

// Saves what a widget looks like when TL_SCREENSHOT_DIR names a folder.
inline void Shot(QWidget &widget, const QString &name)
{
    const QString dir = qEnvironmentVariable("TL_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        widget.grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

// Connects through the window's button and waits for the automatic read to end.
inline void ConnectWindow(tl::TMainWindow &window, const QString &port)
{
    using namespace Qt::StringLiterals;
    tl::TReaderController &c = window.Controller();
    c.RefreshPortList({port});
    QCOMPARE(Find<QComboBox>(window, u"ComPorts"_s)->currentText(), port);
    QSignalSpy flows(&c, &tl::TReaderController::FlowEnded);
    Find<QPushButton>(window, u"turnCOM"_s)->click();
    QCOMPARE(Find<QLabel>(window, u"l_Mode"_s)->text(), u"Обмен данными"_s);
    QVERIFY(!window.centralWidget()->isEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(flows.size(), 1, 15000);
    QCOMPARE(flows.first().at(0).toInt(), int(tl::FlowReadEnd));
}
