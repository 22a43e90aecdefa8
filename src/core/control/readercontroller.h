#pragma once

#include "control/prompter.h"
#include "control/writejournal.h"
#include "devices/devlist.h"
#include "indication/scenstore.h"
#include "link/commandqueue.h"
#include "link/readportowner.h"
#include "link/readportthread.h"
#include "protocol/answer.h"
#include "protocol/request.h"
#include "protocol/requestcontext.h"
#include "settings/deviceinfo.h"
#include "settings/modelsetup.h"
#include "settings/optiontable.h"

#include <QMap>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <array>
#include <map>
#include <memory>
#include <optional>

namespace tl {

class TAnswerDecoder;

// Everything the main window does that is not drawing: the connection and its state,
// composing and queueing every request, reacting to the answers, the settings and
// scenario flows, the reconnect after a reader restart. The window binds its controls
// to this object; tlctl drives the same object from the command line.
//
// Lives on the user-interface thread. Owns the option table, the scenario store, the
// device info record, the request queue and the worker thread.
class TReaderController : public QObject, public TReadPortOwner
{
    Q_OBJECT
public:
    // Status modes of the window.
    enum TMode { ModeDisconnected = 0, ModeConnected = 1, ModeExchange = 2, ModeIdle = 3 };
    // What a flow of requests was started for. Each flow has its own record from its
    // first queued frame to its outcome, so a report about one never touches another.
    enum TAction {
        ActConnect = 0,       // the identity request after the port opened
        ActRead = 1,          // options and every scenario
        ActSettingsWrite = 2, // the option block, then apply
        ActScenWrite = 3,     // the marked scenarios, then apply
        ActWriteAll = 4,      // both of the above with one restart
        ActFirmware = 5,      // the firmware reset, sent twice
        ActRaw = 6,           // one request from the raw panel (or any lone request)
        ActCleanup = 7,       // closing a memory area a failed write left open
    };

    explicit TReaderController(TPrompter &prompter, TReadPortThread::TPortMaker portMaker = {},
                               QObject *parent = nullptr);
    ~TReaderController() override;

    // The model.
    TOptionTable &Options() { return OptionTable; }
    TScenStore &Scens() { return Store; }
    TDeviceInfo &DeviceInfo() { return DevInfo; }
    const TRequestContext &Context() const { return RequestContext; }
    TCommandQueue &Queue() { return CommandQueue; }
    TReadPortThread &Worker() { return *Thread; }

    // Connection state.
    bool Connected() const { return IsConnected; }
    int StatusMode() const { return Mode; }
    bool Reconnecting() const { return IsReconnecting; }
    // The last reconnect found the port held by another program (and kept trying).
    bool ReconnectFoundPortBusy() const { return ReconnectBusy; }
    bool WindowEnabled() const { return IsWindowEnabled; }
    bool LoadEnabled() const { return BtnLoadEnabled; }
    void SetMode(int mode);
    // The flow the last request or flow procedure started (0 when none).
    quint32 LastFlowId() const { return LastFlow; }
    // Frames queued or being exchanged, over every flow.
    int Outstanding() const;
    // Something the user started has not reached its end: frames outstanding, a block
    // write, a port being opened, or the restart after a write with its read still to come.
    bool FlowOutstanding() const;

    // The port list: entries "port: description ", or the single "не выбран".
    bool ShowAllPorts = false; // every serial port, not only the readers
    bool DemoMode = false;     // emulated readers (emu:<model>) are listed too
    const QStringList &PortItems() const { return Ports; }
    // Lists the ports afresh, keeping the selected one when it is still there.
    void btnUpdateClick();
    void RefreshPortList(QStringList entries);
    // The selected entry of the port list.
    QString SelectedPort() const { return Selected; }
    // ComPortsChange: a change of port while connected disconnects. An entry that is not
    // in the list was typed (a path, a port name, emu:<model>?options): it is opened as it
    // is and stays selected when the list is refreshed.
    void SelectPort(const QString &entry);
    // Ports came or went: the list is refreshed now when no connection holds a port,
    // else when the connection ends (the connected port's entry must stay as it is).
    void PortsChanged();
    // turnCOMClick: connects to the selected port, or disconnects.
    void TurnCOM();

