#include "mainwindow.h"

#include "control/readercontroller.h"
#include "devices/devlist.h"
#include "devices/portfolders.h"
#include "devices/portwatcher.h"
#include "errordot.h"
#include "firmwarepage.h"
#include "guiprompter.h"
#include "historydialog.h"
#include "indicationpage.h"
#include "lang/lngtext.h"
#include "lang/polyglotmanager.h"
#include "lang/strings.h"
#include "lngwidgets.h"
#include "log/logging.h"
#include "memo.h"
#include "namedwidgets.h"
#include "optionbinding.h"
#include "portfield.h"
#include "readermarks.h"
#include "settings/settingsfile.h"
#include "settingspage.h"
#include "soundpage.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

namespace tl {

namespace {

// The client area the window is laid out in; the raw command panel starts at x = 880.
constexpr int ClientHeight = 573;
constexpr QRect PagesRect(248, 7, 609, 561);
constexpr QRect LogInfoRect(880, 56, 345, 113);
constexpr QRect LogMemoRect(880, 176, 345, 257);
constexpr int MaxLogLines = 3000;

enum TPage { PageCommon = 0, PageColor = 1, PageVoice = 2, PageFirmware = 3 };

QLabel *BoldValue(QWidget *parent, const QString &objectName)
{
    auto *label = new QLabel(parent);
    label->setObjectName(objectName);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QPushButton *Button(const QString &objectName, const QString &caption, QWidget *parent)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(objectName);
    return button;
}

QPlainTextEdit *Memo(const QString &objectName, const QRect &rect, QWidget *parent)
{
    auto *memo = new QPlainTextEdit(parent);
    memo->setObjectName(objectName);
    memo->setReadOnly(true);
    memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    memo->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere); // frames are long hex words
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setMaximumBlockCount(MaxLogLines);
    memo->setGeometry(rect);
    return memo;
}

} // namespace

TMainWindow::TMainWindow(const QStringList &arguments, TGuiPrompter *prompter, QWidget *parent)
    : TMainWindow(arguments, prompter, parent, TPageBuild::WithWindow)
{
}

TMainWindow::TMainWindow(const QStringList &arguments, TGuiPrompter *prompter, TPageBuild build)
    : TMainWindow(arguments, prompter, nullptr, build)
{
}

TMainWindow::TMainWindow(const QStringList &arguments, TGuiPrompter *prompter, QWidget *parent, TPageBuild build)
    : QMainWindow(parent), StartFlags(ParseStartFlags(arguments)), PageBuild(build)
{
    if (!prompter) {
        OwnPrompter = std::make_unique<TDialogPrompter>(this);
        prompter = OwnPrompter.get();
    }
    Boxes = std::make_unique<TOneBoxPrompter>(*prompter);
    Prompter = Boxes.get();
    Ctl = std::make_unique<TReaderController>(*Prompter);
    Ctl->DebugMode = StartFlags.DebugMode;
    Ctl->DemoMode = StartFlags.DemoMode;
    // The system's port list walks every terminal the system has: it is made on another
    // thread while the controls are built, and is in the list before the window shows
    // (or, built after the first show, right after it). The thread is waited for however
    // the window ends.
    PortScan.reset(QThread::create(
        [this, showAll = Ctl->ShowAllPorts, demo = Ctl->DemoMode] { ScannedPorts = ListComDevices(showAll, demo); }));
    PortScan->start();

    setObjectName(u"MainForm"_s);
    InstallAccessibleNames();
    FormTranslator = new TbsPolyglotTranslator(this, &WidgetPropertyAccess());
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    CreateControls();
    BindController();

    Wide = LogMemoRect.right() + 1 + 20;
    Narrow = PagesRect.right() + 1 + 14;
    setWindowTitle(Str(TStr::AppCaption) + Str(TStr::ExtendedModeSuffix));
    KeyArmed = false;
    SetClientWidth(StartFlags.DebugMode ? Wide : Narrow);

    Ctl->ResetToDefaults();
    turnCOM->setText(Str(TStr::Connect));
    if (PageBuild == TPageBuild::WithWindow)
        TakeScannedPorts();
    pCommon->Opt7->hide();
    Pages->setTabVisible(PageFirmware, StartFlags.ServiceMode);
    Pages->setTabVisible(PageVoice, false);
    Pages->setCurrentIndex(PageCommon);
    PagesChange(PageCommon);
    Ctl->SetMode(TReaderController::TMode::Disconnected);

    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    // Fields are named by their labels, in whatever language the labels are.
    NameByLabels(*this);
    FormTranslator->AfterTranslate = [this](QObject *) { NameByLabels(*this); };
    FormTranslator->Loaded();

    // Readers plugged in or out show in the list while the window is open.
    PortWatcher = new TPortWatcher(PortFolders(), this);
    connect(PortWatcher, &TPortWatcher::PortsChanged, Ctl.get(), &TReaderController::PortsChanged);
}

