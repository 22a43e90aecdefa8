#include "online.h"
#include "optionprint.h"

#include "protocol/requestframe.h"
#include "devices/devlist.h"
#include "emulatoroptions.h"
#include "indication/scenfile.h"
#include "lang/strings.h"
#include "link/serialport.h"
#include "settings/settingsfile.h"
#include "sound/samples.h"
#include "util/hexutil.h"
#include "util/savefile.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace tl::cli {

namespace {
constexpr int DefaultTimeoutMs = 30000;
}

void TTerminalPrompter::Error(const QString &text)
{
    Errors << text;
    Ctx.Err << text.trimmed() << "\n";
    Ctx.Err.flush();
}

void TTerminalPrompter::Information(const QString &text)
{
    // stdout carries the command's data; messages go beside it.
    Ctx.Err << text.trimmed() << "\n";
    Ctx.Err.flush();
}

bool TTerminalPrompter::Confirm(const QString &text)
{
    Q_UNUSED(text);
    return true;
}

TOnlineSession::TOnlineSession(TContext &ctx) : Ctx(ctx), Prompt(ctx)
{
    Ctl = std::make_unique<TReaderController>(Prompt);
    TReaderController *c = Ctl.get();
    QObject::connect(c, &TReaderController::PortOpenFailed, c, [this] { PortFailed = true; });
    QObject::connect(c, &TReaderController::FlowStarted, c, [this](quint32 id, int action) {
        Started.append({id, action});
    });
    QObject::connect(c, &TReaderController::ActionEnded, c, [this](quint32 id, int, bool ok, const QString &message) {
        Outcomes.insert(id, {true, ok, message});
    });
    if (ctx.Global.Verbose) {
        QObject::connect(c, &TReaderController::LogInfoAdded, c, [this](const QString &line) {
            Ctx.Err << "> " << line << "\n";
            Ctx.Err.flush();
        });
        QObject::connect(c, &TReaderController::LogMemoAdded, c, [this](const QString &line) {
            Ctx.Err << "< " << line << "\n";
            Ctx.Err.flush();
        });
    }
}

TOnlineSession::~TOnlineSession()
{
    // The controller's last reports (flows dropped while its worker stops) still reach
    // the handlers above, which write into this session's records: it goes first.
    Ctl.reset();
}

int TOnlineSession::TimeoutMs() const
{
    return Ctx.Global.TimeoutMs > 0 ? Ctx.Global.TimeoutMs : DefaultTimeoutMs;
}

void TOnlineSession::Fail(const QString &reason)
{
    Ctx.Err << "tlctl: " << reason << "\n";
    Ctx.Err.flush();
}

bool TOnlineSession::WaitFor(const std::function<bool()> &done, int timeoutMs)
{
    if (done())
        return true;
    // Sleeps in the event loop: every change of the controller's state wakes it to look
    // again; a slow timer covers state that changes without a signal.
    QEventLoop loop;
    auto check = [&] {
        if (done())
            loop.quit();
    };
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    deadline.start(timeoutMs < 0 ? TimeoutMs() : timeoutMs);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, check);
    poll.start(100);
    TReaderController *c = Ctl.get();
    const QList<QMetaObject::Connection> links{
        QObject::connect(c, &TReaderController::ModeChanged, &loop, check),
        QObject::connect(c, &TReaderController::ConnectedChanged, &loop, check),
        QObject::connect(c, &TReaderController::ActionEnded, &loop, check, Qt::QueuedConnection),
        QObject::connect(c, &TReaderController::FlowStarted, &loop, check, Qt::QueuedConnection),
        QObject::connect(c, &TReaderController::ReconnectEnded, &loop, check),
        QObject::connect(c, &TReaderController::PortOpenFailed, &loop, check),
        QObject::connect(c, &TReaderController::BlockFinished, &loop, check),
        QObject::connect(c, &TReaderController::LinkIdled, &loop, check, Qt::QueuedConnection),
        // The time-out bounds a reader that falls silent, not the whole flow: every answer
        // and every piece of a block write starts it afresh.
        QObject::connect(c, &TReaderController::AnswerProcessed, &loop, [&] { deadline.start(); }),
        QObject::connect(c, &TReaderController::BlockProgressed, &loop, [&] { deadline.start(); }),
    };
    loop.exec();
    for (const auto &link : links)
        QObject::disconnect(link);
    return done();
}

