/*
 * Runs a station that writes one chosen set of files into the readers that turn up, and shows
 * their progress and results in a table. StartStation() checks the files, the watched folders and
 * the log, then creates Run, whose signals do the rest: they add rows, move the bars, fill in
 * results and update the counts. A non-null Run means the station is working, and the fields are
 * locked for that time. Finished() takes the counts, destroys Run and unlocks the fields. Closing
 * the window while readers are being written only sets CloseWhenDone and stops the station;
 * Finished() then closes the window.
 */
#include "stationwindow.h"

#include "guiprompter.h"
#include "namedwidgets.h"

#include "control/writejournal.h"
#include "util/savefile.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTableWidget>
#include <QTextStream>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tl {

namespace {

using cli::TReaderStage;

// Used both as the entries of the kind box and as the text in the scenario table. The box lists
// the light kind first, and the add button relies on index 0 meaning light.
const QString LightKind = u"Световой"_s;
const QString SoundKind = u"Звуковой"_s;
const QString ScenFilter = u"scenario files (*.scn *.txt);;all files (*)"_s;

QString StageText(TReaderStage stage)
{
    // There is no default branch, so a compiler that warns about unhandled enum values can point
    // here when a stage is added. A value outside the list gives an empty text.
    switch (stage) {
    case TReaderStage::Connecting:
        return u"Подключение"_s;
    case TReaderStage::Reading:
        return u"Чтение"_s;
    case TReaderStage::Writing:
        return u"Запись"_s;
    case TReaderStage::Restarting:
        return u"Перезапуск"_s;
    case TReaderStage::Checking:
        return u"Проверка"_s;
    }
    return {};
}

QToolButton *BrowseButton(const QString &objectName, const QString &accessible, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(objectName);
    b->setText(u"..."_s);
    b->setAccessibleName(accessible);
    // A tool button takes focus only by Tab by default; this policy lets a click focus it as well.
    b->setFocusPolicy(Qt::StrongFocus);
    return b;
}

// The folders of the watch field: separated by ";".
QStringList SplitDirs(const QString &text)
{
    QStringList dirs;
    // Skipping empty parts drops ";;", and the check after trimming drops parts made of blanks: "
    // /a ; ;/b" gives "/a" and "/b".
    for (const QString &part : text.split(u';', Qt::SkipEmptyParts))
        if (const QString dir = part.trimmed(); !dir.isEmpty())
            dirs << dir;
    return dirs;
}

} // namespace

TStationWindow::TStationWindow(const QStringList &args, TGuiPrompter &prompter, QWidget *parent)
    : QMainWindow(parent), Prompter(prompter)
{
    setObjectName(u"TFormStation"_s);
    setWindowTitle(u"Станция записи считывателей"_s);
    // Comes first, as TakeArgs writes into the controls, and ShowEditable and ShowCounts use them
    // too.
    CreateControls();
    TakeArgs(args);
    ShowEditable(true);
    ShowCounts();
}

TStationWindow::~TStationWindow() = default;

