#pragma once

#include "control/prompter.h"

#include <QList>
#include <QString>

class QWidget;

namespace tl {

// The window's questions to the user: the controller's boxes plus the choice of a file.
class TGuiPrompter : public TPrompter
{
public:
    enum TFileUse { OpenFile, SaveFile };
    // A file name chosen in a dialog with that title; empty when the user cancelled.
    virtual QString ChooseFile(const QString &title, TFileUse use) = 0;
    // A question with a title of its own, answered OK (true) or Cancel.
    virtual bool ConfirmOkCancel(const QString &title, const QString &text)
    {
        Q_UNUSED(title);
        return Confirm(text);
    }

    // An open dialog with a type filter ("wav files (*.wav);;all files (*)"), starting at
    // `Proposed`; a name typed without an extension gets `DefaultSuffix`. With MustExist
    // false a new name may be typed (the file is going to be written).
    struct TFileChoice
    {
        QString Proposed;
        QString Filter;
        QString DefaultSuffix;
        bool MustExist = true;
    };
    virtual QString ChooseDataFile(const TFileChoice &choice)
    {
        return ChooseFile(QString(), choice.MustExist ? OpenFile : SaveFile);
    }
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
    bool ConfirmOkCancel(const QString &title, const QString &text) override;
    QString ChooseDataFile(const TFileChoice &choice) override;

private:
    QWidget *Parent = nullptr;
    QString LastDir;
};

// Lets one box be open at a time. A message that comes while a box is open (a flow
// ending while the close question waits) is shown when that box has been answered; the
// window asks BoxOpen() before it asks anything of its own.
class TOneBoxPrompter : public TGuiPrompter
{
public:
    explicit TOneBoxPrompter(TGuiPrompter &inner) : Inner(inner) {}
    bool BoxOpen() const { return Depth > 0; }

    void Error(const QString &text) override;
    void Information(const QString &text) override;
    bool Confirm(const QString &text) override;
    QString ChooseFile(const QString &title, TFileUse use) override;
    bool ConfirmOkCancel(const QString &title, const QString &text) override;
    QString ChooseDataFile(const TFileChoice &choice) override;

private:
    // Runs one box, then the messages that waited for it.
    template <typename F> auto Open(F box);
    void Message(bool error, const QString &text);

    TGuiPrompter &Inner;
    int Depth = 0;
    QList<std::pair<bool, QString>> Waiting; // error?, text
};

} // namespace tl