quint32 TOnlineSession::FlowAfter(int action, quint32 after) const
{
    quint32 found = 0;
    for (const auto &[id, kind] : Started)
        if (kind == action && id > after)
            found = id;
    return found;
}

TOnlineSession::TOutcome TOnlineSession::WaitForFlow(quint32 id, int timeoutMs)
{
    if (id == 0)
        return {true, false, QString()};
    if (!WaitFor([&] { return Outcomes.contains(id); }, timeoutMs))
        return {false, false, QString()};
    return Outcomes.value(id);
}

int TOnlineSession::Connect(bool autoRead)
{
    if (Ctx.Global.Port.isEmpty()) {
        Ctx.Err << "tlctl: this command needs --port NAME (tlctl ports lists them)\n";
        return ExitUsage;
    }
    if (IsEmulatorPortName(Ctx.Global.Port)) {
        // A mistyped emulator option is a usage error, not a busy port.
        TEmulatorOptions probe;
        QString error;
        if (!ParseEmulatorPortName(PortNameOf(Ctx.Global.Port), probe, error)) {
            Fail(u"bad emulator port %1: %2"_s.arg(Ctx.Global.Port, error));
            return ExitUsage;
        }
    }
    Ctl->AutoRead = autoRead;
    Ctl->SelectPort(Ctx.Global.Port);
    const quint32 before = Ctl->LastFlowId();
    Ctl->TurnCOM();
    // The open either fails at once or the identity request follows it.
    if (!WaitFor([&] { return PortFailed || FlowAfter(TReaderController::ActConnect, before) != 0; })) {
        Fail(u"the port did not open in time"_s);
        return ExitNoPort;
    }
    if (PortFailed) {
        const QString reason = Ctl->Worker().OpenErrorText();
        Fail(u"cannot open %1%2"_s.arg(Ctx.Global.Port, reason.isEmpty() ? QString() : u": "_s + reason));
        return ExitNoPort;
    }
    const quint32 identity = FlowAfter(TReaderController::ActConnect, before);
    const TOutcome who = WaitForFlow(identity);
    if (!who.Ended) {
        Fail(u"the reader did not answer in time"_s);
        return ExitFailed;
    }
    if (!who.Ok || Ctl->DevName().isEmpty()) {
        // The box's text is already on stderr.
        Fail(u"the reader did not tell its identity"_s);
        return ExitFailed;
    }
    if (!autoRead)
        return ExitOk;
    const quint32 read = FlowAfter(TReaderController::ActRead, identity);
    if (read == 0) {
        Fail(u"the reader's settings could not be requested"_s);
        return ExitFailed;
    }
    const TOutcome got = WaitForFlow(read);
    if (!got.Ended) {
        Fail(u"the reader did not answer in time"_s);
        return ExitFailed;
    }
    if (!got.Ok) {
        Fail(u"the reader's settings could not be read"_s);
        return ExitFailed;
    }
    return ExitOk;
}

int TOnlineSession::WaitForRestartAndRead()
{
    // The write's apply started the reconnect (or its lost answer did). What ends the wait:
    // a read after the reader came back, or the reconnect giving up.
    const quint32 since = Ctl->LastFlowId();
    auto gaveUp = [&] {
        return !Ctl->Reconnecting() && !Ctl->Connected() && Ctl->StatusMode() == TReaderController::ModeDisconnected &&
               Ctl->Worker().Request.load() == TReadPortThread::RequestNone;
    };
    auto readEnded = [&] {
        const quint32 read = FlowAfter(TReaderController::ActRead, since);
        return read != 0 && Outcomes.contains(read);
    };
    if (!WaitFor([&] { return readEnded() || gaveUp(); })) {
        Fail(u"the reader did not come back in time after the restart"_s);
        return ExitFailed;
    }
    if (!readEnded()) {
        Fail(Ctl->ReconnectFoundPortBusy()
                 ? u"the port is busy: another program holds it, the reader could not be reached after its restart"_s
                 : u"the reader did not come back after the restart"_s);
        return ExitFailed;
    }
    const TOutcome read = Outcomes.value(FlowAfter(TReaderController::ActRead, since));
    if (!read.Ok) {
        // A read-back mismatch or a failed read: its box is already on stderr.
        Fail(Ctl->LastMismatches().isEmpty() ? u"the reader could not be read back after the restart"_s
                                             : u"the reader did not take every value written"_s);
        return ExitFailed;
    }
    return ExitOk;
}