void TMainWindow::ShowStringTexts()
{
    setWindowTitle(Str(TStr::AppCaption) + Str(TStr::ExtendedModeSuffix));
    if (pColor)
        pColor->ShowStringTexts();
    const TReaderStates::TMode mode = Ctl->StatusMode();
    SetMode(mode);
    if (mode == TReaderController::TMode::Disconnected) {
        // The empty list's entry is a string table text.
        turnCOM->setText(Str(TStr::Connect));
        Ctl->RefreshPorts();
    }
    // What the language file sets for a control is its text: the string table's texts
    // above do not replace it.
    try {
        FormTranslator->Translate();
    } catch (const TLngError &e) {
        // The user saw this when the file was first applied.
        Log(2, e.Text());
    }
}

// The controller goes first, while the controls still exist; what its worker reports
// while it stops (the port closing) no longer reaches the window.
TMainWindow::~TMainWindow()
{
    for (QObject *receiver :
         std::initializer_list<QObject *>{this, ErrorDot, LogMemo, pCommon, pColor, pVoice, pFirmware})
        if (receiver)
            disconnect(Ctl.get(), nullptr, receiver, nullptr);
    // The port field lets go of the focus as the controls go: no port to take any more.
    disconnect(ComPorts->lineEdit(), nullptr, this, nullptr);
    Ctl.reset();
}

