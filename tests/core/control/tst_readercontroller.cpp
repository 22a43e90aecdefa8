#include "control/readercontroller.h"
#include "emulatorport.h"
#include "fakeport.h"
#include "journalreset.h"
#include "lang/strings.h"
#include "readeremulator.h"
#include "scriptedprompter.h"
#include "testpart.h"
#include "tlemuprocess.h"
#include "util/hexutil.h"
#include "waitfor.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace tl;
using tl::test::FastReaderOptions;
using tl::test::TScriptedPrompter;

namespace {

constexpr const char *Port = "emu:TL-5410: VERTO TL-5410 (emulator) ";

int CountSent(const QStringList &logInfo)
{
    return int(logInfo.filter(Str(TStr::CommandSent)).size());
}

} // namespace

class TestReaderController : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<TScriptedPrompter> Prompter;
    std::unique_ptr<TReaderController> Ctl;
    std::shared_ptr<TReaderEmulator> Reader;

    void MakeReader(const TEmulatorOptions &options)
    {
        Reader = std::make_shared<TReaderEmulator>(options);
        RegisterEmulator(u"emu:TL-5410"_s, Reader);
    }
    // Waits until the link is free and no reconnect runs, then one reconnect interval
    // longer, the longest timer of the link: a second box or a late change would come by then.
    void NothingMoreComes()
    {
        TL_WAIT_VERIFY(Ctl->Outstanding() == 0 && !Ctl->Reconnecting() && Ctl->Queue().IsEmpty() &&
                           !Ctl->Worker().QueueBusy.load(),
                       20000);
        QTest::qWait(Ctl->Worker().Timings().ReconnectIntervalMs);
    }
    void ConnectAndRead()
    {
        QSignalSpy flows(Ctl.get(), &TReaderController::FlowEnded);
        Ctl->SelectPort(QString::fromLatin1(Port));
        Ctl->TurnCOM();
        TL_WAIT_COMPARE(flows.size(), 1, 10000);
        QCOMPARE(flows.first().at(0).toInt(), int(FlowReadEnd));
    }

