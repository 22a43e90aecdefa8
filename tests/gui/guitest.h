#pragma once

#include "guiprompter.h"

#include <QDir>
#include <QStringList>
#include <QWidget>

// Helpers shared by the window's tests.

// Answers the window's questions from a script and keeps what it was asked.
class TScriptedPrompter : public tl::TGuiPrompter
{
public:
    QStringList Errors, Infos, Questions, FileTitles;
    bool Answer = true;
    QString File; // what the next file dialog returns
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
