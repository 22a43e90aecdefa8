#include "online.h"
#include "optionprint.h"

#include "devices/devlist.h"
#include "indication/scenfile.h"
#include "lang/strings.h"
#include "link/hexutil.h"
#include "settings/settingsfile.h"
#include "sound/samples.h"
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
    QObject::connect(Ctl.get(), &TReaderController::PortOpenFailed, Ctl.get(), [this] { PortFailed = true; });
    QObject::connect(Ctl.get(), &TReaderController::FlowEnded, Ctl.get(), [this](int flowEnd, bool ok, const QString &) {
        if (flowEnd >= 0 && flowEnd < 4)
            ++FlowsEnded[flowEnd];
        LastFlowOk = ok;
    });
    if (ctx.Global.Verbose) {
        QObject::connect(Ctl.get(), &TReaderController::LogInfoAdded, Ctl.get(),
                         [this](const QString &line) { Ctx.Err << "> " << line << "\n"; Ctx.Err.flush(); });
        QObject::connect(Ctl.get(), &TReaderController::LogMemoAdded, Ctl.get(),
                         [this](const QString &line) { Ctx.Err << "< " << line << "\n"; Ctx.Err.flush(); });
    }
}

TOnlineSession::~TOnlineSession() = default;

int TOnlineSession::TimeoutMs() const
{
    return Ctx.Global.TimeoutMs > 0 ? Ctx.Global.TimeoutMs : DefaultTimeoutMs;
}