namespace {

// True after one line on stderr saying what is wrong with the command's arguments (an
// unknown option, one without its value, too few or too many words), with the usage.
bool BadArgs(TContext &ctx, const TArgs &args, const char *usage, int minWords = 0, int maxWords = 0)
{
    QString what;
    if (!args.Unknown.isEmpty())
        what = u"unknown option "_s + args.Unknown.first();
    else if (!args.MissingValue.isEmpty())
        what = args.MissingValue.first() + u" needs a value"_s;
    else if (args.Positional.size() < minWords)
        what = u"an argument is missing"_s;
    else if (args.Positional.size() > maxWords)
        what = u"unexpected argument \""_s + args.Positional.value(maxWords) + u"\""_s;
    else
        return false;
    ctx.Err << "tlctl: " << what << " (usage: " << usage << ")\n";
    return true;
}

int RunInfo(TContext &ctx, const QStringList &argv)
{
    TArgs args(argv, {}, {u"json"_s});
    if (BadArgs(ctx, args, "tlctl --port P info [--json]"))
        return ExitUsage;
    TOnlineSession session(ctx);
    if (const int rc = session.Connect(false); rc != ExitOk)
        return rc;
    TReaderController &c = session.Controller();
    const std::optional<TWriteRecord> unfinished = c.UnfinishedWrite();
    if (args.Has(u"json"_s)) {
        QJsonObject o{{u"port"_s, ctx.Global.Port},
                      {u"type"_s, c.DevName()},
                      {u"firmwareId"_s, c.DevHwVer()},
                      {u"firmwareVersion"_s, c.DevSwVer()},
                      {u"deviceId"_s, c.DevUid()}};
        // Present only while the reader's last write is unfinished.
        if (unfinished)
            o.insert(u"unfinishedWrite"_s, QJsonObject{{u"started"_s, unfinished->Started.toString(Qt::ISODate)},
                                                       {u"source"_s, unfinished->Source},
                                                       {u"planned"_s, QJsonArray::fromStringList(unfinished->Planned)},
                                                       {u"taken"_s, QJsonArray::fromStringList(unfinished->Taken)}});
        PrintJson(ctx.Out, o);
        return ExitOk;
    }
    ctx.Out << "type\t" << c.DevName() << "\n"
            << "firmware id\t" << c.DevHwVer() << "\n"
            << "firmware version\t" << c.DevSwVer() << "\n"
            << "device id\t" << c.DevUid() << "\n";
    if (unfinished)
        ctx.Out << "unfinished write\t" << unfinished->Started.toString(Qt::ISODate) << ", " << unfinished->Source
                << ", took " << (unfinished->Taken.isEmpty() ? u"nothing"_s : BlockListText(unfinished->Taken)) << "\n";
    return ExitOk;
}

int RunRaw(TContext &ctx, const QStringList &argv)
{
    TArgs args(argv, {u"addr"_s}, {});
    if (BadArgs(ctx, args, "tlctl --port P raw [--addr HH] CMD [DATA]", 1, 2))
        return ExitUsage;
    const QString addr = args.Value(u"addr"_s, u"02"_s), cmd = args.Positional.value(0),
                  data = args.Positional.value(1);
    // A request that cannot be composed is refused before the reader is opened.
    if (const TRequestFrame frame = ComposeRequestFrame(addr, cmd, data); !frame.Valid) {
        ctx.Err << "tlctl: " << frame.Error << "\n";
        return ExitFailed;
    }
    TOnlineSession session(ctx);
    if (const int rc = session.Connect(false); rc != ExitOk)
        return rc;
    TReaderController &c = session.Controller();
    c.Addr = addr;
    c.Cmd = cmd;
    c.DataVal = data;
    if (!c.SendCommand(KindNone, -1, FlowPlain)) {
        ctx.Err << c.LogInfo().last() << "\n";
        return ExitFailed;
    }
    ctx.Out << c.LogInfo().last() << "\n";
    const quint32 id = c.LastFlowId();
    const TOnlineSession::TOutcome outcome = session.WaitForFlow(id);
    if (!outcome.Ended) {
        ctx.Err << "tlctl: no answer in time\n";
        return ExitFailed;
    }
    // The answer's text, good or an error answer; nothing when none came (the box said so).
    if (!outcome.Message.isEmpty() && outcome.Message != Str(TStr::NoAnswer))
        ctx.Out << outcome.Message << "\n";
    return outcome.Ok ? ExitOk : ExitFailed;
}

int RunFirmwareReset(TContext &ctx, const QStringList &argv)
{
    TArgs args(argv, {}, {u"yes"_s});
    if (BadArgs(ctx, args, "tlctl --port P firmware-reset [--yes]"))
        return ExitUsage;
    // The reader leaves for its firmware disk and does not come back by itself: a person
    // at a terminal says so first, a script says so with --yes.
    if (!args.Has(u"yes"_s)) {
        if (!isatty(fileno(stdin))) {
            ctx.Err << "tlctl: firmware-reset asks first; give --yes when standard input is not a terminal\n";
            return ExitUsage;
        }
        ctx.Err << Str(TStr::FirmwareConfirm).trimmed() << " (" << ctx.Global.Port << ") [y/N] ";
        ctx.Err.flush();
        QTextStream in(stdin);
        const QString answer = in.readLine().trimmed().toLower();
        if (answer != u"y"_s && answer != u"yes"_s && answer != u"д"_s && answer != u"да"_s) {
            ctx.Err << "tlctl: firmware-reset cancelled, nothing was sent\n";
            return ExitFailed;
        }
    }
    TOnlineSession session(ctx);
    if (const int rc = session.Connect(false); rc != ExitOk)
        return rc;
    TReaderController &c = session.Controller();
    c.StartFirmwareUpdate();
    for (const QString &line : c.LogInfo().mid(c.LogInfo().size() - 4))
        ctx.Out << line << "\n";
    const TOnlineSession::TOutcome outcome = session.WaitForFlow(c.LastFlowId());
    if (!outcome.Ended) {
        ctx.Err << "tlctl: the reader did not confirm the reset in time\n";
        return ExitFailed;
    }
    if (!outcome.Ok)
        return ExitFailed;
    ctx.Out << "the reader is switching to its firmware disk\n";
    return ExitOk;
}

int RunPorts(TContext &ctx, const QStringList &argv)
{
    TArgs args(argv, {}, {u"all"_s, u"demo"_s, u"json"_s});
    if (BadArgs(ctx, args, "tlctl ports [--all] [--demo] [--json]"))
        return ExitUsage;
    QStringList entries = ListComDevices(args.Has(u"all"_s), args.Has(u"demo"_s));
    if (args.Has(u"json"_s)) {
        // An empty array when there is none: no "не выбран" for scripts.
        QJsonArray list;
        for (const QString &e : std::as_const(entries)) {
            const QString port = PortNameOf(e);
            list.append(QJsonObject{{u"port"_s, port}, {u"description"_s, e.mid(port.size() + 1).trimmed()}});
        }
        PrintJson(ctx.Out, list);
        return ExitOk;
    }
    if (entries.isEmpty())
        entries << Str(TStr::PortNotSelected);
    for (const QString &e : entries)
        ctx.Out << e << "\n";
    return ExitOk;
}

const TRegistrar info({u"info"_s, u"--port P info [--json]   the reader's identity"_s, RunInfo});
const TRegistrar raw({u"raw"_s, u"--port P raw [--addr HH] CMD [DATA]   send one request, print its answer"_s, RunRaw});
const TRegistrar firmware({u"firmware-reset"_s,
                           u"--port P firmware-reset [--yes]   switch the reader to its firmware disk (asks first)"_s,
                           RunFirmwareReset});
const TRegistrar ports({u"ports"_s, u"ports [--all] [--demo] [--json]   the serial ports as the port list shows them"_s,
                        RunPorts});

} // namespace