void TStationWindow::CreateControls()
{
    auto *central = new QWidget(this);
    setCentralWidget(central);

    // What every reader gets.
    auto *files = new QGroupBox(u"Что записывается"_s, central);
    files->setObjectName(u"gbFiles"_s);
    auto *form = new QFormLayout(files);
    // A path field with "..." beside it, under its caption.
    const auto pathRow = [form, files](const QString &caption, QLineEdit *edit, QToolButton *button) {
        auto *row = new QHBoxLayout;
        row->addWidget(edit, 1);
        row->addWidget(button);
        auto *label = new QLabel(caption, files);
        label->setBuddy(edit);
        form->addRow(label, row);
    };
    SettingsFile = new QLineEdit(files);
    SettingsFile->setObjectName(u"SettingsFile"_s);
    btnSettingsFile = BrowseButton(u"btnSettingsFile"_s, u"Выбрать файл настроек"_s, files);
    pathRow(u"Файл настроек:"_s, SettingsFile, btnSettingsFile);

    ScenKind = new QComboBox(files);
    ScenKind->setObjectName(u"ScenKind"_s);
    ScenKind->addItems({LightKind, SoundKind});
    ScenKind->setAccessibleName(u"Вид сценария"_s);
    ScenNumber = new QSpinBox(files);
    ScenNumber->setObjectName(u"ScenNumber"_s);
    ScenNumber->setRange(1, ScenCount);
    ScenNumber->setAccessibleName(u"Номер сценария"_s);
    btnAddScen = NamedButton(u"btnAddScen"_s, u"Добавить файл сценария..."_s, files);
    btnRemoveScen = NamedButton(u"btnRemoveScen"_s, u"Убрать"_s, files);
    auto *scenRow = new QHBoxLayout;
    scenRow->addWidget(ScenKind);
    scenRow->addWidget(ScenNumber);
    scenRow->addWidget(btnAddScen);
    scenRow->addWidget(btnRemoveScen);
    scenRow->addStretch();
    auto *scenLabel = new QLabel(u"Сценарии:"_s, files);
    form->addRow(scenLabel, scenRow);
    // Columns are kind, number and file; AddScen fills them and Plan() reads them back by these
    // positions.
    ScenFiles = new QTableWidget(0, 3, files);
    ScenFiles->setObjectName(u"ScenFiles"_s);
    ScenFiles->setAccessibleName(u"Файлы сценариев"_s);
    ScenFiles->setHorizontalHeaderLabels({u"Вид"_s, u"N"_s, u"Файл"_s});
    ScenFiles->verticalHeader()->hide();
    ScenFiles->horizontalHeader()->setStretchLastSection(true);
    ScenFiles->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    ScenFiles->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    ScenFiles->setSelectionBehavior(QAbstractItemView::SelectRows);
    ScenFiles->setSelectionMode(QAbstractItemView::SingleSelection);
    // Plan() turns the number cell's text back into an int, so the cells must not be open to
    // typing.
    ScenFiles->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the table for the next control instead of walking through its cells.
    ScenFiles->setTabKeyNavigation(false);
    // Room for four rows, the header and the frame on both sides: rows of 30, a header of 25 and a
    // frame of 1 give 147. Further scenarios scroll.
    ScenFiles->setMaximumHeight(ScenFiles->verticalHeader()->defaultSectionSize() * 4 +
                                ScenFiles->horizontalHeader()->sizeHint().height() + 2 * ScenFiles->frameWidth());
    form->addRow(QString(), ScenFiles);

    WatchDirs = new QLineEdit(files);
    WatchDirs->setObjectName(u"WatchDirs"_s);
    WatchDirs->setPlaceholderText(u"папки через «;»; порты системы смотрятся всегда"_s);
    btnWatchDir = BrowseButton(u"btnWatchDir"_s, u"Выбрать папку с портами"_s, files);
    pathRow(u"Папки с портами:"_s, WatchDirs, btnWatchDir);
    LogFile = new QLineEdit(cli::DefaultStationLogPath(), files);
    LogFile->setObjectName(u"LogFile"_s);
    btnLogFile = BrowseButton(u"btnLogFile"_s, u"Выбрать файл учёта"_s, files);
    pathRow(u"Файл учёта:"_s, LogFile, btnLogFile);

    btnStart = NamedButton(u"btnStart"_s, u"Старт"_s, central);
    btnStop = NamedButton(u"btnStop"_s, u"Стоп"_s, central);
    Counts = new QLabel(central);
    Counts->setObjectName(u"Counts"_s);
    Counts->setAccessibleName(u"Счёт считывателей"_s);
    Counts->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    Counts->setFocusPolicy(Qt::StrongFocus); // a screen reader reaches the counts with Tab
    auto *controls = new QHBoxLayout;
    controls->addWidget(btnStart);
    controls->addWidget(btnStop);
    controls->addSpacing(12);
    controls->addWidget(Counts, 1);

    Readers = new QTableWidget(0, ColumnCount, central);
    Readers->setObjectName(u"Readers"_s);
    Readers->setAccessibleName(u"Считыватели"_s);
    Readers->setHorizontalHeaderLabels(
        {u"Порт"_s, u"Идентификатор"_s, u"Модель"_s, u"Состояние"_s, u"Результат"_s, u"Записано"_s, u"Секунд"_s});
    Readers->verticalHeader()->hide();
    Readers->setSelectionBehavior(QAbstractItemView::SelectRows);
    Readers->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Readers->setTabKeyNavigation(false);
    Readers->setWordWrap(false);
    QHeaderView *header = Readers->horizontalHeader();
    // Sets the mode of all columns at once, so it has to stand before the two calls that make the
    // result and written columns share the spare width.
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setStretchLastSection(false);
    header->setSectionResizeMode(ColResult, QHeaderView::Stretch);
    header->setSectionResizeMode(ColWritten, QHeaderView::Stretch);
    // A port's end names it (/dev/serial/by-id/usb-...-if00): cut in the middle.
    Readers->setTextElideMode(Qt::ElideMiddle);
    // The remaining columns are as wide as a sample text in the table's own font plus 24 pixels,
    // so they grow with the font.
    const QFontMetrics metrics(Readers->font());
    for (auto [column, sample] : {std::pair{ColPort, u"/dev/serial/by-id/usb-0"_s},
                                  {ColDeviceId, u"EMU0000000000000"_s},
                                  {ColModel, u"TL-5410M"_s},
                                  {ColState, u"Перезапуск 100 %"_s},
                                  {ColSeconds, u"Секунд"_s}})
        Readers->setColumnWidth(column, metrics.horizontalAdvance(sample) + 24);

    Status = new QLabel(central);
    Status->setObjectName(u"Status"_s);
    Status->setWordWrap(true);
    Status->setAccessibleName(u"Сообщение станции"_s);

    auto *layout = new QVBoxLayout(central);
    layout->addWidget(files);
    layout->addLayout(controls);
    layout->addWidget(Readers, 1);
    layout->addWidget(Status);
    NameByLabels(*central);
    resize(900, 560);

    connect(btnSettingsFile, &QToolButton::clicked, this, [this] {
        const QString path =
            Prompter.ChooseDataFile({SettingsFile->text(), u"settings files (*.xml);;all files (*)"_s, u"xml"_s, true});
        if (!path.isEmpty())
            SettingsFile->setText(path);
    });
    connect(btnAddScen, &QPushButton::clicked, this, [this] {
        const QString path = Prompter.ChooseDataFile({QString(), ScenFilter, u"scn"_s, true});
        if (!path.isEmpty())
            AddScen(ScenKind->currentIndex() == 0, ScenNumber->value(), path);
    });
    connect(btnRemoveScen, &QPushButton::clicked, this, [this] {
        // The current row is -1 when nothing is selected, and the press then does nothing.
        if (const int row = ScenFiles->currentRow(); row >= 0)
            ScenFiles->removeRow(row);
    });
    connect(btnWatchDir, &QToolButton::clicked, this, [this] {
        // The dialog opens at the first folder already listed; value(0) gives an empty string when
        // there is none.
        const QString dir =
            QFileDialog::getExistingDirectory(this, u"Папка с портами"_s, SplitDirs(WatchDirs->text()).value(0));
        // A folder is added once: choosing "/b" leaves "/a; /b" as it is, choosing "/c" makes it
        // "/a; /b; /c".
        if (!dir.isEmpty())
            WatchDirs->setText(SplitDirs(WatchDirs->text()).contains(dir)
                                   ? WatchDirs->text()
                                   : (SplitDirs(WatchDirs->text()) << dir).join(u"; "_s));
    });
    connect(btnLogFile, &QToolButton::clicked, this, [this] {
        const QString path =
            Prompter.ChooseDataFile({LogFile->text(), u"CSV files (*.csv);;all files (*)"_s, u"csv"_s, false});
        if (!path.isEmpty())
            LogFile->setText(path);
    });
    connect(btnStart, &QPushButton::clicked, this, &TStationWindow::StartStation);
    connect(btnStop, &QPushButton::clicked, this, &TStationWindow::StopStation);
}