void TMainWindow::CreateControls()
{
    auto *client = new QWidget(this);
    client->setObjectName(u"Client"_s);
    setCentralWidget(client);

    // Connection panel.
    auto *portPanel = new QWidget(client);
    portPanel->setGeometry(8, 8, 232, 146);
    auto *portLayout = new QVBoxLayout(portPanel);
    portLayout->setContentsMargins(0, 0, 0, 0);
    auto *readerLabel = new QLabel(u"Считыватель"_s, portPanel);
    readerLabel->setObjectName(u"lblReader"_s);
    portLayout->addWidget(readerLabel);
    ComPorts = new QComboBox(portPanel);
    ComPorts->setObjectName(u"ComPorts"_s);
    // A port the list does not offer (a pseudo-terminal, a by-id path, an emulated reader
    // with options) can be typed. A long entry shows its start and its end in the field.
    ComPorts->setLineEdit(new TPortField(ComPorts));
    ComPorts->setInsertPolicy(QComboBox::NoInsert);
    ComPorts->lineEdit()->setObjectName(u"ComPortsEdit"_s);
    ComPorts->lineEdit()->setAccessibleName(u"Порт считывателя"_s);
    // The list itself holds the focus and hands keys on to its field directly, past any
    // filter on the field: both are watched.
    ComPorts->installEventFilter(this);
    ComPorts->lineEdit()->installEventFilter(this);
    ComPorts->addItem(u"Не выбран"_s);
    readerLabel->setBuddy(ComPorts);
    // Entries carry the port's description and are longer than the column is wide.
    ComPorts->view()->setMinimumWidth(380);
    ComPorts->view()->setTextElideMode(Qt::ElideNone);
    portLayout->addWidget(ComPorts);
    ShowAllPorts = new QCheckBox(u"Показывать все порты"_s, portPanel);
    ShowAllPorts->setObjectName(u"ShowAllPorts"_s);
    portLayout->addWidget(ShowAllPorts);
    btnUpdate = Button(u"btnUpdate"_s, u"Обновить"_s, portPanel);
    btnUpdate->installEventFilter(this);
    portLayout->addWidget(btnUpdate);
    turnCOM = Button(u"turnCOM"_s, Str(TStr::Connect), portPanel);
    portLayout->addWidget(turnCOM);
    portLayout->addStretch();

    // Reader description.
    auto *description = new QGroupBox(u"Описание считывателя"_s, client);
    description->setObjectName(u"gbDescription"_s);
    description->setGeometry(7, 160, 233, 158);
    auto *descriptionLayout = new QFormLayout(description);
    // A 16-character device ID does not fit beside its caption in this column: every
    // value stands under its caption, so all four line up.
    descriptionLayout->setContentsMargins(8, 4, 4, 4);
    descriptionLayout->setVerticalSpacing(1);
    descriptionLayout->setRowWrapPolicy(QFormLayout::WrapAllRows);
    name = BoldValue(description, u"name"_s);
    uid = BoldValue(description, u"uid"_s);
    sw_ver = BoldValue(description, u"sw_ver"_s);
    hw_ver = BoldValue(description, u"hw_ver"_s);
    for (auto [label, caption, value] :
         {std::tuple{u"lblName"_s, u"Тип устройства:"_s, name}, std::tuple{u"lblUid"_s, u"ID устройства:"_s, uid},
          std::tuple{u"lblSwVer"_s, u"Версия прошивки:"_s, sw_ver},
          std::tuple{u"lblHwVer"_s, u"ID прошивки:"_s, hw_ver}}) {
        auto *captionLabel = new QLabel(caption, description);
        captionLabel->setObjectName(label);
        captionLabel->setBuddy(value);
        descriptionLayout->addRow(captionLabel, value);
    }

    // Settings buttons.
    JvPanel2 = new QWidget(client);
    JvPanel2->setObjectName(u"JvPanel2"_s);
    JvPanel2->setGeometry(8, 324, 232, 200);
    auto *settingsLayout = new QVBoxLayout(JvPanel2);
    settingsLayout->setContentsMargins(0, 0, 0, 0);
    btnLoad = Button(u"btnLoad"_s, u"Считать настройки из считывателя"_s, JvPanel2);
    btnSave = Button(u"btnSave"_s, u"Записать настройки в считыватель"_s, JvPanel2);
    btnFromFile = Button(u"btnFromFile"_s, u"Загрузить настройки из файла"_s, JvPanel2);
    btnToFile = Button(u"btnToFile"_s, u"Сохранить настройки в файл"_s, JvPanel2);
    btnReset = Button(u"btnReset"_s, u"Установить настройки по умолчанию"_s, JvPanel2);
    // The snapshots of the connected reader, and writing one back.
    QPushButton *btnHistory = Button(u"btnHistory"_s, u"История"_s, JvPanel2);
    connect(btnHistory, &QPushButton::clicked, this, [this] {
        auto *dialog = new THistoryDialog(*Ctl, *Prompter, this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
    });
    for (QPushButton *button : {btnLoad, btnSave, btnFromFile, btnToFile, btnReset, btnHistory}) {
        // The captions are long for the narrow column: a point smaller, so they fit.
        QFont font = button->font();
        font.setPointSizeF(font.pointSizeF() - 1);
        button->setFont(font);
        button->setMinimumHeight(26);
        settingsLayout->addWidget(button);
    }
    settingsLayout->addStretch();

    // Status line.
    ErrorDot = new TErrorDot(client);
    ErrorDot->move(10, ClientHeight - 22);
    ErrorDot->hide();
    l_Mode = new QLabel(u"-"_s, client);
    l_Mode->setObjectName(u"l_Mode"_s);
    l_Mode->setGeometry(27, ClientHeight - 30, 210, 20);

    // Pages.
    Pages = new QTabWidget(client);
    Pages->setObjectName(u"Pages"_s);
    Pages->setGeometry(PagesRect);
    // Clicking a tab, the current one too, takes the focus out of the field it was in.
    Pages->tabBar()->setFocusPolicy(Qt::StrongFocus);
    pCommon = new TSettingsPage(Pages);
    new TReaderMarks(*pCommon, *Ctl);
    Pages->addTab(pCommon, u"Настройки"_s);
    // The other pages' tabs, empty until their pages are built; named as the pages, so a
    // language file gives their captions from the first show.
    for (auto [pageName, caption] : {std::pair{u"pColor"_s, u"Индикация"_s},
                                     {u"pVoice"_s, u"Звук"_s},
                                     {u"pFirmware"_s, u"Обновление прошивки"_s}}) {
        auto *standIn = new QWidget(Pages);
        standIn->setObjectName(pageName);
        Pages->addTab(standIn, caption);
    }
    if (PageBuild == TPageBuild::WithWindow)
        BuildHiddenPages();

    // Raw command panel, seen in the wide layout only.
    auto *rawPanel = new QWidget(client);
    rawPanel->setGeometry(LogInfoRect.left(), 4, LogInfoRect.width(), 50);
    auto *rawLayout = new QGridLayout(rawPanel);
    rawLayout->setContentsMargins(0, 0, 0, 0);
    rawLayout->setVerticalSpacing(2);
    addr = new QLineEdit(Ctl->Addr, rawPanel);
    addr->setObjectName(u"addr"_s);
    cmd = new QLineEdit(Ctl->Cmd, rawPanel);
    cmd->setObjectName(u"cmd"_s);
    DataVal = new QLineEdit(Ctl->DataVal, rawPanel);
    DataVal->setObjectName(u"DataVal"_s);
    addr->setFixedWidth(40);
    cmd->setFixedWidth(40);
    int column = 0;
    for (auto [label, caption, field] :
         {std::tuple{u"lblAddr"_s, u"ADRR"_s, addr}, std::tuple{u"lblCmd"_s, u"CMD"_s, cmd},
          std::tuple{u"lblData"_s, u"DATA"_s, DataVal}}) {
        auto *captionLabel = new QLabel(caption, rawPanel);
        captionLabel->setObjectName(label);
        captionLabel->setBuddy(field);
        rawLayout->addWidget(captionLabel, 0, column++);
    }
    rawLayout->addWidget(addr, 1, 0);
    rawLayout->addWidget(cmd, 1, 1);
    rawLayout->addWidget(DataVal, 1, 2);
    SendCMD1 = Button(u"SendCMD1"_s, u"Отправить"_s, rawPanel);
    rawLayout->addWidget(SendCMD1, 1, 3);
    rawLayout->setColumnStretch(2, 1);
    LogInfo = Memo(u"LogInfo"_s, LogInfoRect, client);
    LogMemo = Memo(u"LogMemo"_s, LogMemoRect, client);
    auto *dataLenLabel = new QLabel(u"Максимальный размер блока данных при записи "_s, client);
    dataLenLabel->setObjectName(u"lblDataLen"_s);
    dataLenLabel->setWordWrap(true);
    dataLenLabel->setGeometry(LogMemoRect.left(), LogMemoRect.bottom() + 6, 270, 36);
    DataLen = new QSpinBox(client);
    DataLen->setObjectName(u"DataLen"_s);
    DataLen->setRange(16, 256);
    DataLen->setSingleStep(16);
    DataLen->setValue(Ctl->DataLen);
    DataLen->setGeometry(LogMemoRect.left() + 280, LogMemoRect.bottom() + 12, 64, 24);
    dataLenLabel->setBuddy(DataLen);
    LogInfo->setAccessibleName(u"Отправленные запросы"_s);
    LogMemo->setAccessibleName(u"Ответы считывателя"_s);
    // Arrows only: the value stays a multiple of 16.
    if (auto *edit = DataLen->findChild<QLineEdit *>())
        edit->setReadOnly(true);
}

void TMainWindow::BuildHiddenPages()
{
    if (pColor)
        return;
    pColor = new TIndicationPage(*Ctl, *Prompter, Pages);
    pVoice = new TSoundPage(*Ctl, *Prompter, Pages);
    pFirmware = new TFirmwarePage(*Ctl, Pages);
    connect(pVoice, &TSoundPage::UploadStatusChanged, this, [this](const QString &text) {
        UploadStatus = text;
        ShowStatus();
    });
    // Each page takes its stand-in's place: caption, visibility and the current tab stay.
    const int current = Pages->currentIndex();
    const QSignalBlocker quiet(Pages);
    for (auto [index, page] :
         {std::pair<int, QWidget *>{PageColor, pColor}, {PageVoice, pVoice}, {PageFirmware, pFirmware}}) {
        QWidget *standIn = Pages->widget(index);
        const QString caption = Pages->tabText(index);
        const bool visible = Pages->isTabVisible(index);
        Pages->removeTab(index);
        Pages->insertTab(index, page, caption);
        Pages->setTabVisible(index, visible);
        delete standIn;
    }
    Pages->setCurrentIndex(current);
    // Built after the window: their fields are named as the others were.
    if (FormTranslator->AfterTranslate)
        NameByLabels(*this);
    Q_EMIT HiddenPagesBuilt();
}

TIndicationPage &TMainWindow::IndicationPage()
{
    BuildHiddenPages();
    return *pColor;
}

void TMainWindow::TakeScannedPorts()
{
    if (!PortScan)
        return;
    PortScan.reset(); // waits for the scan
    Ctl->RefreshPortList(ScannedPorts);
}

void TMainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // What was left for after the first show comes once the window is on the screen,
    // before anything the user does reaches it.
    if ((PortScan || !pColor) && !event->spontaneous())
        QTimer::singleShot(0, this, [this] {
            TakeScannedPorts();
            BuildHiddenPages();
        });
}

