#include "online.h"
#include "optionprint.h"

#include "devices/devlist.h"
#include "lang/strings.h"
#include "link/serialport.h"
#include "protocol/requestframe.h"

#include <unistd.h>

#include <QJsonArray>
#include <QJsonObject>

using namespace Qt::StringLiterals;

// The commands that talk to a reader without its settings: its identity, one raw
// request, the firmware reset; and the port list.
namespace tl::cli {

namespace {

// The frame holds the address and the command as one byte each and counts the data in
// one byte: what does not fit that, in words; empty when it fits.
QString RawShapeProblem(const QString &addr, const QString &cmd, const QString &data)
{
    if (addr.size() != 2)
        return Tr(u"--addr takes two hex digits, not \"%1\""_s).arg(addr);
    if (cmd.size() != 2)
        return Tr(u"CMD takes two hex digits, not \"%1\""_s).arg(cmd);
    if (data.size() % 2 != 0)
        return Tr(u"DATA takes whole bytes, two hex digits each, not %1 digits"_s).arg(data.size());
    if (data.size() / 2 > 255)
        return Tr(u"DATA holds at most 255 bytes, not %1"_s).arg(data.size() / 2);
    return QString();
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
    // A request that cannot be composed is refused before the reader is opened, with what
    // is wrong with it when that is its shape.
    if (const QString why = RawShapeProblem(addr, cmd, data); !why.isEmpty()) {
        ctx.Err << "tlctl: " << Tr(u"the request cannot be composed: %1"_s).arg(why) << "\n";
        return ExitFailed;
    }
    const TRequestFrame frame = ComposeRequestFrame(addr, cmd, data);
    if (!frame.Valid) {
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
        // Refused before it went out: the job has ended, saying why.
        const std::shared_ptr<TReaderJob> job = session.LastJob();
        ctx.Err << (job ? job->Outcome().Message : Str(TStr::BadCommand)) << "\n";
        return ExitFailed;
    }
    ctx.Out << Str(TStr::CommandSent) << frame.Stuffed << "\n";
    const TOnlineSession::TOutcome outcome = session.WaitForJob(session.LastJob());
    if (!outcome.Ended) {
        ctx.Err << "tlctl: " << Tr(u"no answer in time"_s) << "\n";
        return ExitFailed;
    }
    // The answer's text, good or an error answer; nothing when none came (the box said so).
    if (outcome.Code != TOutcomeCode::NoAnswer && outcome.Code != TOutcomeCode::PortGone && !outcome.Message.isEmpty())
        ctx.Out << outcome.Message << "\n";
    return outcome.Ok() ? ExitOk : ExitFailed;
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
            ctx.Err << "tlctl: " << Tr(u"firmware-reset asks first; give --yes when standard input is not a terminal"_s)
                    << "\n";
            return ExitUsage;
        }
        ctx.Err << Str(TStr::FirmwareConfirm).trimmed() << " (" << ctx.Global.Port << ") " << Tr(u"[y/N] "_s);
        ctx.Err.flush();
        QTextStream in(stdin);
        const QString answer = in.readLine().trimmed().toLower();
        if (answer != u"y"_s && answer != u"yes"_s && answer != u"д"_s && answer != u"да"_s) {
            ctx.Err << "tlctl: " << Tr(u"firmware-reset cancelled, nothing was sent"_s) << "\n";
            return ExitFailed;
        }
    }
    TOnlineSession session(ctx);
    // Read whole first: what the reader holds is kept as a snapshot before the reset.
    if (const int rc = session.Connect(true); rc != ExitOk)
        return rc;
    TReaderController &c = session.Controller();
    // The requests themselves are shown with -v, as every command's traffic is.
    c.StartFirmwareUpdate();
    const TOnlineSession::TOutcome outcome = session.WaitForJob(session.LastJob());
    if (!outcome.Ended)
        return session.Fail(outcome, u"the reader did not confirm the reset in time"_s);
    if (!outcome.Ok())
        return session.Fail(outcome, u"the firmware reset failed"_s);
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

} // namespace tl::cli