namespace {

// Waits for the write flow just started, then for the restart and the read after it.
int WriteAndFollow(TContext &ctx, TOnlineSession &session)
{
    const TOnlineSession::TOutcome written = session.WaitForFlow(session.Controller().LastFlowId());
    if (!written.Ended) {
        ctx.Err << "tlctl: the reader did not answer the write in time\n";
        return ExitFailed;
    }
    if (!written.Ok) {
        // The reader's own message is already on stderr.
        ctx.Err << "tlctl: the write failed\n";
        return ExitFailed;
    }
    return session.WaitForRestartAndRead();
}

} // namespace

int RunSettingsRead(TContext &ctx, const QStringList &argv)
{
    TArgs args(argv, {u"o"_s, u"output"_s}, {u"json"_s});
    if (BadArgs(ctx, args, "tlctl --port P settings read [-o FILE] [--json]"))
        return ExitUsage;
    TOnlineSession session(ctx);
    if (const int rc = session.Connect(true); rc != ExitOk)
        return rc;
    TReaderController &c = session.Controller();
    // Connect returned ExitOk: the options and every scenario were read without error.
    if (args.Has(u"json"_s))
        PrintJson(ctx.Out, SettingsJson(c.Options(), c.Scens()));
    else
        PrintOptions(ctx.Out, c.Options());
    const QString file = args.Value(u"o"_s, args.Value(u"output"_s));
    QString error;
    if (!file.isEmpty() && !WriteToXMLFile(file, c.Options(), c.Scens(), &error)) {
        ctx.Err << "tlctl: cannot write " << FileErrorText(file, error) << "\n";
        return ExitFailed;
    }
    return ExitOk;
}