void TStationWindow::TakeArgs(const QStringList &args)
{
    // The options tlctl station takes, in the same forms; anything else is the window's.
    for (int i = 0; i + 1 < args.size(); ++i) {
        const QString &name = args.at(i);
        const QString value = args.at(i + 1);
        if (name == u"--settings"_s) {
            SettingsFile->setText(value);
        } else if (name == u"--light"_s || name == u"--sound"_s) {
            // A scenario argument that does not parse is told in the status line and adds no row;
            // its value is still skipped and the remaining options are taken.
            int n = 0;
            QString path;
            if (cli::ParseScenArg(value, n, path))
                AddScen(name == u"--light"_s, n, path);
            else
                Status->setText(u"%1 принимает N=ФАЙЛ, N от 1 до %2, а не %3"_s.arg(name).arg(ScenCount).arg(value));
        } else if (name == u"--watch-dir"_s) {
            // Adds to the field instead of replacing it, so the option can be given several times.
            WatchDirs->setText((SplitDirs(WatchDirs->text()) << value).join(u"; "_s));
        } else if (name == u"--log"_s) {
            LogFile->setText(value);
        } else {
            continue;
        }
        // Steps over the value just used. An unknown argument went through the continue above and
        // moves on by one, so in "--other --log a.csv" the log path is still found.
        ++i;
    }
}