    // Lists the serial ports with what identifies each adapter (tests put their own here).
    // A reader that comes back from a restart under another port name while its old one
    // has gone is looked up by the adapter it was opened on.
    std::function<QList<TPortInfo>()> PortInfoSource = AvailablePortInfos;

    // The description of the connected reader.
    QString DevName() const { return DescName; }
    QString DevUid() const { return DescUid; }
    QString DevSwVer() const { return DescSwVer; }
    QString DevHwVer() const { return DescHwVer; }

    // Start-up flags: no model set-up after the identity with DebugMode; AutoRead
    // reads the settings after each identity answer.
    bool DebugMode = false;
    bool AutoRead = true;

    // The raw command panel: the texts every request is composed from.
    QString Addr = QStringLiteral("02");
    QString Cmd = QStringLiteral("04");
    QString DataVal;
    int DataLen = 256; // largest data payload per memory-write frame, 16..256
    const QStringList &LogInfo() const { return LogInfoLines; }
    const QStringList &LogMemo() const { return LogMemoLines; }
    void AddLogInfo(const QString &line);

    // Requests. SendCommand composes the panel's texts, as typed, into a frame and queues
    // it; the others build their request from typed values (shown in the panel too).
    bool SendCommand(quint8 kind, int index, quint8 flow);
    // Each true when its frames were queued.
    bool SendApplyCmd();
    // Opens (SubOpen) or closes (SubClose) a memory area (TReaderArea).
    bool SendFileCmd(quint8 area, quint8 operation, quint8 flow);
    bool SendReadCmd(int address, int length, quint8 kind, int index, quint8 flow);
    // One frame per DataLen bytes at most.
    bool SendWriteCmd(int address, const QByteArray &bytes);
    void SendCMD1Click();

    // Flows.
    void btnLoadClick();
    void ReadSettings();
    void btnSaveClick();
    bool LoadScens();
    bool SaveScens();
    // The options and the marked scenarios in one write, with a single restart.
    void WriteSettingsAndScens();
    void StartFirmwareUpdate();
    // ResetClick: asks first; sends only while connected.
    void ResetClick();
    bool DirectWriteBuf(quint32 address, const QByteArray &bytes);

    // Settings page operations that are not drawing.
    void UpdateOptionsToForm();
    void UpdateFormToOptions();
    void ResetToDefaults();
    void ApplyModelSetup(const QString &deviceType);

    // Scenario marks: what the next scenario write sends.
    bool LightScensChanged = false;
    bool SoundScenChanged = false;
    bool LightMarked(int n) const { return LightMarks[size_t(n - 1)]; }
    bool SoundMarked(int n) const { return SoundMarks[size_t(n - 1)]; }
    void MarkLight(int n, bool on = true);
    void MarkSound(int n, bool on = true);
    void ClearScenMarks();

    // Read-back check: after a settings write the read flow that follows the restart
    // compares what the reader holds with what was written.
    bool VerifyAfterWrite = true;
    // Options whose value read back differs from the one written; empty when all match.
    QStringList LastMismatches() const { return Mismatches; }

    // What a write is remembered by: every write flow records in the journal, under the
    // reader's device identifier, what it set out to write (from WriteSource) and each
    // block the reader accepted, so a write cut off half way is known at the next
    // connection to that reader.
    TWriteJournal &Journal() { return WriteJournal; }
    QString WriteSource; // the files a write comes from; empty: the window's own values
    // The blocks ("options", "light 3", "sound 1") the reader accepted in the last write.
    QStringList LastWriteTaken() const { return LastTaken; }
    // The reader's last write when it did not finish, as found at the connection.
    std::optional<TWriteRecord> UnfinishedWrite() const { return FoundUnfinished; }
    // The text that tells about it, with how to finish it.
    static QString UnfinishedWriteText(const TWriteRecord &record);

