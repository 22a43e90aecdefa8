/*
 * Shows messages, questions and file choices as modal Qt dialogs, and keeps messages from piling
 * up on top of an open box. TDialogPrompter opens the dialogs and remembers the last folder used.
 * TOneBoxPrompter wraps another prompter and passes its calls through Open, which counts open
 * boxes in Depth; a message that arrives meanwhile goes into Waiting and is shown after the
 * outermost box closes.
 */
#include "guiprompter.h"

#include "lang/strings.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace tl {

namespace {

// Texts keep the reader's "\r\n" line breaks; a box wants plain newlines.
QString BoxText(QString text)
{
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

} // namespace

void TDialogPrompter::Error(const QString &text)
{
    QMessageBox::critical(Parent, QApplication::applicationDisplayName(), BoxText(text), QMessageBox::Ok);
}

void TDialogPrompter::Information(const QString &text)
{
    QMessageBox::information(Parent, QApplication::applicationDisplayName(), BoxText(text), QMessageBox::Ok);
}

bool TDialogPrompter::Confirm(const QString &text)
{
    return QMessageBox::question(Parent, QApplication::applicationDisplayName(), BoxText(text),
                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

bool TDialogPrompter::ConfirmOkCancel(const QString &title, const QString &text)
{
    return QMessageBox::question(Parent, title, BoxText(text), QMessageBox::Ok | QMessageBox::Cancel) ==
           QMessageBox::Ok;
}

QString TDialogPrompter::ChooseFile(const QString &title, TFileUse use)
{
    // No type filter: settings files carry whatever name the user gave them. The save
    // side asks about overwriting itself, so the dialog must not ask first.
    const QString name = use == SaveFile ? QFileDialog::getSaveFileName(Parent, title, LastDir, QString(), nullptr,
                                                                        QFileDialog::DontConfirmOverwrite)
                                         : QFileDialog::getOpenFileName(Parent, title, LastDir);
    // A cancelled dialog returns an empty name and leaves the remembered folder as it was.
    if (!name.isEmpty())
        LastDir = QFileInfo(name).absolutePath();
    return name;
}

QString TDialogPrompter::ChooseDataFile(const TFileChoice &choice)
{
    QFileDialog dialog(Parent);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(choice.MustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setNameFilters(choice.Filter.split(QStringLiteral(";;")));
    dialog.setDefaultSuffix(choice.DefaultSuffix);
    const QFileInfo proposed(choice.Proposed);
    // A proposed file decides the starting folder; the remembered one is used only when nothing is
    // proposed.
    if (!choice.Proposed.isEmpty()) {
        dialog.setDirectory(proposed.absolutePath());
        dialog.selectFile(proposed.fileName());
    } else if (!LastDir.isEmpty()) {
        dialog.setDirectory(LastDir);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    const QString name = dialog.selectedFiles().first();
    LastDir = QFileInfo(name).absolutePath();
    return name;
}

template <typename F> auto TOneBoxPrompter::Open(F box)
{
    // The destructor lowers the count on every way out, an exception included, so messages aren't
    // held back for good.
    struct TDepth
    {
        int &Value;
        explicit TDepth(int &value) : Value(value) { ++Value; }
        ~TDepth() { --Value; }
    };
    auto result = [&] {
        const TDepth depth(Depth);
        return box();
    }();
    // A nested box ends with Depth still above 0 and leaves the queue to the outer one. A message
    // raised while a queued one is showing joins the end and is taken by this same loop, so the
    // order of arrival is kept. The caller gets its result only after the queue is empty.
    while (Depth == 0 && !Waiting.isEmpty()) {
        const auto [error, text] = Waiting.takeFirst();
        const TDepth depth(Depth);
        if (error)
            Inner.Error(text);
        else
            Inner.Information(text);
    }
    return result;
}

void TOneBoxPrompter::Message(bool error, const QString &text)
{
    if (Depth > 0) {
        Waiting.append({error, text});
        return;
    }
    Open([&] {
        if (error)
            Inner.Error(text);
        else
            Inner.Information(text);
        // Open stores and returns the box's result, so the lambda has to return a value.
        return true;
    });
}

void TOneBoxPrompter::Error(const QString &text)
{
    Message(true, text);
}

void TOneBoxPrompter::Information(const QString &text)
{
    Message(false, text);
}

bool TOneBoxPrompter::Confirm(const QString &text)
{
    // Questions and file choices can't wait in the queue, since the caller needs the answer; they
    // open at once, even over another box.
    return Open([&] { return Inner.Confirm(text); });
}

QString TOneBoxPrompter::ChooseFile(const QString &title, TFileUse use)
{
    return Open([&] { return Inner.ChooseFile(title, use); });
}

bool TOneBoxPrompter::ConfirmOkCancel(const QString &title, const QString &text)
{
    return Open([&] { return Inner.ConfirmOkCancel(title, text); });
}

QString TOneBoxPrompter::ChooseDataFile(const TFileChoice &choice)
{
    return Open([&] { return Inner.ChooseDataFile(choice); });
}

} // namespace tl