void TStationWindow::AddScen(bool light, int n, const QString &path)
{
    // Appended without comparing with the rows present: the same kind and number given twice make
    // two rows, and Plan() passes both on in table order.
    const int row = ScenFiles->rowCount();
    ScenFiles->insertRow(row);
    ScenFiles->setItem(row, 0, new QTableWidgetItem(light ? LightKind : SoundKind));
    ScenFiles->setItem(row, 1, new QTableWidgetItem(QString::number(n)));
    ScenFiles->setItem(row, 2, new QTableWidgetItem(path));
    // The kind is also kept as a bool beside its label, so Plan() does not depend on the displayed
    // word.
    ScenFiles->item(row, 0)->setData(Qt::UserRole, light);
}

cli::TWriteFiles TStationWindow::Plan() const
{
    cli::TWriteFiles plan;
    plan.SettingsFile = SettingsFile->text().trimmed();
    // The cells are used without null checks, which holds because AddScen is what adds rows here
    // and it fills all three columns.
    for (int row = 0; row < ScenFiles->rowCount(); ++row)
        plan.Scens.append({ScenFiles->item(row, 0)->data(Qt::UserRole).toBool(),
                           ScenFiles->item(row, 1)->text().toInt(), ScenFiles->item(row, 2)->text()});
    return plan;
}

