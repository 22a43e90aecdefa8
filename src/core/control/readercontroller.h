#pragma once

#include "control/connection.h"
#include "control/jobqueue.h"
#include "control/portchooser.h"
#include "control/prompter.h"
#include "control/readermodel.h"
#include "control/readerstates.h"
#include "control/snapshotstore.h"
#include "control/writejournal.h"
#include "control/writeplan.h"
#include "protocol/request.h"
#include "settings/modelsetup.h"

#include <QObject>
#include <QStringList>

#include <memory>
#include <optional>

namespace tl {

// What the window and tlctl drive: a facade over the connection (worker, mode,
// reconnect), the port chooser, the reader model, the write plan and the job queue.
// Its flow procedures start jobs, which compose their own requests and react to their
// own answers; it keeps what concerns the connection (the identity, the restart), stores
// each answer in the model and shows it. The window binds its controls to this
// object; tlctl drives the same object from the command line.
//
// Lives on the user-interface thread.
class TReaderController : public QObject, public TReaderStates, private TJobHost
{
    Q_OBJECT
    // The parts come first: the public references below are bound to them.
    TReaderModel ModelPart;
    TPortChooser Chooser;

public:
    // The link's waits are the reader's own unless TL_LINK_TIMINGS says otherwise.
    explicit TReaderController(TPrompter &prompter, TReadPortThread::TPortMaker portMaker = {},
                               QObject *parent = nullptr, TLinkTimings timings = TLinkTimings::FromEnvironment());
    ~TReaderController() override;

    // The parts.
    TReaderModel &Model() { return ModelPart; }
    TPortChooser &PortChooser() { return Chooser; }
    TConnection &Link() { return *Conn; }
    TJobQueue &Jobs() { return *JobList; }

    // The model.
    TOptionTable &Options() { return ModelPart.Options; }
    TScenStore &Scens() { return ModelPart.Scens; }
    TDeviceInfo &DeviceInfo() { return ModelPart.DevInfo; }
    const TRequestContext &Context() const { return Conn->Context(); }
    TCommandQueue &Queue() { return Conn->Queue(); }
    TReadPortThread &Worker() { return Conn->Worker(); }

    // Connection state.
    bool Connected() const { return Conn->Connected(); }
    TMode StatusMode() const { return Conn->StatusMode(); }
    bool Reconnecting() const { return Conn->Reconnecting(); }
    // The last reconnect found the port held by another program (and kept trying).
    bool ReconnectFoundPortBusy() const { return Conn->ReconnectFoundPortBusy(); }
    bool WindowEnabled() const { return Conn->WindowEnabled(); }
    bool LoadEnabled() const { return Conn->LoadEnabled(); }
    void SetMode(TMode mode) { Conn->SetMode(mode); }
    // The job the last request or flow procedure started (0 when none), and a job by id
    // while it runs (null once it ended: hold the pointer to keep it).
    quint32 LastFlowId() const { return JobList->LastId(); }
    std::shared_ptr<TReaderJob> Job(quint32 id) const { return JobList->Find(id); }
    // Frames queued or being exchanged, over every flow.
    int Outstanding() const { return JobList->Outstanding(); }
    // Something the user started has not reached its end: frames outstanding, a block
    // write, a port being opened, or the restart after a write with its read still to come.
    bool FlowOutstanding() const;

    // The port list: entries "port: description ", or the single "не выбран".
    bool &ShowAllPorts; // every serial port, not only the readers
    bool &DemoMode;     // emulated readers (emu:<model>) are listed too
    const QStringList &PortItems() const { return Chooser.Items(); }
    // Lists the ports afresh, keeping the selected one when it is still there.
    void RefreshPorts() { Chooser.Refresh(); }
    void RefreshPortList(QStringList entries) { Chooser.RefreshPortList(std::move(entries)); }
    QString SelectedPort() const { return Chooser.Selected(); }
    // ComPortsChange: a change of port while connected disconnects. An entry that is not
    // in the list was typed (a path, a port name, emu:<model>?options): it is opened as it
    // is and stays selected when the list is refreshed.
    void SelectPort(const QString &entry);
    // Ports came or went: the list is refreshed now when no connection holds a port,
    // else when the connection ends (the connected port's entry must stay as it is).
    void PortsChanged();
    // Connects to the selected port, or disconnects.
    void TurnCOM() { Conn->TurnCOM(); }
    // Lists the serial ports with what identifies each adapter (tests put their own here).
    // A reader that comes back from a restart under another port name while its old one
    // has gone is looked up by the adapter it was opened on.
    std::function<QList<TPortInfo>()> &PortInfoSource;