void TMainWindow::BindController()
{
    TReaderController *c = Ctl.get();
    connect(c, &TReaderController::ModeChanged, this, &TMainWindow::SetMode);
    connect(c, &TReaderController::DescriptionChanged, this, &TMainWindow::ShowDescription);
    connect(c, &TReaderController::ErrorDotChanged, ErrorDot, &QWidget::setVisible);
    connect(c, &TReaderController::PortListChanged, this, &TMainWindow::FillPorts);
    connect(c, &TReaderController::PortSelected, this, &TMainWindow::ShowSelectedPort);
    connect(c, &TReaderController::LogInfoAdded, this, [this](const QString &line) {
        AppendLine(LogInfo, line);
        ShowRawTexts();
    });
    connect(c, &TReaderController::LogMemoAdded, LogMemo, [this](const QString &line) { AppendLine(LogMemo, line); });
    connect(c, &TReaderController::OptionsToForm, this, &TMainWindow::UpdateOptionsToForm, Qt::DirectConnection);
    // The write flow takes the option string right after asking for it.
    connect(c, &TReaderController::FormToOptions, this, &TMainWindow::UpdateFormToOptions, Qt::DirectConnection);
    connect(c, &TReaderController::ModelSetupApplied, pCommon, &TSettingsPage::ApplyModelSetup, Qt::DirectConnection);

    connect(btnUpdate, &QPushButton::clicked, this, &TMainWindow::btnUpdateClick);
    connect(ShowAllPorts, &QCheckBox::toggled, this, [c](bool on) {
        c->ShowAllPorts = on;
        c->RefreshPorts();
    });
    connect(ComPorts, &QComboBox::activated, this, [this](int index) {
        ComPorts->setToolTip(ComPorts->itemText(index));
        Ctl->SelectPort(ComPorts->itemText(index));
    });
    connect(ComPorts->lineEdit(), &QLineEdit::editingFinished, this, &TMainWindow::TakeTypedPort);
    connect(turnCOM, &QPushButton::clicked, this, &TMainWindow::turnCOMClick);
    connect(btnLoad, &QPushButton::clicked, this, &TMainWindow::btnLoadClick);
    connect(btnSave, &QPushButton::clicked, this, &TMainWindow::btnSaveClick);
    connect(btnReset, &QPushButton::clicked, this, &TMainWindow::btnResetClick);
    connect(btnToFile, &QPushButton::clicked, this, &TMainWindow::btnToFileClick);
    connect(btnFromFile, &QPushButton::clicked, this, &TMainWindow::btnFromFileClick);
    connect(Pages, &QTabWidget::currentChanged, this, &TMainWindow::PagesChange);
    // The status says why the connection ended until the next one starts.
    connect(c, &TReaderController::ReaderLost, this, [this] { LostNote = Str(TStr::ReaderUnpluggedStatus); });

    connect(addr, &QLineEdit::textChanged, this, [c](const QString &text) { c->Addr = text; });
    connect(cmd, &QLineEdit::textChanged, this, [c](const QString &text) { c->Cmd = text; });
    connect(DataVal, &QLineEdit::textChanged, this, [c](const QString &text) { c->DataVal = text; });
    connect(DataLen, &QSpinBox::valueChanged, this, [c](int value) { c->DataLen = value; });
    connect(SendCMD1, &QPushButton::clicked, this, &TMainWindow::SendCMD1Click);
    // Enter in any of the three fields sends, as the button does (and only when it may).
    for (QLineEdit *edit : {addr, cmd, DataVal})
        connect(edit, &QLineEdit::returnPressed, SendCMD1, &QPushButton::click);
}