// Returns true only when a run has been started. Each failed check shows its message and returns
// with Run still empty, so the fields stay editable for a correction; a call during a run returns
// false without a message.
bool TStationWindow::StartStation()
{
    if (Run)
        return false;
    cli::TStationOptions options;
    options.Plan = Plan();
    if (options.Plan.SettingsFile.isEmpty()) {
        Prompter.Error(u"Не выбран файл настроек: станция записывает его в каждый считыватель."_s);
        return false;
    }
    for (const QString &dir : SplitDirs(WatchDirs->text())) {
        // A folder such as /dev/serial/by-id exists only while some adapter is plugged in:
        // a missing one is watched for; a file in its place is a mistake.
        if (QFileInfo info(dir); info.exists() && !info.isDir()) {
            Prompter.Error(u"Не папка: %1"_s.arg(dir));
            return false;
        }
        // A relative folder is resolved against the working directory at the moment of the start.
        options.WatchDirs << QDir(dir).absolutePath();
    }
    // Every file is read before any reader is touched, and the inventory must take records.
    QString error;
    if (!cli::CheckWriteFiles(options.Plan, error)) {
        Prompter.Error(error);
        return false;
    }
    // A blank field stands for the default path. The path used is written back to the field below,
    // once the log has been prepared.
    options.LogPath = LogFile->text().trimmed().isEmpty() ? cli::DefaultStationLogPath() : LogFile->text().trimmed();
    if (!cli::PrepareStationLog(options.LogPath, error)) {
        Prompter.Error(u"Файл учёта не принимает записи: "_s + FileErrorText(options.LogPath, error));
        return false;
    }
    LogFile->setText(options.LogPath);

    // The signals are connected before Run->Start(), so anything the run reports while starting
    // already reaches the window.
    Run = std::make_unique<cli::TStationRun>(options);
    connect(Run.get(), &cli::TStationRun::ReaderStarted, this, &TStationWindow::ReaderStarted);
    connect(Run.get(), &cli::TStationRun::ReaderStageChanged, this, &TStationWindow::StageChanged);
    connect(Run.get(), &cli::TStationRun::ReaderEnded, this, &TStationWindow::ReaderEnded);
    connect(Run.get(), &cli::TStationRun::CountsChanged, this, &TStationWindow::ShowCounts);
    // A record the log did not take is only told in the status line; the window does not stop the
    // run for it.
    connect(Run.get(), &cli::TStationRun::LogFailed, this, [this](const QString &path, const QString &why) {
        Status->setText(u"Файл учёта не принял запись: "_s + FileErrorText(path, why));
    });
    // Queued because Finished() destroys Run: called directly, it would delete the run while the
    // run is still inside its own signal.
    connect(Run.get(), &cli::TStationRun::Finished, this, &TStationWindow::Finished, Qt::QueuedConnection);
    ShowEditable(false);
    Status->setText(u"Ожидание считывателей"_s);
    Run->Start();
    // With Run set, this replaces the summary that the previous run left in the label.
    ShowCounts();
    return true;
}

void TStationWindow::StopStation()
{
    // Repeated calls do nothing while the station is already stopping.
    if (!Run || Run->Stopping())
        return;
    Run->Stop();
    if (Run && Run->RunningCount() > 0)
        Status->setText(u"Остановка: считыватели в работе (%1) заканчивают запись"_s.arg(Run->RunningCount()));
    // Stays off until the next start: ShowEditable(true), called at the end of the run, keeps it
    // disabled, and ShowEditable(false) in StartStation() enables it.
    btnStop->setEnabled(false);
}

void TStationWindow::Finished()
{
    // The queued call can arrive after closeEvent has already destroyed the run.
    if (!Run)
        return;
    // Made before the reset below, as the counts live in the run. ShowCounts() then leaves this
    // text alone until another run exists.
    const QString summary = u"Остановлено. Готово: %1, ошибок: %2"_s.arg(Run->DoneCount()).arg(Run->FailedCount());
    Counts->setText(summary);
    Counts->setAccessibleDescription(summary);
    Run.reset();
    Status->setText(summary);
    ShowEditable(true);
    // Run is empty by now, so closeEvent accepts this close at once.
    if (CloseWhenDone)
        close();
}

void TStationWindow::ShowEditable(bool editable)
{
    for (QWidget *w : std::initializer_list<QWidget *>{SettingsFile, btnSettingsFile, ScenKind, ScenNumber, btnAddScen,
                                                       btnRemoveScen, WatchDirs, btnWatchDir, LogFile, btnLogFile})
        w->setEnabled(editable);
    btnStart->setEnabled(editable);
    btnStop->setEnabled(!editable);
}

void TStationWindow::ShowCounts()
{
    // Before the first start: nothing yet. After a run the summary stays.
    if (!Run && !Counts->text().isEmpty())
        return;
    const QString text = u"Готово: %1   Ошибок: %2   В работе: %3"_s.arg(Run ? Run->DoneCount() : 0)
                             .arg(Run ? Run->FailedCount() : 0)
                             .arg(Run ? Run->RunningCount() : 0);
    Counts->setText(text);
    Counts->setAccessibleDescription(text);
}

