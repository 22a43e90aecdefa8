#pragma once

#include "control/readerstates.h"
#include "startflags.h"

#include <QMainWindow>
#include <QThread>

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace tl {

class TDialogPrompter;
class TErrorDot;
class TGuiPrompter;
class TOneBoxPrompter;
class TPortWatcher;
class TIndicationPage;
class TReaderController;
class TFirmwarePage;
class TSettingsPage;
class TSoundPage;
class TbsPolyglotTranslator;

// The configurator's main window: the connection panel and the reader description on
// the left, the pages in the middle, the raw command panel on the right (wide layout).
// The reader controller does the work; the window shows its state and passes the
// user's actions on.
class TMainWindow : public QMainWindow
{
    Q_OBJECT
    // Language files name the main window's section so.
    Q_CLASSINFO("LngClass", "TMainForm")
public:
    // `arguments` as QCoreApplication::arguments() gives them. Without a prompter the
    // window asks through its own message boxes and file dialogs.
    explicit TMainWindow(const QStringList &arguments, TGuiPrompter *prompter = nullptr, QWidget *parent = nullptr);
    // When the pages that do not show first are built: with the window, or right after it
    // first shows (the program's own start: the window comes up sooner). Until then
    // their tabs hold empty stand-ins; HiddenPagesBuilt says when they are in.
    enum class TPageBuild { WithWindow, AfterFirstShow };
    TMainWindow(const QStringList &arguments, TGuiPrompter *prompter, TPageBuild build);
    ~TMainWindow() override;

    TReaderController &Controller() { return *Ctl; }
    TSettingsPage &SettingsPage() { return *pCommon; }
    TIndicationPage &IndicationPage();
    bool HiddenPagesReady() const { return pColor != nullptr && !PortScan; }
    // Builds the pages that do not show first, if they are not yet (nothing otherwise).
    void BuildHiddenPages();
    const TStartFlags &Flags() const { return StartFlags; }
    int WideWidth() const { return Wide; }
    int NarrowWidth() const { return Narrow; }

    // The settings page's copies between the option table and its controls.
    void UpdateOptionsToForm();
    void UpdateFormToOptions();

    // Translates the window from the language file once it joins a manager.
    TbsPolyglotTranslator &Translator() { return *FormTranslator; }
    // Takes the texts the window shows from the string table again (after a language
    // file replaced them): caption, connect button, status line, empty port list.
    void ShowStringTexts();

Q_SIGNALS:
    void HiddenPagesBuilt();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TMainWindow(const QStringList &arguments, TGuiPrompter *prompter, QWidget *parent, TPageBuild build);
    void CreateControls();
    void BindController();
    // Waits for the port scan begun with the window, if it is not taken yet, and lists it.
    void TakeScannedPorts();
    void SetClientWidth(int width);

    void SetMode(tl::TReaderStates::TMode mode);
    // The mode's text, and the sound upload's progress while one runs.
    void ShowStatus();
    void ShowDescription();
    void FillPorts(const QStringList &entries);
    void ShowSelectedPort(const QString &entry);
    // A port name or path typed into the port list's field is the port chosen.
    void TakeTypedPort();
    void turnCOMClick();
    void btnUpdateClick();
    void btnLoadClick();
    void btnSaveClick();
    void SendCMD1Click();
    void PagesChange(int index);
    void btnResetClick();
    void btnToFileClick();
    void btnFromFileClick();
    void ShowRawTexts();
    // The hidden key sequence: Alt held, X arms it, then X widens the window, S shows
    // the sound page, F the firmware page; releasing Alt disarms it.
    bool FormKeyDown(QKeyEvent *event);
    void FormKeyUp(QKeyEvent *event);

    TStartFlags StartFlags;
    TPageBuild PageBuild = TPageBuild::WithWindow;
    struct TWaitAndDelete
    {
        void operator()(QThread *thread) const
        {
            thread->wait();
            delete thread;
        }
    };
    QStringList ScannedPorts;
    std::unique_ptr<QThread, TWaitAndDelete> PortScan; // after ScannedPorts, which it fills
    TbsPolyglotTranslator *FormTranslator = nullptr;
    std::unique_ptr<TDialogPrompter> OwnPrompter;
    std::unique_ptr<TOneBoxPrompter> Boxes;
    TGuiPrompter *Prompter = nullptr;
    TPortWatcher *PortWatcher = nullptr;
    std::unique_ptr<TReaderController> Ctl;
    int Wide = 0;
    int Narrow = 0;
    bool KeyArmed = false;

    // Connection panel and description.
    QComboBox *ComPorts = nullptr;
    QCheckBox *ShowAllPorts = nullptr;
    QPushButton *btnUpdate = nullptr;
    QPushButton *turnCOM = nullptr;
    QLabel *name = nullptr;
    QLabel *uid = nullptr;
    QLabel *sw_ver = nullptr;
    QLabel *hw_ver = nullptr;
    // Settings buttons, shown with the settings page.
    QWidget *JvPanel2 = nullptr;
    QPushButton *btnLoad = nullptr;
    QPushButton *btnSave = nullptr;
    QPushButton *btnFromFile = nullptr;
    QPushButton *btnToFile = nullptr;
    QPushButton *btnReset = nullptr;
    // Status line.
    QLabel *l_Mode = nullptr;
    QString ModeText;
    QString UploadStatus;
    QString LostNote; // why the connection ended, when the reader went away
    TErrorDot *ErrorDot = nullptr;
    // Pages.
    QTabWidget *Pages = nullptr;
    TSettingsPage *pCommon = nullptr;
    TIndicationPage *pColor = nullptr;
    TSoundPage *pVoice = nullptr;
    TFirmwarePage *pFirmware = nullptr;
    // Raw command panel.
    QLineEdit *addr = nullptr;
    QLineEdit *cmd = nullptr;
    QLineEdit *DataVal = nullptr;
    QPushButton *SendCMD1 = nullptr;
    QPlainTextEdit *LogInfo = nullptr;
    QPlainTextEdit *LogMemo = nullptr;
    QSpinBox *DataLen = nullptr;
};

} // namespace tl