bool CheckWritePlan(const TWritePlan &plan, QString &error)
{
    if (!plan.SettingsFile.isEmpty()) {
        if (!QFileInfo(plan.SettingsFile).isFile()) {
            error = u"no such file "_s + plan.SettingsFile;
            return false;
        }
        TOptionTable probeOptions;
        TScenStore probeScens;
        TSettingsFileReport report;
        if (!ReadFromXMLFile(plan.SettingsFile, probeOptions, probeScens, &report)) {
            error = u"the settings file could not be read completely: "_s + plan.SettingsFile;
            if (const QString why = report.Text().trimmed(); !why.isEmpty())
                error += u"\n"_s + why;
            return false;
        }
        // The window's controls would bring such values into range; written straight
        // from the file they would reach the reader as they are.
        if (!report.OutOfRange.isEmpty()) {
            error = u"the settings file holds values out of range, nothing was written: "_s + plan.SettingsFile +
                    u"\n"_s + report.OutOfRange.join(u"\n"_s);
            return false;
        }
    }
    for (const TWritePlan::TScen &scen : plan.Scens) {
        TScenStore probe;
        QString why;
        if (LoadScenFile(probe, scen.Light ? TScenKind::Light : TScenKind::Sound, scen.N, scen.Path, why) !=
            TScenFileResult::Loaded) {
            error = FileErrorText(scen.Path, (why.isEmpty() ? Str(TStr::BadScenFile) : why).trimmed());
            return false;
        }
    }
    return true;
}