void TMainWindow::SetClientWidth(int width)
{
    setFixedSize(width, ClientHeight);
    // Widening must not push the window off the screen: move it left as far as needed.
    const QScreen *screen = this->screen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    const QRect frame = frameGeometry();
    const int over = frame.right() - available.right();
    if (over > 0)
        move(qMax(available.left(), x() - over), y());
}

void TMainWindow::SetMode(TReaderStates::TMode mode)
{
    QString text;
    QColor colour;
    switch (mode) {
    case TReaderController::TMode::Disconnected:
        text = Str(TStr::NotConnected);
        colour = Qt::black;
        break;
    case TReaderController::TMode::Connected:
        text = Str(TStr::ModeConnectedText);
        colour = Qt::blue;
        break;
    case TReaderController::TMode::Exchange:
        text = Str(TStr::ModeExchangeText);
        colour = Qt::red;
        break;
    case TReaderController::TMode::Idle:
        text = Str(TStr::ModeConnectedText);
        colour = Qt::darkGreen;
        break;
    default:
        return;
    }
    // Connecting and disconnecting decide what may be sent; the other two modes only
    // lock and unlock the window as a whole.
    if (mode == TReaderController::TMode::Disconnected || mode == TReaderController::TMode::Connected) {
        const bool linked = mode == TReaderController::TMode::Connected;
        SendCMD1->setEnabled(linked);
        btnLoad->setEnabled(linked);
        btnSave->setEnabled(linked);
        turnCOM->setText(Str(linked ? TStr::Disconnect : TStr::Connect));
        turnCOM->setEnabled(true);
        btnUpdate->setEnabled(!linked);
    }
    ModeText = text;
    if (mode != TReaderController::TMode::Disconnected)
        LostNote.clear();
    ShowStatus();
    QPalette palette = l_Mode->palette();
    palette.setColor(QPalette::WindowText, colour);
    l_Mode->setPalette(palette);
    centralWidget()->setEnabled(Ctl->WindowEnabled());
}

