#pragma once

#include "control/snapshotstore.h"

#include <QDialog>
#include <QList>

class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace tl {

class TPrompter;
class TReaderController;

// "История": the connected reader's snapshots, newest first, each with its time and what
// was written after it; the differences of the chosen one against what was read from the
// reader; "Восстановить" writes it back (after a Yes/No question) with the same write as
// "Записать настройки в считыватель", the scenarios with it.
class THistoryDialog : public QDialog
{
    Q_OBJECT
public:
    THistoryDialog(TReaderController &controller, TPrompter &prompter, QWidget *parent = nullptr);

    const QList<TReaderSnapshot> &Snapshots() const { return List; }
    // Asks, then starts the write of the chosen snapshot and closes; false when nothing
    // was started (no choice, the answer No, a snapshot that does not fit).
    bool Restore();

private:
    void ShowChosen();

    TReaderController &Ctl;
    TPrompter &Prompter;
    QList<TReaderSnapshot> List;
    QListWidget *lstSnapshots = nullptr;
    QPlainTextEdit *memDiff = nullptr;
    QPushButton *btnRestore = nullptr;
};

} // namespace tl