    // TReadPortOwner, owner's thread.
    void SetConnected() override;
    void RequestDeviceInfo() override;
    void ShowPortError() override;
    void ClearDeviceInfo() override;
    void SetDisconnected() override;
    void ShowErrorDot() override;
    void ProcessAnswer() override;
    void BlockProgress(quint32 address, quint32 count) override;
    void BlockFailed() override;
    void BlockDone() override;
    void FramesDropped(const QList<TCmdBuffer> &frames) override;
    // TReadPortOwner, worker thread.
    void SetRequestContext(const TCmdBuffer &frame) override;
    bool DecodeAnswer(quint8 *answer, int count, QString &resultText) override;

Q_SIGNALS:
    void ModeChanged(int mode);
    void ConnectedChanged(bool connected);
    void DescriptionChanged();
    void LogInfoAdded(const QString &line);
    void LogMemoAdded(const QString &line);
    void ErrorDotChanged(bool visible);
    // The page shows the model (UpdateOptionsToForm) / writes its controls into the
    // model (UpdateFormToOptions, connect directly: the flow goes on right after).
    void OptionsToForm();
    void FormToOptions();
    void ModelSetupApplied(const tl::TModelSetup &setup);
    void ScenMarksChanged();
    // A flow ended with its message (flowEnd: FlowReadEnd or FlowWriteEnd); ok is false
    // after an error box.
    void FlowEnded(int flowEnd, bool ok, const QString &message);
    void ReconnectStarted();
    void ReconnectEnded(bool connected);
    void BlockProgressed(quint32 address, quint32 count);
    void BlockFinished(bool ok);
    // The reader accepted every piece of one block of a write flow.
    void BlockTaken(quint32 flowId, const QString &block);
    // The reader just connected did not finish its last write.
    void UnfinishedWriteFound(const tl::TWriteRecord &record);
    // Every answer after the handler has run, with its result text.
    void AnswerProcessed(const QString &resultText);
    // The same answer as the decoder read it, with the flow its request belonged to (0
    // when none): what a waiting caller reacts to.
    void AnswerReceived(quint32 flowId, const tl::TAnswer &answer);
    // A flow was queued (id, TAction), and a flow reached its one outcome: ok, or the
    // error that was shown. Every flow that starts ends exactly once.
    void FlowStarted(quint32 id, int action);
    void ActionEnded(quint32 id, int action, bool ok, const QString &message);
    // Nothing is queued or being exchanged any more; gaveUp when frames were dropped
    // since the last time.
    void LinkIdled(bool gaveUp);
    void PortOpenFailed();
    void PortListChanged(const QStringList &entries);
    void PortSelected(const QString &entry);

private:
    struct TFlowRecord
    {
        int Action = ActRaw;
        int Outstanding = 0;     // frames queued and neither answered nor dropped
        bool Refused = false;    // a frame could not be composed: nothing was queued
        bool ErrorSeen = false;  // an error answer belonged to it
        bool Dropped = false;    // frames went unanswered
        bool AnswerSeen = false; // an answer reached the handler
        bool BoxShown = false;   // its error box is already on screen
        bool EndShown = false;   // its end-of-flow message was shown
        bool EndOk = false;
        QString EndText;
        bool RestartSeen = false; // the reader confirmed the apply or the reset
        bool RestartRefused = false;
        bool ApplyLost = false; // the apply went out and its answer never came
        quint64 ApplySeq = 0;
        QString LastAnswer;
        std::map<quint64, std::pair<quint8, quint8>> AreaFrames; // seq -> area, SubOpen or SubClose
        QList<quint8> OpenAreas;
        // The memory writes by sequence, each with the block it belongs to, and how many
        // pieces of each block are still unanswered.
        std::map<quint64, QString> BlockFrames;
        QMap<QString, int> PiecesLeft;
        QString JournalId; // the device identifier the write is journalled under
    };
    // A composed frame waiting for its flow to be queued, with the request it was built
    // from (none for the raw panel's texts) and the block of a write it belongs to.
    struct TBatchItem
    {
        TCmdBuffer Frame;
        std::optional<TRequest> Request;
        QString Block;
    };
    // Flow procedures compose into a batch that is queued whole at the end, or not at
    // all when a frame cannot be composed; nested procedures join the outer batch.
    // Every BeginFlow is paired with one CommitFlow; true for the outermost.
    bool BeginFlow(int action);
    bool ComposeIntoBatch(quint8 kind, int index, quint8 flow, const std::optional<TRequest> &request);
    bool QueueComposed(quint8 kind, int index, quint8 flow, const std::optional<TRequest> &request);
    bool SendRequest(const TRequest &request, quint8 kind, int index, quint8 flow);
    // Writes a block the model gives as hex text of `length` bytes.
    bool SendModelWrite(int address, int length, const QString &hex);
    // What an answer means for its flow and the window: by its kind and code.
    void ReactToAnswer(TFlowRecord &flow, const TAnswer &answer);
    void CommitFlow();
    TFlowRecord *FlowOf(quint32 id);
    void SettleFlows();
    void EndFlow(quint32 id, TFlowRecord &flow);
    bool IdentityPending() const;
    void StartReconnect();
    void ReconnectTimerTimer();
    void RememberOpenedPort();
    // Before a reconnect attempt: when the selected port has gone, selects the port of the
    // same adapter, if there is one.
    void FollowReader();
    void AddLogMemo(const QString &line);
    void ShowDeviceInfo();
    void CheckReadBack();
    static bool IsWriteAction(int action);
    // The name of the block a memory write at `address` belongs to.
    QString BlockNameAt(int address) const;
    void JournalWrite(TFlowRecord &flow);
    void NoteTakenPiece(quint32 flowId, TFlowRecord &flow, quint64 seq);

