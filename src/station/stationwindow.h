#pragma once

#include "stationrun.h"

#include <QMainWindow>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QToolButton;

namespace tl {

class TGuiPrompter;

// The station in the window (tlconf --station): the settings file and the scenario files
// every reader gets, the folders watched for reader ports, the inventory, "Старт" and
// "Стоп", and a row per reader with its stage, result, what it took and how long it took.
// It runs tlctl station's own run (cli::TStationRun): the same readers are written the
// same way, once per device.
class TStationWindow : public QMainWindow
{
    Q_OBJECT
public:
    // `args`: the program's arguments; --settings, --light N=FILE, --sound N=FILE,
    // --watch-dir DIR and --log FILE fill the fields as tlctl station takes them.
    TStationWindow(const QStringList &args, TGuiPrompter &prompter, QWidget *parent = nullptr);
    ~TStationWindow() override;

    // "Старт": checks every file, then watches for readers; false when something was
    // refused (the box said why).
    bool StartStation();
    // "Стоп": no new reader; the readers in progress finish.
    void StopStation();
    bool Running() const { return Run != nullptr; }
    const cli::TStationRun *StationRun() const { return Run.get(); }
    // The row of each reader run, in the order they began.
    int RowCount() const;
    // The plan as the fields hold it.
    cli::TWriteFiles Plan() const;
    // Column numbers of the reader table.
    enum TColumn { ColPort, ColDeviceId, ColModel, ColState, ColResult, ColWritten, ColSeconds, ColumnCount };

    QLineEdit *SettingsFile = nullptr;
    QToolButton *btnSettingsFile = nullptr;
    QComboBox *ScenKind = nullptr;
    QSpinBox *ScenNumber = nullptr;
    QPushButton *btnAddScen = nullptr;
    QPushButton *btnRemoveScen = nullptr;
    QTableWidget *ScenFiles = nullptr;
    QLineEdit *WatchDirs = nullptr;
    QToolButton *btnWatchDir = nullptr;
    QLineEdit *LogFile = nullptr;
    QToolButton *btnLogFile = nullptr;
    QPushButton *btnStart = nullptr;
    QPushButton *btnStop = nullptr;
    QLabel *Counts = nullptr;
    QLabel *Status = nullptr;
    QTableWidget *Readers = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void CreateControls();
    void TakeArgs(const QStringList &args);
    void AddScen(bool light, int n, const QString &path);
    void ShowCounts();
    void ShowEditable(bool editable);
    void ReaderStarted(const QString &key, const QString &port);
    void StageChanged(const QString &key, cli::TReaderStage stage);
    void ReaderEnded(const QString &key, const cli::TReaderReport &report);
    void Finished();
    QProgressBar *Bar(int row) const;
    // The row of a run (the last one with its key), -1 when none.
    int RowOfRun(const QString &key) const;
    // What the port cell of a row keeps of the run shown in it.
    enum TRunRole { RunKeyRole = Qt::UserRole, RunFailedRole, RunEndedRole };
    void SetCell(int row, int column, const QString &text);

    TGuiPrompter &Prompter;
    std::unique_ptr<cli::TStationRun> Run;
    bool CloseWhenDone = false;
};

} // namespace tl