bool TOnlineSession::WaitFor(const std::function<bool()> &done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs < 0 ? TimeoutMs() : timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

int TOnlineSession::Connect(bool autoRead)
{
    if (Ctx.Global.Port.isEmpty()) {
        Ctx.Err << "tlctl: this command needs --port NAME (tlctl ports lists them)\n";
        return ExitUsage;
    }
    Ctl->AutoRead = autoRead;
    Ctl->SelectPort(Ctx.Global.Port);
    const int readsBefore = FlowsEnded[FlowReadEnd];
    Ctl->TurnCOM();
    if (!WaitFor([&] { return PortFailed || Ctl->Connected(); }))
        return ExitNoPort;
    if (PortFailed)
        return ExitNoPort;
    // The identity answer fills the description; with autoRead its read flow follows.
    const bool ok = autoRead ? WaitFor([&] { return FlowsEnded[FlowReadEnd] > readsBefore; })
                             : WaitFor([&] { return !Ctl->DevName().isEmpty() || Ctl->StatusMode() == TReaderController::ModeIdle; });
    if (!ok) {
        Ctx.Err << "tlctl: the reader did not answer in time\n";
        return ExitFailed;
    }
    if (Ctl->DevName().isEmpty()) {
        Ctx.Err << "tlctl: the reader did not tell its identity\n";
        return ExitFailed;
    }
    return ExitOk;
}

bool TOnlineSession::WaitForFlow(int flowEnd, int timeoutMs)
{
    const int before = FlowsEnded[flowEnd];
    if (!WaitFor([&] { return FlowsEnded[flowEnd] > before; }, timeoutMs))
        return false;
    return LastFlowOk;
}

bool TOnlineSession::WaitForRestartAndRead()
{
    const int before = FlowsEnded[FlowReadEnd];
    const bool done = WaitFor([&] {
        return FlowsEnded[FlowReadEnd] > before
               || (!Ctl->Reconnecting() && !Ctl->Connected() && Ctl->StatusMode() == TReaderController::ModeDisconnected);
    });
    return done && FlowsEnded[FlowReadEnd] > before && LastFlowOk;
}

namespace {

bool BadArgs(TContext &ctx, const TArgs &args, const char *usage)
{
    if (args.Unknown.isEmpty() && args.MissingValue.isEmpty())
        return false;
    ctx.Err << "usage: " << usage << "\n";
    return true;
}

int RunInfo(TContext &ctx, const QStringList &argv)
{
    TArgs args(argv, {}, {});
    if (BadArgs(ctx, args, "tlctl --port P info") || !args.Positional.isEmpty())
        return ExitUsage;
    TOnlineSession session(ctx);
    if (const int rc = session.Connect(false); rc != ExitOk)
        return rc;
    TReaderController &c = session.Controller();
    ctx.Out << "type\t" << c.DevName() << "\n"
            << "firmware id\t" << c.DevHwVer() << "\n"
            << "firmware version\t" << c.DevSwVer() << "\n"
            << "device id\t" << c.DevUid() << "\n";
    return ExitOk;
}

int RunRaw(TContext &ctx, const QStringList &argv)
{
    TArgs args(argv, {u"addr"_s}, {});
    if (BadArgs(ctx, args, "tlctl --port P raw [--addr HH] CMD [DATA]") || args.Positional.isEmpty()
        || args.Positional.size() > 2)
        return ExitUsage;
    TOnlineSession session(ctx);
    if (const int rc = session.Connect(false); rc != ExitOk)
        return rc;
    TReaderController &c = session.Controller();
    c.Addr = args.Value(u"addr"_s, c.Addr);
    c.Cmd = args.Positional.value(0);
    c.DataVal = args.Positional.value(1);
    QString answer;
    QObject::connect(&c, &TReaderController::AnswerProcessed, &c, [&](const QString &text) { answer = text; });
    bool idle = false;
    QObject::connect(&c, &TReaderController::LinkIdled, &c, [&] { idle = true; });
    if (!c.SendCommand(KindNone, -1, FlowPlain)) {
        ctx.Err << c.LogInfo().last() << "\n";
        return ExitFailed;
    }
    ctx.Out << c.LogInfo().last() << "\n";
    if (!session.WaitFor([&] { return idle; })) {
        ctx.Err << "tlctl: no answer in time\n";
        return ExitFailed;
    }
    if (answer.isEmpty()) {
        ctx.Err << "tlctl: the reader gave no valid answer\n";
        return ExitFailed;
    }
    ctx.Out << answer << "\n";
    return c.Worker().ErrChain() == 0 ? ExitOk : ExitFailed;
}

int RunFirmwareReset(TContext &ctx, const QStringList &argv)
{
    TArgs args(argv, {}, {});
    if (BadArgs(ctx, args, "tlctl --port P firmware-reset") || !args.Positional.isEmpty())
        return ExitUsage;
    TOnlineSession session(ctx);
    if (const int rc = session.Connect(false); rc != ExitOk)
        return rc;
    TReaderController &c = session.Controller();
    bool reconnecting = false;
    QObject::connect(&c, &TReaderController::ReconnectStarted, &c, [&] { reconnecting = true; });
    c.StartFirmwareUpdate();
    for (const QString &line : c.LogInfo().mid(c.LogInfo().size() - 4))
        ctx.Out << line << "\n";
    if (!session.WaitFor([&] { return reconnecting || !session.Prompter().Errors.isEmpty(); })) {
        ctx.Err << "tlctl: the reader did not confirm the reset\n";
        return ExitFailed;
    }
    if (!reconnecting)
        return ExitFailed;
    ctx.Out << "the reader is switching to its firmware disk\n";
    return ExitOk;
}

int RunPorts(TContext &ctx, const QStringList &argv)
{
    TArgs args(argv, {}, {u"all"_s, u"demo"_s});
    if (BadArgs(ctx, args, "tlctl ports [--all] [--demo]") || !args.Positional.isEmpty())
        return ExitUsage;
    QStringList entries = ListComDevices(args.Has(u"all"_s), args.Has(u"demo"_s));
    if (entries.isEmpty())
        entries << Str(TStr::PortNotSelected);
    for (const QString &e : entries)
        ctx.Out << e << "\n";
    return ExitOk;
}

const TRegistrar info({u"info"_s, u"--port P info        the reader's identity"_s, RunInfo});
const TRegistrar raw({u"raw"_s, u"--port P raw [--addr HH] CMD [DATA]   send one request, print its answer"_s, RunRaw});
const TRegistrar firmware({u"firmware-reset"_s, u"--port P firmware-reset   switch the reader to its firmware disk"_s,
                           RunFirmwareReset});
const TRegistrar ports({u"ports"_s, u"ports [--all] [--demo]   the serial ports as the port list shows them"_s, RunPorts});

} // namespace

int RunSettingsRead(TContext &ctx, const QStringList &argv)
{
    TArgs args(argv, {u"o"_s, u"output"_s}, {});
    if (BadArgs(ctx, args, "tlctl --port P settings read [-o FILE]") || !args.Positional.isEmpty())
        return ExitUsage;
    TOnlineSession session(ctx);
    if (const int rc = session.Connect(true); rc != ExitOk)
        return rc;
    TReaderController &c = session.Controller();
    PrintOptions(ctx.Out, c.Options());
    const QString file = args.Value(u"o"_s, args.Value(u"output"_s));
    QString error;
    if (!file.isEmpty() && !WriteToXMLFile(file, c.Options(), c.Scens(), &error)) {
        ctx.Err << "tlctl: cannot write " << FileErrorText(file, error) << "\n";
        return ExitFailed;
    }
    return session.Prompter().Errors.isEmpty() ? ExitOk : ExitFailed;
}

int RunSettingsWrite(TContext &ctx, const QStringList &argv)
{
    TArgs args(argv, {}, {});
    if (BadArgs(ctx, args, "tlctl --port P settings write FILE") || args.Positional.size() != 1)
        return ExitUsage;
    const QString file = args.Positional.first();
    if (!QFileInfo::exists(file)) {
        ctx.Err << "tlctl: no such file " << file << "\n";
        return ExitUsage;
    }
    TOnlineSession session(ctx);
    if (const int rc = session.Connect(true); rc != ExitOk)
        return rc;
    TReaderController &c = session.Controller();
    // As the window loads a settings file: into the model, then every simple colour and
    // the standard sound marked for the next scenario write.
    TSettingsFileReport report;
    if (!ReadFromXMLFile(file, c.Options(), c.Scens(), &report)) {
        ctx.Err << "tlctl: the settings file could not be read completely: " << file << "\n" << report.Text() << "\n";
        return ExitFailed;
    }
    c.UpdateOptionsToForm();
    c.LightScensChanged = true;
    c.SoundScenChanged = true;
    c.WriteSettingsAndScens();
    if (!session.WaitForFlow(FlowWriteEnd)) {
        ctx.Err << "tlctl: the write failed\n";
        return ExitFailed;
    }
    if (!session.WaitForRestartAndRead()) {
        const QStringList mismatches = c.LastMismatches();
        if (!mismatches.isEmpty())
            return ExitFailed;
        ctx.Err << "tlctl: the reader did not come back after the restart\n";
        return ExitFailed;
    }
    PrintOptions(ctx.Out, c.Options());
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
    if (BadArgs(ctx, args, "tlctl --port P scen read (--light N | --sound N) [-o FILE]") || !args.Positional.isEmpty()
        || !ScenChoice(ctx, args, light, n))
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
    if (BadArgs(ctx, args, "tlctl --port P scen write (--light N | --sound N) FILE") || args.Positional.size() != 1
        || !ScenChoice(ctx, args, light, n))
        return ExitUsage;
    const QString file = args.Positional.first();
    const TScenKind kind = light ? TScenKind::Light : TScenKind::Sound;
    // The file is checked before the reader is bothered.
    TScenStore probe;
    QString error;
    if (LoadScenFile(probe, kind, n, file, error) != TScenFileResult::Loaded) {
        ctx.Err << "tlctl: " << FileErrorText(file, (error.isEmpty() ? Str(TStr::BadScenFile) : error).trimmed())
                << "\n";
        return ExitFailed;
    }
    TOnlineSession session(ctx);
    if (const int rc = session.Connect(true); rc != ExitOk)
        return rc;
    TReaderController &c = session.Controller();
    // The connection's read flow filled the store; the file goes over it, as in the window.
    LoadScenFile(c.Scens(), kind, n, file, error);
    const QString sent = light ? c.Scens().GetLightStr(n) : c.Scens().GetSoundStr(n, true);
    if (light)
        c.MarkLight(n);
    else
        c.MarkSound(n);
    c.SetMode(TReaderController::ModeExchange);
    c.SaveScens();
    if (!session.WaitForFlow(FlowWriteEnd)) {
        ctx.Err << "tlctl: the write failed\n";
        return ExitFailed;
    }
    if (!session.WaitForRestartAndRead()) {
        ctx.Err << "tlctl: the reader did not come back after the restart\n";
        return ExitFailed;
    }
    const QString back = light ? c.Scens().GetLightStr(n) : c.Scens().GetSoundStr(n, true);
    if (back != sent) {
        ctx.Err << "tlctl: the reader holds another scenario than the one written:\n" << back << "\n";
        return ExitFailed;
    }
    return ExitOk;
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
    // The session connects without the automatic read; let the identity exchange end.
    if (!session.WaitFor([&] { return c.Queue().IsEmpty() && !c.Worker().QueueBusy.load(); })) {
        ctx.Err << "tlctl: the reader is still busy\n";
        return ExitFailed;
    }
    const bool terminal = isatty(fileno(stderr));
    int finished = -1;
    QObject::connect(&c, &TReaderController::BlockProgressed, &c, [&](quint32 addr, quint32 count) {
        if (!terminal)
            return;
        const int width = 40;
        const int filled = bytes.isEmpty() ? width : int(qint64(count) * width / bytes.size());
        ctx.Err << "\r[" << QString(filled, u'#') << QString(width - filled, u'.') << "] " << count << "/" << bytes.size()
                << " @" << addr << "   ";
        ctx.Err.flush();
    });
    QObject::connect(&c, &TReaderController::BlockFinished, &c, [&](bool ok) { finished = ok ? 1 : 0; });
    ctx.Out << u"Запись %1 байт по адресу %2"_s.arg(bytes.size()).arg(IntToHex(quint32(address), 4)) << "\n";
    ctx.Out.flush();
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