void TMainWindow::ShowStatus()
{
    QString text = ModeText;
    for (const QString &note : {LostNote, UploadStatus})
        if (!note.isEmpty())
            text += u", "_s + note;
    l_Mode->setText(text);
}

void TMainWindow::ShowDescription()
{
    ShowValue(name, Ctl->DevName());
    ShowValue(uid, Ctl->DevUid());
    ShowValue(sw_ver, Ctl->DevSwVer());
    ShowValue(hw_ver, Ctl->DevHwVer());
}

namespace {

// A reader plugged in while the user types a port must not take the typing away: what
// is typed is put back after the list or its selection changed.
class TKeepTyping
{
public:
    explicit TKeepTyping(QLineEdit *edit)
        : Edit(edit), Typing(edit->hasFocus() && edit->isModified()), Text(edit->text()), Cursor(edit->cursorPosition())
    {
    }
    ~TKeepTyping()
    {
        if (!Typing)
            return;
        Edit->setText(Text);
        Edit->setCursorPosition(Cursor);
        Edit->setModified(true);
    }

private:
    QLineEdit *Edit;
    bool Typing;
    QString Text;
    int Cursor;
};

} // namespace

void TMainWindow::FillPorts(const QStringList &entries)
{
    const TKeepTyping typing(ComPorts->lineEdit());
    const QSignalBlocker blocker(ComPorts);
    ComPorts->clear();
    ComPorts->addItems(entries);
    // The drop-down shows every entry whole (a long /dev/serial/by-id name included), as
    // far as the screen is wide.
    int widest = 380;
    const QFontMetrics metrics(ComPorts->view()->font());
    for (const QString &entry : entries)
        widest = qMax(widest, metrics.horizontalAdvance(entry) + 40);
    if (const QScreen *screen = this->screen())
        widest = qMin(widest, screen->availableGeometry().width() - 40);
    ComPorts->view()->setMinimumWidth(widest);
}