    // The description of the connected reader.
    QString DevName() const { return ModelPart.Name; }
    QString DevUid() const { return ModelPart.Uid; }
    QString DevSwVer() const { return ModelPart.SwVer; }
    QString DevHwVer() const { return ModelPart.HwVer; }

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

    // Requests, each a job of its own. SendCommand composes the panel's texts, as typed,
    // into a frame and queues it; the others build their request from typed values (shown
    // in the panel too). Each true when its frames were composed.
    bool SendCommand(quint8 kind, int index, quint8 flow);
    // Opens (SubOpen) or closes (SubClose) a memory area (TReaderArea).
    bool SendFileCmd(quint8 area, quint8 operation, quint8 flow);
    bool SendReadCmd(int address, int length, quint8 kind, int index, quint8 flow);
    // One frame (and job) per DataLen bytes at most.
    bool SendWriteCmd(int address, const QByteArray &bytes);
    void SendPanelRequest();

    // Flows.
    void ReadReader();
    void ReadSettings();
    void WriteSettings();
    bool ReadScens();
    bool WriteScens();
    // The options and the marked scenarios in one write, with a single restart.
    void WriteSettingsAndScens();
    void StartFirmwareUpdate();
    // Asks first; sends only while connected.
    void ConfirmFirmwareUpdate();
    // The same as a job: it waits for the request queue to drain, then hands the bytes to
    // the link, and ends with the block write (UploadDone), or at once, refused, when the
    // link cannot take it (not connected, a block write or an exchange under way).
    std::shared_ptr<TReaderJob> StartUpload(quint32 address, const QByteArray &bytes);

    // Settings page operations that are not drawing.
    void UpdateOptionsToForm();
    void UpdateFormToOptions();
    void ResetToDefaults();
    void ApplyModelSetup(const QString &deviceType);

    // Scenario marks: what the next scenario write sends.
    bool &LightScensChanged;
    bool &SoundScenChanged;
    bool LightMarked(int n) const { return ModelPart.LightMarked(n); }
    bool SoundMarked(int n) const { return ModelPart.SoundMarked(n); }
    void MarkLight(int n, bool on = true) { ModelPart.MarkLight(n, on); }
    void MarkSound(int n, bool on = true) { ModelPart.MarkSound(n, on); }
    void ClearScenMarks() { ModelPart.ClearScenMarks(); }

    // Read-back check: after a settings write the read flow that follows the restart
    // compares what the reader holds with what was written.
    bool VerifyAfterWrite = true;
    // Options whose value read back differs from the one written; empty when all match.
    QStringList LastMismatches() const { return ModelPart.Mismatches; }

    // What a write is remembered by: every write flow records in the journal, under the
    // reader's device identifier, what it set out to write (from WriteSource) and each
    // block the reader accepted, so a write cut off half way is known at the next
    // connection to that reader.
    TWriteJournal &Journal() { return WriteJournal; }
    QString WriteSource; // the files a write comes from; empty: the window's own values
    // What a write does when its journal record cannot be saved: ask the user (the
    // window), refuse to start (tlctl), or go on and say so (tlctl --no-journal).
    enum TJournalPolicy { JournalAsk, JournalRequired, JournalOptional };
    TJournalPolicy JournalPolicy = JournalAsk;
    // Why the last write's journal record could not be saved; empty when it was.
    QString JournalError() const { return LastJournalError; }
    // What the connected reader's writes are journalled under: its device identifier, or,
    // for a reader that tells none, the port it is connected on.
    QString JournalKey() const;
    // The blocks ("options", "light 3", "sound 1") the reader accepted in the last write.
    QStringList LastWriteTaken() const;
    // What was read from the connected reader, part by part, since it connected or was
    // last written; a snapshot of it is saved before every write and firmware reset, so
    // the write can be undone. The snapshot follows JournalPolicy's sibling below.
    const TReaderImage &ReadImage() const { return Image; }
    TSnapshotStore &Snapshots() { return SnapshotStore; }
    TJournalPolicy SnapshotPolicy = JournalAsk;
    // Why the last write's snapshot could not be saved; empty when it was.
    QString SnapshotError() const { return LastSnapshotError; }
    // The file of the last snapshot saved (empty when the last write had none).
    QString LastSnapshotPath() const { return LastSnapshotFile; }
    // Writes a snapshot back: its options and every scenario the reader holds otherwise
    // go into the model and out in one write of both (WriteSettingsAndScens), journalled
    // as coming from the snapshot. False, with nothing started, when it does not fit.
    bool RestoreSnapshot(const TReaderSnapshot &snapshot);
    // The reader's last write when it did not finish, as found at the connection.
    std::optional<TWriteRecord> UnfinishedWrite() const { return FoundUnfinished; }
    // The text that tells about it, with how to finish it.
    static QString UnfinishedWriteText(const TWriteRecord &record);