    TPrompter &Prompter;
    TOptionTable OptionTable;
    TScenStore Store;
    TDeviceInfo DevInfo;
    TRequestContext RequestContext;
    std::unique_ptr<TAnswerDecoder> Decoder;
    TCommandQueue CommandQueue;
    std::unique_ptr<TReadPortThread> Thread;

    bool IsConnected = false;
    bool IsReconnecting = false;
    bool ReconnectBusy = false;
    bool IsWindowEnabled = true;
    bool BtnLoadEnabled = false;
    int Mode = ModeDisconnected;
    int ReconnectCount = 0;
    QTimer ReconnectTimer;
    QTimer InfoTimer;
    QString Selected;
    bool SelectedTyped = false;          // Selected was typed, not picked from the list
    bool PortsStale = false;             // ports changed while a connection held the list
    bool FirmwareReconnect = false;      // the reconnect follows a confirmed firmware reset
    std::optional<TPortInfo> OpenedPort; // the adapter of the port opened, when it has an identity
    QStringList Ports;
    QString DescName, DescUid, DescSwVer, DescHwVer;
    QStringList LogInfoLines, LogMemoLines;
    std::array<bool, ScenCount> LightMarks{};
    std::array<bool, ScenCount> SoundMarks{};
    QString WrittenOptions;
    QStringList Mismatches;

    std::map<quint32, TFlowRecord> Flows;
    quint32 NextFlowId = 1;
    quint64 NextSeq = 1;
    quint32 LastFlow = 0;
    quint32 BatchFlow = 0;
    int BatchDepth = 0;
    QList<TBatchItem> Batch;
    QString ComposingBlock; // the block SendWriteCmd is composing
    TWriteJournal WriteJournal;
    QStringList LastTaken;
    std::optional<TWriteRecord> FoundUnfinished;
    bool DroppedSinceIdle = false;
    // The frame being answered: written on the worker thread before the handler runs.
    quint32 CtxFlowId = 0;
    quint64 CtxSeq = 0;
    TAnswer CtxAnswer; // the worker's decoding of it, read by the handler it waits for
};

} // namespace tl