int WritePlan(TContext &ctx, TOnlineSession &session, const TWritePlan &plan)
{
    TReaderController &c = session.Controller();
    // As the window loads a settings file: into the model read from the reader, then every
    // simple colour and the standard sound marked for the write; the scenario files go
    // over it, each marked.
    if (!plan.SettingsFile.isEmpty()) {
        TSettingsFileReport report;
        if (!ReadFromXMLFile(plan.SettingsFile, c.Options(), c.Scens(), &report)) {
            ctx.Err << "tlctl: the settings file could not be read completely: " << plan.SettingsFile << "\n"
                    << report.Text() << "\n";
            return ExitFailed;
        }
        c.UpdateOptionsToForm();
        c.LightScensChanged = true;
        c.SoundScenChanged = true;
    }
    QList<QString> sent;
    for (const TWritePlan::TScen &scen : plan.Scens) {
        QString error;
        if (LoadScenFile(c.Scens(), scen.Light ? TScenKind::Light : TScenKind::Sound, scen.N, scen.Path, error) !=
            TScenFileResult::Loaded) {
            ctx.Err << "tlctl: " << FileErrorText(scen.Path, error.trimmed()) << "\n";
            return ExitFailed;
        }
        if (scen.Light)
            c.MarkLight(scen.N);
        else
            c.MarkSound(scen.N);
    }
    // What each scenario file made of the scenario, after every file is in (a later file
    // may replace an earlier one).
    for (const TWritePlan::TScen &scen : plan.Scens)
        sent << (scen.Light ? c.Scens().GetLightStr(scen.N) : c.Scens().GetSoundStr(scen.N, true));
    QStringList sources;
    if (!plan.SettingsFile.isEmpty())
        sources << plan.SettingsFile;
    for (const TWritePlan::TScen &scen : plan.Scens)
        sources << scen.Path;
    c.WriteSource = sources.join(u", "_s);
    // Scenarios alone leave the option block as the reader has it.
    if (plan.SettingsFile.isEmpty()) {
        c.SetMode(TReaderController::ModeExchange);
        c.SaveScens();
    } else {
        c.WriteSettingsAndScens();
    }
    const int rc = WriteAndFollow(ctx, session);
    // What the reader took is said either way: after a failure it is what the reader now
    // holds of the new data.
    const QString taken = c.LastWriteTaken().isEmpty() ? u"nothing"_s : BlockListText(c.LastWriteTaken());
    if (rc != ExitOk) {
        ctx.Err << "tlctl: the reader took " << taken << "\n";
        return rc;
    }
    ctx.Out << "written: " << taken << "\n";
    for (int i = 0; i < plan.Scens.size(); ++i) {
        const TWritePlan::TScen &scen = plan.Scens[i];
        const QString back = scen.Light ? c.Scens().GetLightStr(scen.N) : c.Scens().GetSoundStr(scen.N, true);
        if (back != sent[i]) {
            ctx.Err << "tlctl: the reader holds another " << (scen.Light ? "light" : "sound") << " scenario " << scen.N
                    << " than the one written:\n"
                    << back << "\n";
            return ExitFailed;
        }
    }
    return ExitOk;
}

int RunSettingsWrite(TContext &ctx, const QStringList &argv)
{
    TArgs args(argv, {}, {});
    if (BadArgs(ctx, args, "tlctl --port P settings write FILE", 1, 1))
        return ExitUsage;
    TWritePlan plan;
    plan.SettingsFile = args.Positional.first();
    if (!QFileInfo::exists(plan.SettingsFile)) {
        ctx.Err << "tlctl: no such file " << plan.SettingsFile << "\n";
        return ExitUsage;
    }
    // The file is checked whole before the reader is touched.
    if (QString error; !CheckWritePlan(plan, error)) {
        ctx.Err << "tlctl: " << error << "\n";
        return ExitFailed;
    }
    TOnlineSession session(ctx);
    // Nothing is written unless the reader was read whole first: the scenarios that are
    // not in the file go back as they were read.
    if (const int rc = session.Connect(true); rc != ExitOk)
        return rc;
    if (const int rc = WritePlan(ctx, session, plan); rc != ExitOk)
        return rc;
    PrintOptions(ctx.Out, session.Controller().Options());
    return ExitOk;
}

namespace {

// --light N | --sound N; returns false with a usage message otherwise.
bool ScenChoice(TContext &ctx, const TArgs &args, bool &light, int &n)
{
    const bool hasLight = args.Has(u"light"_s), hasSound = args.Has(u"sound"_s);
    bool ok = false;
    n = int((hasLight ? args.Number(u"light"_s, 0, &ok) : args.Number(u"sound"_s, 0, &ok)));
    light = hasLight;
    if (hasLight == hasSound || !ok || n < 1 || n > ScenCount) {
        ctx.Err << "tlctl: give one of --light N or --sound N, N from 1 to 20\n";
        return false;
    }
    return true;
}

} // namespace