    // Frames the link dropped unanswered (the link reports them; tests may too).
    void FramesDropped(const QList<TCmdBuffer> &frames);

Q_SIGNALS:
    void ModeChanged(tl::TReaderStates::TMode mode);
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
    // error that was shown, with the code that says how it ended (what front ends decide
    // by). Every flow that starts ends exactly once.
    void FlowStarted(quint32 id, tl::TReaderStates::TAction action);
    void ActionEnded(quint32 id, tl::TReaderStates::TAction action, bool ok, const QString &message,
                     tl::TOutcomeCode code);
    // Nothing is queued or being exchanged any more; gaveUp when frames were dropped
    // since the last time.
    void LinkIdled(bool gaveUp);
    // The worker took the last answered frame off the queue: a block write is taken now.
    void QueueDrained();
    void PortOpenFailed();
    // The connected reader was unplugged (its port went away).
    void ReaderLost(const QString &port);
    void PortListChanged(const QStringList &entries);
    void PortSelected(const QString &entry);

private:
    // TJobHost.
    TPrompter &JobPrompter() override { return Prompter; }
    TReaderModel &JobModel() override { return ModelPart; }
    TWriteJournal &JobJournal() override { return WriteJournal; }
    bool LinkConnected() const override { return Conn->Connected(); }
    // A reader is connected and told its identity: what every flow but the identity
    // request needs.
    bool ReaderIdentified() const { return Conn->Connected() && Identified; }
    bool LinkReconnecting() const override { return Conn->Reconnecting(); }
    TRequestFrame ComposeFrame(const std::optional<TRequest> &request) override;
    void LogLine(const QString &line) override { AddLogInfo(line); }
    int PieceBytes() const override { return DataLen; }
    void FormToModel() override { UpdateFormToOptions(); }
    void UseReaderAddress() override;
    void CloseLink() override { Conn->Worker().RequestClose(); }
    bool FirmwareSilence() override { return Conn->FirmwareSilence(); }
    void FollowRestart(bool firmware) override;
    QList<TCmdBuffer> WithdrawFrames(quint32 id, quint64 answeredSeq) override;
    void CloseAreas(const QList<quint8> &areas) override;
    void FlowEndShown(int flowEnd, bool ok, const QString &message) override;
    bool VerifyReadBack() const override { return VerifyAfterWrite; }

    void Wire();
    void StartIdentity();
    // `request` as a job of its own (the block of a write it belongs to with it).
    bool SendRequest(const TRequest &request, quint8 kind, int index, quint8 flow, const QString &block = QString());
    void OnAnswer(const TAnswerEvent &event);
    // The reader on the open port told its identity: the connection is of use, the
    // journal is asked about its last write, the model is set up, the settings read.
    void OnIdentity();
    void OnConnectionEnded();
    // A port opened: no reader is identified on it yet, and nothing meant for another
    // connection may reach it.
    void OnPortOpened();
    // Reports every frame of a job (or of `job` alone) started and ended to the window:
    // FlowStarted, BlockTaken, ActionEnded.
    void WatchJob(const std::shared_ptr<TReaderJob> &job);
    // Hands a block (a sound sample) to the link, past the request queue; BlockFinished
    // ends it.
    bool DirectWriteBuf(quint32 address, const QByteArray &bytes);
    void AddLogMemo(const QString &line);
    bool JournalWrite(TReaderJob &job);
    // Starts the journal record of `job` for `planned`; false when the write must not start.
    bool BeginJournal(TReaderJob &job, const QStringList &planned);
    // Saves the snapshot of the connected reader before `planned` is written; false (with
    // the reason in `job`) when the write must not start.
    bool SnapshotBeforeWrite(TReaderJob &job, const QStringList &planned);

    TPrompter &Prompter;
    std::unique_ptr<TConnection> Conn;
    std::unique_ptr<TJobQueue> JobList;
    QStringList LogInfoLines, LogMemoLines;
    TWriteJournal WriteJournal;
    quint32 LastWriteJob = 0;
    QStringList LastTaken;
    QString LastJournalError;
    std::optional<TWriteRecord> FoundUnfinished;
    TSnapshotStore SnapshotStore;
    TReaderImage Image;
    QString LastSnapshotError, LastSnapshotFile;
    bool Identified = false; // the reader on the open port told its identity
};

} // namespace tl