int TStationWindow::RowCount() const
{
    return Readers->rowCount();
}

QProgressBar *TStationWindow::Bar(int row) const
{
    // Null for a row without a bar. The callers use the result unchecked, which holds because
    // ReaderStarted puts a bar into each row it inserts.
    return qobject_cast<QProgressBar *>(Readers->cellWidget(row, ColState));
}

int TStationWindow::RowOfRun(const QString &key) const
{
    // Searched from the bottom, because a key can occur more than once: a port used again after a
    // success gets a new row, and the newest row is the one in work.
    for (int row = Readers->rowCount() - 1; row >= 0; --row)
        if (const QTableWidgetItem *item = Readers->item(row, ColPort); item && item->data(RunKeyRole) == key)
            return row;
    return -1;
}

void TStationWindow::SetCell(int row, int column, const QString &text)
{
    // An existing item is changed in place, not replaced, since the run key and the flags are
    // stored in the items' data roles. The tooltip gives the full text where the cell cuts it.
    QTableWidgetItem *item = Readers->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        if (column == ColSeconds)
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        Readers->setItem(row, column, item);
    }
    item->setText(text);
    item->setToolTip(text);
}

void TStationWindow::ReaderStarted(const QString &key, const QString &port)
{
    // A reader tried again on its port after a failure keeps its row.
    int row = RowOfRun(key);
    // A row is reused only when its last run failed. After a success the port may hold a different
    // reader, so a new row is added; if it is the same reader after all, ReaderEnded finds the
    // older row by the identifier.
    if (row < 0 || !Readers->item(row, ColPort)->data(RunFailedRole).toBool()) {
        row = Readers->rowCount();
        Readers->insertRow(row);
        auto *bar = new QProgressBar(Readers);
        // While a reader is in work the value is the stage's number; the end of the run sets the
        // maximum.
        bar->setRange(0, cli::ReaderStageCount);
        bar->setFocusPolicy(Qt::NoFocus);
        Readers->setCellWidget(row, ColState, bar);
    }
    // Creates the port item if the row is new, so it must precede the lines that fetch the item
    // and store data in it.
    SetCell(row, ColPort, port);
    QTableWidgetItem *portItem = Readers->item(row, ColPort);
    portItem->setData(RunKeyRole, key);
    portItem->setData(RunFailedRole, false);
    portItem->setData(RunEndedRole, false);
    // Clears what a failed attempt left. Only the texts are emptied; the flag in the result cell
    // is already false, as only failed rows are reused.
    for (int column : {ColDeviceId, ColModel, ColResult, ColWritten, ColSeconds})
        SetCell(row, column, QString());
    QProgressBar *bar = Bar(row);
    // Takes away the red of a failed attempt.
    bar->setPalette(palette());
    bar->setAccessibleName(u"Состояние "_s + port);
    // Works only because the ended flag was cleared above: StageChanged ignores rows whose run has
    // ended.
    StageChanged(key, TReaderStage::Connecting);
}

void TStationWindow::StageChanged(const QString &key, TReaderStage stage)
{
    // A late stage of a run that has ended changes nothing.
    const int row = RowOfRun(key);
    if (row < 0 || Readers->item(row, ColPort)->data(RunEndedRole).toBool())
        return;
    QProgressBar *bar = Bar(row);
    bar->setValue(int(stage));
    bar->setFormat(StageText(stage));
    bar->setAccessibleDescription(StageText(stage));
    // The same text under the bar, for a screen reader that reads the table's cells.
    SetCell(row, ColState, StageText(stage));
}