void TMainWindow::ShowSelectedPort(const QString &entry)
{
    const TKeepTyping typing(ComPorts->lineEdit());
    const QSignalBlocker blocker(ComPorts);
    const int index = ComPorts->findText(entry, Qt::MatchExactly);
    ComPorts->setCurrentIndex(qMax(0, index));
    // A typed port is not one of the entries: the field keeps showing it.
    if (index < 0 && !entry.isEmpty())
        ComPorts->setEditText(entry);
    ComPorts->setToolTip(ComPorts->currentText());
}

void TMainWindow::TakeTypedPort()
{
    // Compared as shown: list entries end with a blank.
    const QString text = ComPorts->currentText();
    if (!text.trimmed().isEmpty() && text != Ctl->SelectedPort()) {
        ComPorts->setToolTip(text);
        Ctl->SelectPort(text);
    }
}

void TMainWindow::turnCOMClick()
{
    // The button may be pressed straight after typing, before the field lets go.
    if (!Ctl->Connected())
        TakeTypedPort();
    Ctl->TurnCOM();
    // Nothing was asked of the worker when no port is chosen.
    if (Ctl->StatusMode() == TReaderController::TMode::Exchange) {
        Pages->setCurrentIndex(PageCommon);
        turnCOM->setEnabled(false);
    }
}

void TMainWindow::PagesChange(int index)
{
    JvPanel2->setVisible(index == PageCommon);
}

void TMainWindow::UpdateOptionsToForm()
{
    OptionsToControls(*this, Ctl->Options());
}

void TMainWindow::UpdateFormToOptions()
{
    ControlsToOptions(*this, Ctl->Options());
}

void TMainWindow::btnUpdateClick()
{
    Ctl->RefreshPorts();
}

void TMainWindow::btnLoadClick()
{
    Ctl->ReadReader();
}

void TMainWindow::btnSaveClick()
{
    Ctl->WriteSettings();
}

void TMainWindow::SendCMD1Click()
{
    Ctl->SendPanelRequest();
}

void TMainWindow::btnResetClick()
{
    Ctl->ResetToDefaults();
}

void TMainWindow::btnToFileClick()
{
    const QString fileName = Prompter->ChooseFile(Str(TStr::SaveToTitle), TGuiPrompter::SaveFile);
    if (fileName.isEmpty())
        return;
    const QFileInfo file(fileName);
    if (file.exists() && !Prompter->Confirm(Str(TStr::FileOverwriteConfirm).arg(file.absoluteFilePath())))
        return;
    Ctl->UpdateFormToOptions();
    QString error;
    if (!WriteToXMLFile(fileName, Ctl->Options(), Ctl->Scens(), &error))
        Prompter->Error(Str(TStr::FileSaveError).arg(fileName, error));
}

