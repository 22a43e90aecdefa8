/*
 * Lists the snapshots stored for the current reader, shows how the chosen one differs from the
 * image read from the reader, and starts writing it back. The constructor loads List once and adds
 * one widget row per entry in the same order, so a row number is also an index into List;
 * ShowChosen and Restore both depend on that. Choosing a row runs ShowChosen, which fills the text
 * box and sets the state of the button. Restore asks for confirmation, hands the snapshot to the
 * controller and closes the dialog only when the controller accepted it.
 */
#include "historydialog.h"

#include "control/readercontroller.h"
#include "control/writejournal.h"
#include "lang/strings.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tl {

namespace {

// The list rows and the restore question both take their time from here, so the user sees the same
// local time in each.
QString TimeText(const TReaderSnapshot &s)
{
    return s.Taken.toLocalTime().toString(u"yyyy-MM-dd HH:mm:ss"_s);
}

} // namespace

THistoryDialog::THistoryDialog(TReaderController &controller, TPrompter &prompter, QWidget *parent)
    : QDialog(parent), Ctl(controller), Prompter(prompter)
{
    setObjectName(u"HistoryDialog"_s);
    setWindowTitle(u"История"_s);
    setAccessibleName(u"История"_s);
    auto *layout = new QVBoxLayout(this);

    const QString key = Ctl.JournalKey();
    auto *title =
        new QLabel(u"Снимки считывателя %1 %2, сделанные перед записью в него:"_s.arg(Ctl.DevName(), key), this);
    title->setObjectName(u"lblHistory"_s);
    title->setWordWrap(true);
    layout->addWidget(title);

    lstSnapshots = new QListWidget(this);
    lstSnapshots->setObjectName(u"lstSnapshots"_s);
    lstSnapshots->setAccessibleName(u"Снимки"_s);
    title->setBuddy(lstSnapshots);
    layout->addWidget(lstSnapshots, 2);

    auto *diffTitle = new QLabel(u"Отличия от считывателя (в считывателе -> в снимке):"_s, this);
    diffTitle->setObjectName(u"lblDiff"_s);
    layout->addWidget(diffTitle);
    memDiff = new QPlainTextEdit(this);
    memDiff->setObjectName(u"memDiff"_s);
    memDiff->setAccessibleName(u"Отличия от считывателя"_s);
    memDiff->setReadOnly(true);
    diffTitle->setBuddy(memDiff);
    layout->addWidget(memDiff, 1);

    auto *buttons = new QDialogButtonBox(this);
    btnRestore = buttons->addButton(u"Восстановить"_s, QDialogButtonBox::ActionRole);
    btnRestore->setObjectName(u"btnRestore"_s);
    btnRestore->setAccessibleName(u"Восстановить"_s);
    QPushButton *close = buttons->addButton(QDialogButtonBox::Close);
    close->setObjectName(u"btnClose"_s);
    close->setText(u"Закрыть"_s);
    close->setAccessibleName(u"Закрыть"_s);
    layout->addWidget(buttons);
    connect(btnRestore, &QPushButton::clicked, this, &THistoryDialog::Restore);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // An empty key skips the lookup and leaves List empty, which ends in the "no snapshots" text
    // below.
    if (!key.isEmpty())
        List = Ctl.Snapshots().List(key);
    for (const TReaderSnapshot &s : std::as_const(List)) {
        auto *item = new QListWidgetItem(
            u"%1  перед записью: %2 (данные из: %3)"_s.arg(TimeText(s), BlockListText(s.Planned), s.Source),
            lstSnapshots);
        item->setToolTip(s.Path);
    }
    // This text survives the ShowChosen call below, because with no current row that method
    // returns before it touches memDiff.
    if (List.isEmpty())
        memDiff->setPlainText(u"Снимков этого считывателя нет."_s);
    connect(lstSnapshots, &QListWidget::currentRowChanged, this, &THistoryDialog::ShowChosen);
    if (!List.isEmpty())
        lstSnapshots->setCurrentRow(0);
    // Selecting row 0 has already run ShowChosen through the signal, but an empty list sends no
    // signal, and this call is what disables the button then.
    ShowChosen();
    resize(640, 420);
}

void THistoryDialog::ShowChosen()
{
    const int row = lstSnapshots->currentRow();
    // The button follows the connection as it is when a row is shown, so Restore tests Connected()
    // again for itself.
    btnRestore->setEnabled(row >= 0 && Ctl.Connected());
    if (row < 0 || row >= List.size())
        return;
    const TReaderImage &read = Ctl.ReadImage();
    // A comparison needs the whole image, so until the reader has been read completely a hint
    // stands in place of the differences.
    if (!read.Whole()) {
        memDiff->setPlainText(u"Считыватель ещё не прочитан целиком: считайте настройки, чтобы увидеть отличия."_s);
        return;
    }
    QStringList lines;
    for (const TImageChange &change : ImageChanges(read, List[row].Image))
        lines << ImageChangeText(change);
    memDiff->setPlainText(lines.isEmpty() ? u"Считыватель хранит то же, что и снимок."_s : lines.join(u'\n'));
}

bool THistoryDialog::Restore()
{
    const int row = lstSnapshots->currentRow();
    if (row < 0 || row >= List.size() || !Ctl.Connected())
        return false;
    const TReaderSnapshot &s = List[row];
    if (!Prompter.Confirm(Str(TStr::RestoreQuestion).arg(TimeText(s))))
        return false;
    // A refusal leaves the dialog open after the message, so the user can pick another snapshot.
    if (!Ctl.RestoreSnapshot(s)) {
        Prompter.Error(Str(TStr::SnapshotDoesNotFit).arg(s.Path));
        return false;
    }
    accept();
    return true;
}

} // namespace tl