void TStationWindow::ReaderEnded(const QString &key, const cli::TReaderReport &r)
{
    int row = RowOfRun(key);
    if (row < 0)
        return;
    // One row a reader: a reader that comes back (on another port, or after a failure)
    // is shown in the row it had.
    const QString id = r.NoDeviceId ? QString() : r.DeviceId.simplified();
    // A reader without an identifier is matched with no other row, since an empty id ends the loop
    // at once. The cells hold the simplified text, so the identifier has to be compared in that
    // form.
    for (int other = 0; !id.isEmpty() && other < Readers->rowCount(); ++other) {
        const QTableWidgetItem *idItem = Readers->item(other, ColDeviceId);
        if (other == row || !idItem || idItem->text() != id)
            continue;
        Readers->removeRow(row);
        row = other;
        break;
    }
    // A reader that came back on another port shows both, the old one first, with an arrow between
    // them.
    const QString port = r.Port + (r.PortAfter.isEmpty() ? QString() : u" → "_s + r.PortAfter);
    SetCell(row, ColPort, port);
    QTableWidgetItem *portItem = Readers->item(row, ColPort);
    // The row may be an older one that carries the key of an earlier run, so it takes this run's
    // key. The ended flag shuts out late stages, and the failed flag lets ReaderStarted reuse the
    // row.
    portItem->setData(RunKeyRole, key);
    portItem->setData(RunEndedRole, true);
    portItem->setData(RunFailedRole, !r.Ok);
    SetCell(row, ColDeviceId, id);
    SetCell(row, ColModel, r.Type);
    QProgressBar *bar = Bar(row);
    bar->setAccessibleName(u"Состояние "_s + port);
    // Read before the flag is overwritten below. A reader reported as already done keeps its
    // earlier result if this row had a success, and otherwise gets "Уже записан" as its result.
    const bool wasDone = Readers->item(row, ColResult)->data(Qt::UserRole).toBool();
    // Left alone because it was written in this run: the row keeps what it took then.
    if (!(r.Ok && r.AlreadyDone && wasDone)) {
        const QString state = !r.Ok ? u"Ошибка"_s : r.AlreadyDone ? u"Уже записан"_s : u"Готово"_s;
        // Simplifying turns line breaks in the error into spaces, so the text fits the single line
        // of a cell.
        SetCell(row, ColResult, r.Ok ? state : state + u": "_s + r.Error.simplified());
        Readers->item(row, ColResult)->setData(Qt::UserRole, r.Ok);
        SetCell(row, ColWritten, r.Written.isEmpty() ? u"ничего"_s : BlockListText(r.Written));
        SetCell(row, ColSeconds, QString::number(r.Seconds, 'f', 1));
        bar->setFormat(state);
        bar->setAccessibleDescription(state);
        SetCell(row, ColState, state);
        // Starts from the window's palette, so a success after a failure loses the red.
        QPalette colours = palette();
        if (!r.Ok)
            colours.setColor(QPalette::Highlight, Qt::red);
        bar->setPalette(colours);
    }
    // The bar is filled after a failure too; the colour and the text tell the outcomes apart.
    bar->setValue(bar->maximum());
    ShowCounts();
}

void TStationWindow::closeEvent(QCloseEvent *event)
{
    if (!Run) {
        event->accept();
        return;
    }
    if (Run->RunningCount() == 0) {
        // The station is only waiting, so nothing is cut off: the run is stopped and destroyed
        // here without waiting for Finished(), whose queued call would find Run empty and return.
        Run->Stop();
        Run.reset();
        event->accept();
        return;
    }
    // A reader stopped half way would keep part of the new data: the window closes once
    // the readers in progress have finished, if the user wants it to.
    event->ignore();
    // The user has already agreed, so a further attempt to close waits without asking again.
    if (CloseWhenDone)
        return;
    if (Prompter.Confirm(u"Идёт запись считывателей: %1. Остановить станцию и закрыть окно, когда они закончат?"_s.arg(
            Run->RunningCount()))) {
        // Set before stopping, so that Finished() finds it and closes the window. If the user
        // declines, the window stays open and the station goes on working.
        CloseWhenDone = true;
        StopStation();
    }
}

} // namespace tl