void TMainWindow::btnFromFileClick()
{
    const QString fileName = Prompter->ChooseFile(Str(TStr::LoadFromTitle), TGuiPrompter::OpenFile);
    if (fileName.isEmpty() || !QFileInfo::exists(fileName))
        return;
    TSettingsFileReport report;
    ReadFromXMLFile(fileName, Ctl->Options(), Ctl->Scens(), &report);
    if (!report.Applied && !report.Error.isEmpty()) {
        // Nothing was taken from the file.
        Prompter->Error(Str(TStr::FileLoadError).arg(fileName, report.Text()));
        return;
    }
    if (!report.Whole())
        Prompter->Error(Str(TStr::SettingsFilePartlyRead).arg(fileName, report.Text()));
    Ctl->UpdateOptionsToForm();
    // The simple colours and the standard sound from the file go with the next
    // scenario write.
    Ctl->LightScensChanged = true;
    Ctl->SoundScenChanged = true;
}

void TMainWindow::ShowRawTexts()
{
    // Requests write their command into the panel's texts; show them as sent.
    for (auto [edit, text] : {std::pair{addr, Ctl->Addr}, std::pair{cmd, Ctl->Cmd}, std::pair{DataVal, Ctl->DataVal}}) {
        if (edit->text() != text) {
            const QSignalBlocker blocker(edit);
            edit->setText(text);
        }
    }
}

bool TMainWindow::FormKeyDown(QKeyEvent *event)
{
    const bool alt = event->modifiers().testFlag(Qt::AltModifier);
    const int key = event->key();
    if (!KeyArmed) {
        if (alt && key == Qt::Key_X) {
            KeyArmed = true;
            return true;
        }
        return false;
    }
    if (alt && key == Qt::Key_X) {
        SetClientWidth(Wide);
    } else if (alt && key == Qt::Key_S) {
        Pages->setTabVisible(PageVoice, true);
    } else if (alt && key == Qt::Key_F) {
        Pages->setTabVisible(PageFirmware, true);
    } else {
        KeyArmed = false;
        return false;
    }
    return true;
}

void TMainWindow::FormKeyUp(QKeyEvent *event)
{
    // The release of Alt itself may still carry the Alt modifier.
    if (event->key() == Qt::Key_Alt || !event->modifiers().testFlag(Qt::AltModifier))
        KeyArmed = false;
}

void TMainWindow::closeEvent(QCloseEvent *event)
{
    // One box at a time: the one already open is answered first.
    if (Boxes->BoxOpen()) {
        event->ignore();
        return;
    }
    // Stopping the link cuts a flow off where it stands: a settings write between its
    // open and close, a sound half uploaded, the restart after a write with the read-back
    // still to come. Closing then asks first.
    if (Ctl->FlowOutstanding() && !Prompter->Confirm(Str(TStr::CloseDuringExchange))) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void TMainWindow::keyPressEvent(QKeyEvent *event)
{
    if (!FormKeyDown(event))
        QMainWindow::keyPressEvent(event);
}

void TMainWindow::keyReleaseEvent(QKeyEvent *event)
{
    FormKeyUp(event);
    QMainWindow::keyReleaseEvent(event);
}

bool TMainWindow::eventFilter(QObject *watched, QEvent *event)
{
    const bool press = event->type() == QEvent::KeyPress;
    const bool portList = watched == ComPorts || watched == ComPorts->lineEdit();
    if ((watched == btnUpdate || portList) && (press || event->type() == QEvent::KeyRelease)) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (!press) {
            FormKeyUp(key);
        } else if (watched == btnUpdate || key->modifiers().testFlag(Qt::AltModifier)) {
            // The port list takes typing; Alt held with a letter is still the window's, so
            // the key sequence works from there as it did before the list could be typed into,
            // and no such letter becomes part of the port's name.
            const bool handled = FormKeyDown(key);
            const bool altLetter = portList && !key->modifiers().testFlag(Qt::ControlModifier) &&
                                   key->key() >= Qt::Key_A && key->key() <= Qt::Key_Z;
            return handled || altLetter;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace tl
