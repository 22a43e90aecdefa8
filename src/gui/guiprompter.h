#pragma once

#include "control/prompter.h"

class QWidget;

namespace tl {

// The window's questions to the user: the controller's boxes plus the choice of a file.
class TGuiPrompter : public TPrompter
{
public:
    enum TFileUse { OpenFile, SaveFile };
    // A file name chosen in a dialog with that title; empty when the user cancelled.
    virtual QString ChooseFile(const QString &title, TFileUse use) = 0;
};

// Modal message boxes and file dialogs over a parent window.
class TDialogPrompter : public TGuiPrompter
{
public:
    explicit TDialogPrompter(QWidget *parent = nullptr) : Parent(parent) {}
    void SetParent(QWidget *parent) { Parent = parent; }

    void Error(const QString &text) override;
    void Information(const QString &text) override;
    bool Confirm(const QString &text) override;
    QString ChooseFile(const QString &title, TFileUse use) override;

private:
    QWidget *Parent = nullptr;
    QString LastDir;
};

} // namespace tl