private Q_SLOTS:
    void initTestCase() { InstallEmulatorPorts(); }
    void init()
    {
        TL_SKIP_OTHER_PART();
        test::ResetWriteJournal();
        ForgetEmulators();
        MakeReader(FastReaderOptions());
        Prompter = std::make_unique<TScriptedPrompter>();
        Ctl = std::make_unique<TReaderController>(*Prompter);
    }
    void cleanup()
    {
        Ctl.reset();
        Prompter.reset();
        Reader.reset();
    }

    void connectIdentifiesAndReadsEverything()
    {
        QSignalSpy modes(Ctl.get(), &TReaderController::ModeChanged);
        ConnectAndRead();
        QCOMPARE(Prompter->Infos, QStringList{Str(TStr::DataReadDone)});
        QVERIFY(Prompter->Errors.isEmpty());
        QCOMPARE(Ctl->StatusMode(), TReaderController::TMode::Idle);
        QVERIFY(Ctl->WindowEnabled());
        QCOMPARE(Ctl->DevName(), u"TL-5410"_s); // MIFARE shown as its model
        QVERIFY(!Ctl->DevUid().isEmpty());
        // The reader's option block and scenarios are in the model now.
        QCOMPARE(Ctl->Options().GetOptionsStr(), u"0001180001000201016464000001B80B"_s);
        QCOMPARE(Ctl->Scens().GetLightStr(8), BytesToHex(Reader->Memory(124 * 8 + 887, 124)));
        // The model's defaults arrived with the identity.
        QCOMPARE(Ctl->Options().GetDefaultsStr(), u"0001180001000201016464000001B80B"_s);
        // 1 identity + 1 options + 40 scenario reads.
        QCOMPARE(Ctl->LogMemo().size(), 42);
        QCOMPARE(modes.first().first().value<TReaderController::TMode>(), TReaderController::TMode::Exchange);
    }

    void writeRestartsAndReadsBack()
    {
        ConnectAndRead();
        Prompter->Infos.clear();
        // Volume is option 9: 50 %.
        Ctl->Options().At(9).Value = u"32"_s;
        QSignalSpy flows(Ctl.get(), &TReaderController::FlowEnded);
        QSignalSpy reconnect(Ctl.get(), &TReaderController::ReconnectStarted);
        Ctl->WriteSettings();
        TL_WAIT_COMPARE(flows.size(), 1, 15000);
        QCOMPARE(reconnect.size(), 1);
        QCOMPARE(Prompter->Infos, QStringList{Str(TStr::DataReadDone)});
        QVERIFY(Ctl->LastMismatches().isEmpty());
        QCOMPARE(Reader->Memory(27 + 9, 1), QByteArray(1, char(0x32)));
        QVERIFY(Ctl->Connected());
        QCOMPARE(Ctl->StatusMode(), TReaderController::TMode::Idle);
    }

    // What was read is kept as a snapshot before a write, and what is read back after it
    // is what the next snapshot holds.
    void snapshotBeforeWrite()
    {
        QTemporaryDir dir;
        Ctl->Snapshots().SetFolder(dir.path());
        ConnectAndRead();
        const TReaderImage read = Ctl->ReadImage();
        QVERIFY(read.Whole());
        QCOMPARE(read.Options, u"0001180001000201016464000001B80B"_s);
        QCOMPARE(read.Light[7], BytesToHex(Reader->Memory(124 * 8 + 887, 124)));
        Ctl->Options().At(9).Value = u"32"_s;
        QSignalSpy flows(Ctl.get(), &TReaderController::FlowEnded);
        Ctl->WriteSettings();
        TL_WAIT_COMPARE(flows.size(), 1, 15000);
        const QList<TReaderSnapshot> list = Ctl->Snapshots().List(Ctl->JournalKey());
        QCOMPARE(list.size(), 1);
        QCOMPARE(list[0].Image, read);
        QCOMPARE(list[0].Planned, QStringList{u"options"_s});
        QCOMPARE(list[0].Model, u"TL-5410"_s);
        QCOMPARE(list[0].DeviceId, Ctl->DevUid());
        QCOMPARE(list[0].Path, Ctl->LastSnapshotPath());
        // Read back after the restart: the reader's new options, nothing else changed.
        QVERIFY(Ctl->ReadImage().Whole());
        const QList<TImageChange> changes = ImageChanges(read, Ctl->ReadImage());
        QCOMPARE(changes.size(), 1);
        QCOMPARE(changes[0].Name, u"Volume"_s);
        QCOMPARE(changes[0].NewValue, 50);
    }

    // Before the reader was read whole there is nothing to keep: the window asks, and No
    // sends nothing.
    void writeBeforeAWholeReadAsks_data()
    {
        QTest::addColumn<bool>("goOn");
        QTest::newRow("no") << false;
        QTest::newRow("yes") << true;
    }
    void writeBeforeAWholeReadAsks()
    {
        QFETCH(bool, goOn);
        QTemporaryDir dir;
        Ctl->Snapshots().SetFolder(dir.path());
        Ctl->AutoRead = false;
        Ctl->SelectPort(QString::fromLatin1(Port));
        Ctl->TurnCOM();
        TL_WAIT_VERIFY(!Ctl->DevName().isEmpty() && Ctl->Outstanding() == 0, 10000);
        Prompter->Answer = goOn;
        Prompter->Questions.clear();
        Ctl->Options().At(9).Value = u"32"_s;
        QSignalSpy ended(Ctl.get(), &TReaderController::ActionEnded);
        Ctl->WriteSettings();
        TL_WAIT_COMPARE(ended.size(), 1, 15000);
        QCOMPARE(Prompter->Questions, QStringList{Str(TStr::SnapshotQuestion).arg(Str(TStr::SnapshotNothingRead))});
        QCOMPARE(ended.first().at(2).toBool(), goOn);
        QCOMPARE(Reader->Memory(27 + 9, 1) == QByteArray(1, char(0x32)), goOn);
        QVERIFY(Ctl->Snapshots().Devices().isEmpty());
        // Refused for its snapshot, the write left no journal record either.
        QCOMPARE(Ctl->Journal().Last(Ctl->JournalKey()).has_value(), goOn);
    }

    void readBackMismatchIsReported()
    {
        ConnectAndRead();
        Ctl->Options().At(10).Value = u"32"_s; // brightness 50 %
        QSignalSpy reconnect(Ctl.get(), &TReaderController::ReconnectStarted);
        QSignalSpy flows(Ctl.get(), &TReaderController::FlowEnded);
        Ctl->WriteSettings();
        TL_WAIT_COMPARE(reconnect.size(), 1, 10000);
        // The reader "forgets" the value while it restarts.
        Reader->SetMemory(27 + 10, QByteArray(1, char(0x64)));
        TL_WAIT_COMPARE(flows.size(), 1, 15000);
        QCOMPARE(flows.first().at(1).toBool(), false);
        QCOMPARE(Ctl->LastMismatches().size(), 1);
        QVERIFY(Ctl->LastMismatches().first().contains(u"50 -> 100"_s));
        QVERIFY(Prompter->Errors.last().startsWith(Str(TStr::ReadBackMismatch).section(u'%', 0, 0)));

        // The next read has nothing to compare and just reports the data.
        Ctl->ReadReader();
        TL_WAIT_COMPARE(flows.size(), 2, 10000);
        QCOMPARE(flows.last().at(1).toBool(), true);
        QCOMPARE(Prompter->Infos.last(), Str(TStr::DataReadDone));
    }

    void readerFallsSilentMidRead()
    {
        TEmulatorOptions o = FastReaderOptions();
        o.Faults.StopAfter = 10;
        MakeReader(o);
        QSignalSpy flows(Ctl.get(), &TReaderController::FlowEnded);
        Ctl->SelectPort(QString::fromLatin1(Port));
        Ctl->TurnCOM();
        // The link gives up and drops the rest of the read: the flow ends as failed.
        TL_WAIT_COMPARE(flows.size(), 1, 20000);
        QCOMPARE(flows.first().at(1).toBool(), false);
        QCOMPARE(Prompter->Errors, QStringList{Str(TStr::AnsReadError)});
        QVERIFY(Prompter->Infos.isEmpty());
        QCOMPARE(Ctl->StatusMode(), TReaderController::TMode::Idle);
        QVERIFY(Ctl->WindowEnabled());
    }

    void identityErrorDoesNotSpoilTheNextRead()
    {
        TEmulatorOptions o = FastReaderOptions();
        o.Faults.ErrorCodes.insert(0x06, 0x86);
        MakeReader(o);
        Ctl->SelectPort(QString::fromLatin1(Port));
        Ctl->TurnCOM();
        TL_WAIT_COMPARE(Prompter->Errors.size(), 1, 10000);
        QCOMPARE(Prompter->Errors.first(), Str(TStr::DevInfoReadFailed));
        // A reader that does not tell who it is is of no use: the port is closed again.
        TL_WAIT_COMPARE(Ctl->StatusMode(), TReaderController::TMode::Disconnected, 5000);
        QVERIFY(!Ctl->Connected());
        QVERIFY(Ctl->WindowEnabled());
        QVERIFY(Ctl->DevName().isEmpty());
        NothingMoreComes();
        QCOMPARE(Prompter->Errors.size(), 1);
        // The next connection to a healthy reader starts clean.
        Reader->SetFaults({});
        QSignalSpy flows(Ctl.get(), &TReaderController::FlowEnded);
        Ctl->TurnCOM();
        TL_WAIT_COMPARE(flows.size(), 1, 10000);
        QCOMPARE(Prompter->Infos, QStringList{Str(TStr::DataReadDone)});
        QCOMPARE(Prompter->Errors.size(), 1);
    }

    // Every action ends in exactly one outcome the user sees, whatever the reader does,
    // and the next flow after it is clean.
    void oneOutcomePerAction_data()
    {
        QTest::addColumn<TReaderController::TAction>("action");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QStringList>("errors");
        QTest::addColumn<QStringList>("infos");
        QTest::addColumn<TReaderController::TMode>("mode");
        QTest::addColumn<TOutcomeCode>("code"); // how the action's own job ended

        const QString readErr = Str(TStr::AnsReadError), writeErr = Str(TStr::AnsWriteError);
        const QString resetErr = Str(TStr::AnsFirmwareResetError), noId = Str(TStr::DevInfoReadFailed);
        const QString readOk = Str(TStr::DataReadDone);
        using TMode = TReaderController::TMode;
        using TAction = TReaderController::TAction;
        const TMode idle = TMode::Idle, off = TReaderController::TMode::Disconnected;
        using L = QStringList;
        const TAction connect = TAction::Connect, read = TAction::Read, write = TAction::SettingsWrite,
                      reset = TAction::Firmware, raw = TAction::Raw;

        QTest::newRow("connect, silent reader")
            << connect << u"silent"_s << L{noId} << L{} << off << TOutcomeCode::NoAnswer;
        QTest::newRow("connect, corrupt answers")
            << connect << u"corrupt"_s << L{noId} << L{} << off << TOutcomeCode::BadAnswer;
        QTest::newRow("connect, error answer")
            << connect << u"error:06:86"_s << L{noId} << L{} << off << TOutcomeCode::Refused;
        QTest::newRow("read, none") << read << QString() << L{} << L{readOk} << idle << TOutcomeCode::Ok;
        QTest::newRow("read, silent reader")
            << read << u"silent"_s << L{readErr} << L{} << idle << TOutcomeCode::NoAnswer;
        QTest::newRow("read, error answer")
            << read << u"error:04:84"_s << L{readErr} << L{} << idle << TOutcomeCode::Refused;
        QTest::newRow("read, corrupt answers")
            << read << u"corrupt"_s << L{readErr} << L{} << idle << TOutcomeCode::BadAnswer;
        QTest::newRow("read, refused request")
            << read << u"refused"_s << L{readErr} << L{} << idle << TOutcomeCode::BadInput;
        QTest::newRow("read, late drop report") << read << u"late"_s << L{} << L{readOk} << idle << TOutcomeCode::Ok;
        QTest::newRow("write, none") << write << QString() << L{} << L{readOk} << idle << TOutcomeCode::Ok;
        QTest::newRow("write, error answer")
            << write << u"error:03:83"_s << L{writeErr} << L{} << idle << TOutcomeCode::Refused;
        QTest::newRow("write, silent reader")
            << write << u"silent"_s << L{writeErr} << L{} << idle << TOutcomeCode::NoAnswer;
        QTest::newRow("write, refused request")
            << write << u"refused"_s << L{writeErr} << L{} << idle << TOutcomeCode::BadInput;
        QTest::newRow("write, apply answer lost")
            << write << u"drop-apply"_s << L{} << L{readOk} << idle << TOutcomeCode::Ok;
        QTest::newRow("write, apply refused")
            << write << u"error:07:87"_s << L{Str(TStr::AnsRestartError)} << L{} << idle << TOutcomeCode::Refused;
        QTest::newRow("reset, error answer")
            << reset << u"error:05:85"_s << L{resetErr} << L{} << idle << TOutcomeCode::Refused;
        QTest::newRow("reset, silent reader")
            << reset << u"silent"_s << L{resetErr} << L{} << idle << TOutcomeCode::NoAnswer;
        // The identity answer starts the settings read, wherever the request came from.
        QTest::newRow("raw, none") << raw << QString() << L{} << L{readOk} << idle << TOutcomeCode::Ok;
        QTest::newRow("raw, silent reader")
            << raw << u"silent"_s << L{Str(TStr::NoAnswer)} << L{} << idle << TOutcomeCode::NoAnswer;
        QTest::newRow("raw, error answer")
            << raw << u"error:06:86"_s << L{noId} << L{} << idle << TOutcomeCode::Refused;
        QTest::newRow("raw, refused request") << raw << u"refused"_s << L{} << L{} << idle << TOutcomeCode::BadInput;
        // The reader unplugged while its answer is awaited: the job ends as the port did.
        QTest::newRow("read, unplugged") << read << u"unplug"_s << L{readErr} << L{} << off << TOutcomeCode::PortGone;
        QTest::newRow("raw, unplugged") << raw << u"unplug"_s << L{Str(TStr::OutcomePortGone)} << L{} << off
                                        << TOutcomeCode::PortGone;
        // A sample upload cut off by the unplug: its page shows the outcome, no box.
        QTest::newRow("upload, unplugged")
            << TAction::Upload << u"unplug"_s << L{} << L{} << off << TOutcomeCode::PortGone;
    }

    void oneOutcomePerAction()
    {
        QFETCH(TReaderController::TAction, action);
        QFETCH(QString, fault);
        QFETCH(QStringList, errors);
        QFETCH(QStringList, infos);
        QFETCH(TReaderController::TMode, mode);
        QFETCH(TOutcomeCode, code);

        TEmulatorFaults faults;
        if (fault == u"silent"_s || fault == u"unplug"_s)
            faults.Drop.Every = 1;
        else if (fault == u"corrupt"_s)
            faults.Corrupt.Every = 1;
        else if (fault.startsWith(u"error:"_s))
            faults.ErrorCodes.insert(fault.section(u':', 1, 1).toInt(nullptr, 16),
                                     fault.section(u':', 2, 2).toInt(nullptr, 16));
        if (action == TReaderController::TAction::Connect) {
            Reader->SetFaults(faults);
        } else {
            ConnectAndRead();
            Prompter->Infos.clear();
            if (fault == u"drop-apply"_s)
                faults.Drop.Nth = 4; // open, write, close, apply: the apply's answer is lost
            Reader->SetFaults(faults);
        }
        const QStringList sentBefore = Ctl->LogInfo();
        if (fault == u"refused"_s)
            Ctl->Addr = u"0"_s; // odd length: the frame fails its own test
        QSignalSpy started(Ctl.get(), &TReaderController::FlowStarted);
        QSignalSpy ended(Ctl.get(), &TReaderController::ActionEnded);
        std::shared_ptr<TReaderJob> upload;
        switch (action) {
        case TReaderController::TAction::Connect:
            Ctl->SelectPort(QString::fromLatin1(Port));
            Ctl->TurnCOM();
            break;
        case TReaderController::TAction::Read:
            Ctl->ReadReader();
            if (fault == u"late"_s) {
                // A report about a flow that ended long ago must not touch this one.
                TCmdBuffer stale;
                stale.Tag = 1;
                stale.Seq = 1;
                Ctl->FramesDropped({stale});
            }
            break;
        case TReaderController::TAction::SettingsWrite:
            Ctl->Options().At(9).Value = u"32"_s;
            Ctl->WriteSettings();
            break;
        case TReaderController::TAction::Firmware:
            Ctl->ConfirmFirmwareUpdate();
            break;
        case TReaderController::TAction::Raw:
            Ctl->Cmd = u"04"_s;
            Ctl->DataVal = u"06"_s;
            Ctl->SendPanelRequest();
            break;
        case TReaderController::TAction::Upload:
            upload = Ctl->StartUpload(4096, QByteArray(4096, '\x11'));
            break;
        default:
            QFAIL("no case for this action");
        }
        Ctl->Addr = u"02"_s;
        if (fault == u"unplug"_s)
            Reader->SetUnplugged(true);
        TL_WAIT_VERIFY(Prompter->Errors.size() + Prompter->Infos.size() >= errors.size() + infos.size() &&
                           Ctl->Outstanding() == 0 && !Ctl->Reconnecting() && Ctl->StatusMode() == mode,
                       20000);
        NothingMoreComes();
        QCOMPARE(Prompter->Errors, errors);
        QCOMPARE(Prompter->Infos, infos);
        QCOMPARE(Ctl->StatusMode(), mode);
        QVERIFY(Ctl->WindowEnabled());
        QVERIFY(!ended.isEmpty());
        // Every job that started ended exactly once; the action's own with its code, the
        // message made from it, and ok only when the code says so.
        QMap<quint32, int> endings;
        for (const QList<QVariant> &e : ended)
            ++endings[e.at(0).toUInt()];
        for (const QList<QVariant> &s : started)
            QCOMPARE(endings.value(s.at(0).toUInt()), 1);
        QCOMPARE(endings.size(), started.size());
        const auto own = std::find_if(ended.cbegin(), ended.cend(), [&](const QList<QVariant> &e) {
            return e.at(1).value<TReaderController::TAction>() == action;
        });
        QVERIFY(own != ended.cend());
        QCOMPARE(own->at(4).value<TOutcomeCode>(), code);
        QCOMPARE(own->at(2).toBool(), code == TOutcomeCode::Ok);
        QVERIFY(code == TOutcomeCode::Ok || !own->at(3).toString().isEmpty());
        QCOMPARE(Ctl->DevName().isEmpty(), mode == TReaderController::TMode::Disconnected);
        if (fault == u"refused"_s) // nothing reached the queue
            QCOMPARE(CountSent(Ctl->LogInfo()), CountSent(sentBefore));
        if (fault == u"drop-apply"_s) { // the write itself went well; the reconnect settled the rest
            bool writeOk = false;
            for (const QList<QVariant> &e : ended)
                if (e.at(1).value<TReaderController::TAction>() == TReaderController::TAction::SettingsWrite)
                    writeOk = e.at(2).toBool();
            QVERIFY(writeOk);
        }
        if (fault == u"error:03:83"_s) // the area the failed write opened is closed again
            QVERIFY(Ctl->LogInfo().last().contains(u"0201"_s));

        // A reset whose answer was lost still took the reader into its disk.
        if (action == TReaderController::TAction::Firmware && fault == u"silent"_s)
            return;
        // A clean flow right after ends with its success message only.
        Reader->SetFaults({});
        Reader->SetUnplugged(false);
        Prompter->Errors.clear();
        Prompter->Infos.clear();
        QSignalSpy unfinished(Ctl.get(), &TReaderController::UnfinishedWriteFound);
        if (Ctl->Connected())
            Ctl->ReadReader();
        else
            Ctl->TurnCOM();
        if (action == TReaderController::TAction::Upload) {
            // The upload cut off half way is remembered: the reader coming back says so first.
            TL_WAIT_COMPARE(Prompter->Infos.size(), 2, 15000);
            QCOMPARE(unfinished.size(), 1);
            QCOMPARE(Prompter->Infos.last(), Str(TStr::DataReadDone));
            Prompter->Infos.removeFirst();
        }
        TL_WAIT_COMPARE(Prompter->Infos, QStringList{Str(TStr::DataReadDone)}, 15000);
        QCOMPARE(Prompter->Errors, QStringList{});
        TL_WAIT_COMPARE(Ctl->StatusMode(), TReaderController::TMode::Idle, 5000);
    }

    // A flow started while no reader is identified is refused at once: nothing waits in
    // the queue for the next reader opened (which would take a write before its identity).
    void flowWithoutReaderRefused()
    {
        QSignalSpy ended(Ctl.get(), &TReaderController::ActionEnded);
        Ctl->Options().At(9).Value = u"32"_s;
        Ctl->WriteSettings();
        const std::shared_ptr<TReaderJob> upload = Ctl->StartUpload(4096, QByteArray(16, '\x11'));
        QCOMPARE(ended.size(), 2);
        for (const QList<QVariant> &e : ended) {
            QCOMPARE(e.at(4).value<TOutcomeCode>(), TOutcomeCode::NotConnected);
            QVERIFY(!e.at(2).toBool());
        }
        QCOMPARE(ended.at(1).at(1).value<TReaderController::TAction>(), TReaderController::TAction::Upload);
        QVERIFY(upload->IsFinished());
        QCOMPARE(Ctl->Outstanding(), 0);
        QVERIFY(Ctl->Queue().IsEmpty());
        QCOMPARE(Prompter->Errors, QStringList{OutcomeText(TOutcomeCode::NotConnected)});

        const QByteArray memory = Reader->Memory(0, 8192);
        ConnectAndRead();
        NothingMoreComes();
        QCOMPARE(Reader->Memory(0, 8192), memory);
        QVERIFY(!Ctl->UnfinishedWrite());
        QVERIFY(Ctl->Journal().Unfinished(Ctl->JournalKey()) == std::nullopt);
        // Identified now: the same write goes through.
        Ctl->Options().At(9).Value = u"32"_s;
        Ctl->WriteSettings();
        TL_WAIT_COMPARE(Reader->Memory(27 + 9, 1), QByteArray(1, char(0x32)), 10000);
    }

    void portListRefresh()
    {
        QSignalSpy changed(Ctl.get(), &TReaderController::PortListChanged);
        Ctl->RefreshPortList({});
        QCOMPARE(Ctl->PortItems(), QStringList{Str(TStr::PortNotSelected)});
        QCOMPARE(Ctl->SelectedPort(), Str(TStr::PortNotSelected));
        Ctl->RefreshPortList({u"COM3: VERTO TL-5410 "_s, u"COM7: VERTO TL-5310 "_s});
        QCOMPARE(Ctl->SelectedPort(), u"COM3: VERTO TL-5410 "_s);
        Ctl->SelectPort(u"COM7: VERTO TL-5310 "_s);
        Ctl->RefreshPortList({u"COM1: VERTO TL-5420 "_s, u"COM7: VERTO TL-5310 "_s});
        QCOMPARE(Ctl->SelectedPort(), u"COM7: VERTO TL-5310 "_s);
        Ctl->RefreshPortList({u"COM1: VERTO TL-5420 "_s, u"COM7: VERTO TL-5310 "_s});
        QCOMPARE(changed.size(), 3); // the same list is not set again
        Ctl->RefreshPortList({u"COM1: VERTO TL-5420 "_s});
        QCOMPARE(Ctl->SelectedPort(), u"COM1: VERTO TL-5420 "_s);
        Ctl->DemoMode = true;
        Ctl->RefreshPorts();
        QVERIFY(Ctl->PortItems().contains(u"emu:TL-5410: VERTO TL-5410 (emulator) "_s));
    }

    void portThatMayNotBeOpenedNamesTheFix_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("named");
        QTest::newRow("owning group") << u"uucp"_s << u"uucp"_s;
        QTest::newRow("group unknown") << QString() << u"dialout"_s;
    }
    void portThatMayNotBeOpenedNamesTheFix()
    {
        QFETCH(QString, group);
        QFETCH(QString, named);
        TReaderController ctl(*Prompter, [group](const QString &) {
            auto port = std::make_unique<test::TFakePort>();
            port->DenyOpen(group);
            return std::unique_ptr<SerialPort>(std::move(port));
        });
        QSignalSpy failed(&ctl, &TReaderController::PortOpenFailed);
        ctl.RefreshPortList({u"ttyACM0: VERTO TL-5410 "_s});
        ctl.TurnCOM();
        TL_WAIT_COMPARE(failed.size(), 1, 5000);
        QCOMPARE(Prompter->Errors, QStringList{Str(TStr::PortAccessDenied).arg(u"ttyACM0"_s, named)});
        QVERIFY(Prompter->Errors.first().contains(u"usermod -aG "_s + named));
        QCOMPARE(ctl.StatusMode(), TReaderController::TMode::Disconnected);
        QVERIFY(ctl.WindowEnabled());
    }

    void readerThatNeverComesBack()
    {
        TEmulatorOptions o = FastReaderOptions();
        o.Faults.NoComeback = true;
        MakeReader(o);
        ConnectAndRead();
        QSignalSpy ended(Ctl.get(), &TReaderController::ReconnectEnded);
        Ctl->WriteSettings();
        TL_WAIT_COMPARE(ended.size(), 1, 10000);
        // Two silent attempts, then the box of the third.
        TL_WAIT_COMPARE(Prompter->Errors.size(), 1, 5000);
        QCOMPARE(Prompter->Errors.first(), Str(TStr::PortOpenError));
        TL_WAIT_COMPARE(Ctl->StatusMode(), TReaderController::TMode::Disconnected, 5000);
        QVERIFY(!Ctl->Connected());
        QVERIFY(Ctl->WindowEnabled());
        // No reader, no description.
        QVERIFY(Ctl->DevName().isEmpty());
    }

    void errorAnswersEndFlowsWithErrorBoxes()
    {
        TEmulatorOptions o = FastReaderOptions();
        o.Faults.ErrorCodes.insert(0x01, 0x81); // the reader refuses to open an area
        MakeReader(o);
        ConnectAndRead();
        QSignalSpy flows(Ctl.get(), &TReaderController::FlowEnded);
        Ctl->SetMode(TReaderController::TMode::Exchange);
        Ctl->WriteScens();
        TL_WAIT_COMPARE(flows.size(), 1, 10000);
        QCOMPARE(flows.first().at(0).toInt(), int(FlowWriteEnd));
        QCOMPARE(Prompter->Errors, QStringList{Str(TStr::AnsWriteError)});
        // The write stopped at the refused area: no block, no apply, so no restart.
        NothingMoreComes();
        QCOMPARE(flows.size(), 1);
        QVERIFY(!Ctl->Reconnecting());
        QVERIFY(Ctl->Connected());
        // The next flow starts with a clear flag.
        Ctl->ReadReader();
        TL_WAIT_COMPARE(flows.size(), 2, 15000);
        QCOMPARE(Prompter->Infos.last(), Str(TStr::DataReadDone));
    }

    void readErrorRetriedThenFine()
    {
        TEmulatorOptions o = FastReaderOptions();
        o.Faults.Corrupt.Nth = 5; // one answer of the read flow with a bad CRC
        MakeReader(o);
        QSignalSpy dot(Ctl.get(), &TReaderController::ErrorDotChanged);
        ConnectAndRead();
        // The bad answer was seen and retried, not skipped.
        QVERIFY(!dot.isEmpty());
        QCOMPARE(dot.first().first().toBool(), true);
        QCOMPARE(Prompter->Infos, QStringList{Str(TStr::DataReadDone)});
        QVERIFY(Prompter->Errors.isEmpty());
    }

    void rawRequestLeavesWindowUsable()
    {
        ConnectAndRead();
        Ctl->Cmd = u"04"_s;
        Ctl->DataVal = u"06"_s;
        QSignalSpy idle(Ctl.get(), &TReaderController::LinkIdled);
        Ctl->SendPanelRequest();
        QCOMPARE(Ctl->StatusMode(), TReaderController::TMode::Exchange);
        TL_WAIT_VERIFY(idle.size() >= 1, 5000);
        QCOMPARE(Ctl->StatusMode(), TReaderController::TMode::Idle);
    }

    void writeCountsByMarks()
    {
        // Not connected: the frames stay queued where they can be counted (every flow is
        // let through, as if a reader were there).
        Ctl->Jobs().Admit = {};
        Ctl->WriteScens();
        QCOMPARE(CountSent(Ctl->LogInfo()), 5);
        const auto frames = Ctl->Queue().Snapshot();
        QStringList data;
        for (const auto &f : frames)
            data << BytesToHex(f.Buf).mid(8, 4);
        data.last().truncate(2);
        QCOMPARE(data, (QStringList{u"0102"_s, u"0202"_s, u"0103"_s, u"0203"_s, u"07"_s}));
        QCOMPARE(int(TRequestContext::FromFrame(frames[3]).NoticeKind), int(FlowWriteEnd));
        Ctl->Queue().Clear();

        // The simple colours live in 16 scenarios, some of them two in one: each goes once.
        Ctl->LightScensChanged = true;
        Ctl->WriteScens();
        QCOMPARE(CountSent(Ctl->LogInfo()), 5 + 5 + 16);
        Ctl->Queue().Clear();

        Ctl->MarkLight(3);
        Ctl->MarkSound(2);
        Ctl->DataLen = 16;
        Ctl->WriteScens();
        // Light 124 bytes in 8 pieces, sound 48 in 3.
        QCOMPARE(CountSent(Ctl->LogInfo()), 26 + 5 + 8 + 3);
        QVERIFY(!Ctl->LightMarked(3));
        Ctl->Queue().Clear();

        // A change mark does not drop the scenarios marked one by one: light 1 carries no
        // simple colour and goes besides the 18; light 3 and sound 1 go once.
        Ctl->DataLen = 256;
        Ctl->LightScensChanged = true;
        Ctl->SoundScenChanged = true;
        Ctl->MarkLight(1);
        Ctl->MarkLight(3);
        Ctl->MarkSound(1);
        Ctl->MarkSound(5);
        Ctl->WriteScens();
        QCOMPARE(CountSent(Ctl->LogInfo()), 42 + 5 + 16 + 1 + 2);
        const auto marked = Ctl->Queue().Snapshot();
        QStringList addresses;
        for (const auto &f : marked)
            addresses << BytesToHex(f.Buf).mid(8, 6);
        // No block is written twice in one write.
        for (const QString &address : std::as_const(addresses))
            if (address.startsWith(u"03"_s))
                QCOMPARE(addresses.count(address), 1);
        QCOMPARE(addresses.count(u"03002F"_s), 1); // sound 1 at 47
        QCOMPARE(addresses.count(u"0300EF"_s), 1); // sound 5 at 239
        QCOMPARE(addresses.count(u"0303F3"_s), 1); // light 1 at 1011
        QVERIFY(!Ctl->LightScensChanged);
        QVERIFY(!Ctl->LightMarked(1));
    }

    // A light colour the reader would show as another one is refused before any frame is
    // built, with the options of a write of both; the scenario stays marked for a later write.
    void lightColourOutOfRangeIsRefused()
    {
        // Not connected: whatever would go out stays queued, where it can be seen.
        Ctl->Scens().Light(3).Step(2) = TLightStep{400, 101, 100, 500};
        Ctl->Scens().Light(3).StepCount = 2;
        Ctl->MarkLight(3);
        const QString why = LightScenRangeError(3, Ctl->Scens().Light(3));
        QVERIFY(why.contains(u"400,101,100"_s));
        QSignalSpy ended(Ctl.get(), &TReaderController::ActionEnded);
        QVERIFY(!Ctl->WriteScens());
        Ctl->WriteSettingsAndScens();
        QVERIFY(Ctl->Queue().IsEmpty());
        QCOMPARE(CountSent(Ctl->LogInfo()), 0);
        QCOMPARE(Prompter->Errors, (QStringList{why, why}));
        QCOMPARE(ended.size(), 2);
        for (const QList<QVariant> &end : ended) {
            QVERIFY(!end.at(2).toBool());
            QCOMPARE(end.at(3).toString(), why);
        }
        QVERIFY(Ctl->LightMarked(3));
    }

    void readQueuesFortyScenarios()
    {
        Ctl->Jobs().Admit = {}; // composing only: no reader, every flow let through
        QVERIFY(Ctl->ReadScens());
        const auto frames = Ctl->Queue().Snapshot();
        QCOMPARE(frames.size(), 40);
        QCOMPARE(int(TRequestContext::FromFrame(frames.first()).NoticeKind), int(FlowNone));
        for (int i = 1; i < 39; ++i)
            QCOMPARE(int(TRequestContext::FromFrame(frames[i]).NoticeKind), int(FlowPlain));
        QCOMPARE(int(TRequestContext::FromFrame(frames.last()).NoticeKind), int(FlowReadEnd));
        QCOMPARE(BytesToHex(frames.first().Buf).mid(8, 8), u"04002F30"_s); // sound 1: 47, 48 bytes
        QCOMPARE(BytesToHex(frames[20].Buf).mid(8, 8), u"0403F37C"_s);     // light 1: 1011, 124 bytes
        QCOMPARE(TRequestContext::FromFrame(frames[20]).RequestKind, quint8(KindLight));
        QCOMPARE(TRequestContext::FromFrame(frames[20]).RequestIndex, 1);
    }

    void composerRules()
    {
        Ctl->Jobs().Admit = {}; // composing only: no reader, every flow let through
        Ctl->Cmd = u"05"_s;
        Ctl->DataVal = u"071"_s;
        QVERIFY(!Ctl->SendCommand(KindNone, -1, FlowPlain));
        QVERIFY(Ctl->LogInfo().last().startsWith(Str(TStr::BadCommand)));
        // Nothing went out, so nothing will answer: the window is usable again.
        QCOMPARE(Ctl->StatusMode(), TReaderController::TMode::Disconnected);

        Ctl->DataLen = 48;
        Ctl->SendWriteCmd(1011, QByteArray(124, char(0xAA)));
        auto frames = Ctl->Queue().Snapshot();
        QCOMPARE(frames.size(), 3);
        QCOMPARE(BytesToHex(frames[0].Buf).mid(8, 8), u"0303F330"_s);
        QCOMPARE(BytesToHex(frames[1].Buf).mid(8, 8), u"03042330"_s);
        QCOMPARE(BytesToHex(frames[2].Buf).mid(8, 8), u"0304531C"_s);
        Ctl->Queue().Clear();

        // 257 bytes at block size 256: the second piece is fine, the first has a
        // three-digit length in its data and fails the test.
        Ctl->DataLen = 256;
        Ctl->SendWriteCmd(0, QByteArray(300, char(0x11)));
        QCOMPARE(Ctl->Queue().Count(), 1);
        QVERIFY(Ctl->LogInfo().filter(Str(TStr::BadCommand)).size() >= 1);
        Ctl->Queue().Clear();

        Ctl->SendFileCmd(AreaSound, SubOpen, FlowNone);
        QCOMPARE(Ctl->DataVal, u"0102"_s);
    }

    void firmwareUpdateQueuesTwoResets()
    {
        Ctl->Jobs().Admit = {}; // composing only: no reader, every flow let through
        Ctl->Addr = u"07"_s;
        Prompter->Answer = true;
        Ctl->ConfirmFirmwareUpdate(); // not connected: nothing asked, nothing sent
        QCOMPARE(Ctl->Queue().Count(), 0);
        QCOMPARE(Prompter->Questions.size(), 0);
        Ctl->StartFirmwareUpdate();
        QCOMPARE(Ctl->Addr, u"02"_s);
        const QStringList lines = Ctl->LogInfo();
        QCOMPARE(lines.size(), 4);
        QVERIFY(lines[0].startsWith(Str(TStr::CommandSent)));
        QCOMPARE(lines[1], Str(TStr::FirmwareUpdateStart));
        QCOMPARE(lines[3], Str(TStr::FirmwareUpdateEnd));
        const auto frames = Ctl->Queue().Snapshot();
        QCOMPARE(frames.size(), 2);
        QCOMPARE(frames[0].Buf, frames[1].Buf);
    }

    void emptyPortListEntryDoesNothing()
    {
        Ctl->SelectPort(Str(TStr::PortNotSelected));
        Ctl->TurnCOM();
        QCOMPARE(Ctl->StatusMode(), TReaderController::TMode::Disconnected);
    }

    void unknownModelShowsTheBox()
    {
        Ctl->ApplyModelSetup(u"TL-9999"_s);
        QCOMPARE(Prompter->Errors, QStringList{Str(TStr::UnsupportedDevice)});
    }
};

QTEST_GUILESS_MAIN(TestReaderController)
#include "tst_readercontroller.moc"