int RunScenRead(TContext &ctx, const QStringList &argv)
{
    TArgs args(argv, {u"light"_s, u"sound"_s, u"o"_s}, {});
    bool light = false;
    int n = 0;
    if (BadArgs(ctx, args, "tlctl --port P scen read (--light N | --sound N) [-o FILE]") ||
        !ScenChoice(ctx, args, light, n))
        return ExitUsage;
    TOnlineSession session(ctx);
    if (const int rc = session.Connect(true); rc != ExitOk)
        return rc;
    TReaderController &c = session.Controller();
    const QString file = args.Value(u"o"_s);
    if (file.isEmpty()) {
        ctx.Out << (light ? c.Scens().GetLightStr(n) : c.Scens().GetSoundStr(n, true)) << "\n";
        return ExitOk;
    }
    QString error;
    if (!SaveScenFile(c.Scens(), light ? TScenKind::Light : TScenKind::Sound, n, file, error)) {
        ctx.Err << "tlctl: cannot write " << file << ": " << error << "\n";
        return ExitFailed;
    }
    return ExitOk;
}

int RunScenWrite(TContext &ctx, const QStringList &argv)
{
    TArgs args(argv, {u"light"_s, u"sound"_s}, {});
    bool light = false;
    int n = 0;
    if (BadArgs(ctx, args, "tlctl --port P scen write (--light N | --sound N) FILE", 1, 1) ||
        !ScenChoice(ctx, args, light, n))
        return ExitUsage;
    TWritePlan plan;
    plan.Scens.append({light, n, args.Positional.first()});
    // The file is checked before the reader is bothered.
    if (QString error; !CheckWritePlan(plan, error)) {
        ctx.Err << "tlctl: " << error << "\n";
        return ExitFailed;
    }
    TOnlineSession session(ctx);
    // The connection's read flow filled the store; the file goes over it, as in the window.
    if (const int rc = session.Connect(true); rc != ExitOk)
        return rc;
    return WritePlan(ctx, session, plan);
}

int UploadBytes(TContext &ctx, const QByteArray &bytes, qint64 address)
{
    QString error;
    if (!CheckUploadRange(address, bytes.size(), error)) {
        ctx.Err << "tlctl: " << error << "\n";
        return ExitFailed;
    }
    TOnlineSession session(ctx);
    if (const int rc = session.Connect(false); rc != ExitOk)
        return rc;
    TReaderController &c = session.Controller();
    // Connect returned once the identity exchange had ended.
    const bool terminal = isatty(fileno(stderr));
    int finished = -1;
    QObject::connect(&c, &TReaderController::BlockProgressed, &c, [&](quint32 addr, quint32 count) {
        if (!terminal)
            return;
        const int width = 40;
        const int filled = bytes.isEmpty() ? width : int(qint64(count) * width / bytes.size());
        ctx.Err << "\r[" << QString(filled, u'#') << QString(width - filled, u'.') << "] " << count << "/"
                << bytes.size() << " @" << addr << "   ";
        ctx.Err.flush();
    });
    QObject::connect(&c, &TReaderController::BlockFinished, &c, [&](bool ok) { finished = ok ? 1 : 0; });
    ctx.Out << UploadLine(bytes.size(), address) << "\n";
    ctx.Out.flush();
    // The worker lets go of the identity frame just after its answer was handled.
    session.WaitFor([&] { return !c.Worker().QueueBusy.load(); }, 2000);
    if (!c.DirectWriteBuf(quint32(address), bytes)) {
        ctx.Err << "tlctl: the link refused the upload\n";
        return ExitFailed;
    }
    // Each 128-byte piece takes about 35 ms on the wire; allow for that on top of --timeout.
    const int budget = session.TimeoutMs() + int(bytes.size() / 128 + 1) * 100;
    const bool ended = session.WaitFor([&] { return finished >= 0; }, budget);
    if (terminal)
        ctx.Err << "\n";
    if (!ended || finished == 0) {
        ctx.Err << Str(TStr::UploadFailed) << "\n";
        return ExitFailed;
    }
    ctx.Out << Str(TStr::UploadDone) << "\n";
    return ExitOk;
}

} // namespace tl::cli
