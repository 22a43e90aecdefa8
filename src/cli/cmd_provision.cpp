// tlctl provision: one settings file and scenario files into every reader at once.
#include "cli.h"
#include "online.h"
#include "optionprint.h"

#include "devices/devlist.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QThread>

#include <memory>

using namespace Qt::StringLiterals;

namespace tl::cli {
namespace {

struct TReaderReport
{
    QString Port;
    QString PortAfter; // where the reader came back after its restart, when that moved
    QString Type, DeviceId, FirmwareVersion;
    bool Ok = false;
    QString Error;
    QStringList NotTaken;
    QStringList Written; // the blocks the reader accepted ("options", "light 3", ...)
    double Seconds = 0;
    QString Log; // what the session printed on stderr, for -v
};

// The reason a session gave last: its own "tlctl: ..." line, with the reader's message
// boxes after it.
QString FailureText(const QString &errText, const QStringList &boxes)
{
    QString reason;
    const QStringList lines = errText.split(u'\n', Qt::SkipEmptyParts);
    for (auto it = lines.crbegin(); it != lines.crend(); ++it)
        if (it->startsWith(u"tlctl: "_s)) {
            reason = it->mid(7);
            break;
        }
    QStringList said;
    for (const QString &box : boxes)
        if (const QString text = box.simplified(); !text.isEmpty() && !said.contains(text))
            said << text;
    if (!said.isEmpty())
        reason += (reason.isEmpty() ? QString() : u": "_s) + said.join(u"; "_s);
    return reason.isEmpty() ? u"failed"_s : reason;
}

// One reader, start to end, on the calling thread: its own controller and worker, its
// own event loop while it waits. Nothing is written unless the reader was read whole.
TReaderReport ProvisionOne(const TGlobalOptions &global, const QString &port, const TWritePlan &plan)
{
    TReaderReport report;
    report.Port = port;
    QElapsedTimer clock;
    clock.start();
    QString outText, errText;
    QTextStream out(&outText), err(&errText);
    TContext ctx{global, out, err};
    ctx.Global.Port = port;
    ctx.Global.Verbose = global.Verbose;
    {
        TOnlineSession session(ctx);
        int rc = session.Connect(true);
        TReaderController &c = session.Controller();
        report.Type = c.DevName();
        report.DeviceId = c.DevUid();
        report.FirmwareVersion = c.DevSwVer();
        if (rc == ExitOk)
            rc = WritePlan(ctx, session, plan);
        err.flush();
        report.Ok = rc == ExitOk;
        report.NotTaken = c.LastMismatches();
        report.Written = c.LastWriteTaken();
        if (!report.Ok)
            report.Error = FailureText(errText, session.Prompter().Errors);
        if (const QString now = PortNameOf(c.SelectedPort()); !now.isEmpty() && now != port)
            report.PortAfter = now;
        // The identity as the reader told it after its restart, when it came back.
        if (!c.DevName().isEmpty()) {
            report.Type = c.DevName();
            report.DeviceId = c.DevUid();
            report.FirmwareVersion = c.DevSwVer();
        }
    }
    report.Log = errText;
    report.Seconds = double(clock.elapsed()) / 1000.0;
    return report;
}

QStringList PortsToProvision(TContext &ctx, const TArgs &args)
{
    QString list = args.Value(u"ports"_s);
    if (list.isEmpty() && !ctx.Global.Port.isEmpty())
        return {ctx.Global.Port};
    if (list.isEmpty() || list == u"all"_s) {
        QStringList ports;
        for (const QString &entry : ListComDevices(false))
            ports << PortNameOf(entry);
        return ports;
    }
    QStringList ports;
    for (const QString &p : list.split(u',', Qt::SkipEmptyParts))
        if (const QString name = p.trimmed(); !name.isEmpty() && !ports.contains(name))
            ports << name;
    return ports;
}

// --light N=FILE / --sound N=FILE into the plan; false with a usage message.
bool AddScenOptions(TContext &ctx, const TArgs &args, TWritePlan &plan)
{
    for (const bool light : {true, false}) {
        for (const QString &value : args.AllValues(light ? u"light"_s : u"sound"_s)) {
            const qsizetype eq = value.indexOf(u'=');
            bool ok = false;
            const int n = eq > 0 ? value.left(eq).toInt(&ok) : 0;
            if (!ok || n < 1 || n > ScenCount || eq + 1 >= value.size()) {
                ctx.Err << "tlctl provision: --" << (light ? "light" : "sound") << " takes N=FILE with N from 1 to "
                        << ScenCount << ", not " << value << "\n";
                return false;
            }
            plan.Scens.append({light, n, value.mid(eq + 1)});
        }
    }
    return true;
}

int RunProvision(TContext &ctx, const QStringList &argv)
{
    TArgs args(argv, {u"settings"_s, u"light"_s, u"sound"_s, u"ports"_s}, {u"json"_s});
    TWritePlan plan;
    plan.SettingsFile = args.Value(u"settings"_s);
    if (!args.Unknown.isEmpty() || !args.MissingValue.isEmpty() || !args.Positional.isEmpty() ||
        plan.SettingsFile.isEmpty() || !AddScenOptions(ctx, args, plan)) {
        ctx.Err << "usage: tlctl provision --settings FILE [--light N=FILE ...] [--sound N=FILE ...] "
                   "[--ports all|P1,P2,...] [--json]\n";
        return ExitUsage;
    }
    // Every file is read before any reader is touched.
    if (QString error; !CheckWritePlan(plan, error)) {
        ctx.Err << "tlctl provision: " << error << "\n";
        return ExitFailed;
    }
    const QStringList ports = PortsToProvision(ctx, args);
    if (ports.isEmpty()) {
        ctx.Err << "tlctl provision: no reader found (tlctl ports lists them; --ports names them)\n";
        return ExitNoPort;
    }

    // The readers are independent lines: each gets a thread of its own that runs its
    // controller, worker and waits, so all of them take about as long as the slowest.
    std::vector<TReaderReport> reports(size_t(ports.size()));
    std::vector<std::unique_ptr<QThread>> threads;
    for (int i = 0; i < ports.size(); ++i) {
        threads.emplace_back(
            QThread::create([&, i] { reports[size_t(i)] = ProvisionOne(ctx.Global, ports[i], plan); }));
        threads.back()->start();
    }
    for (auto &thread : threads)
        thread->wait();

    bool allOk = true;
    QJsonArray json;
    for (const TReaderReport &r : reports) {
        allOk = allOk && r.Ok;
        if (ctx.Global.Verbose)
            for (const QString &line : r.Log.split(u'\n', Qt::SkipEmptyParts))
                ctx.Err << r.Port << ": " << line << "\n";
        if (args.Has(u"json"_s)) {
            json.append(QJsonObject{{u"port"_s, r.Port},
                                    {u"ok"_s, r.Ok},
                                    {u"error"_s, r.Error},
                                    {u"type"_s, r.Type},
                                    {u"deviceId"_s, r.DeviceId},
                                    {u"firmwareVersion"_s, r.FirmwareVersion},
                                    {u"notTaken"_s, QJsonArray::fromStringList(r.NotTaken)},
                                    {u"written"_s, QJsonArray::fromStringList(r.Written)},
                                    {u"seconds"_s, qRound(r.Seconds * 10) / 10.0},
                                    {u"portAfter"_s, r.PortAfter}});
            continue;
        }
        auto field = [](const QString &text) { return text.isEmpty() ? u"-"_s : text.simplified(); };
        ctx.Out << r.Port << (r.PortAfter.isEmpty() ? QString() : u" -> "_s + r.PortAfter) << "\t" << field(r.Type)
                << "\t" << field(r.DeviceId) << "\t" << field(r.FirmwareVersion) << "\t"
                << (r.Ok ? u"ok"_s : u"failed: "_s + r.Error.simplified()) << "\t" << field(r.NotTaken.join(u", "_s))
                << "\t" << QString::number(r.Seconds, 'f', 1) << " s\t"
                << (r.Written.isEmpty() ? u"wrote nothing"_s : u"wrote "_s + BlockListText(r.Written)) << "\n";
    }
    if (args.Has(u"json"_s))
        PrintJson(ctx.Out, json);
    return allOk ? ExitOk : ExitFailed;
}

const TRegistrar
    registrar({u"provision"_s,
               u"provision --settings FILE [--light N=FILE ...] [--sound N=FILE ...] [--ports all|P1,P2,...] "
               u"[--json]   into every reader at once, each read back; one line per reader"_s,
               RunProvision});

} // namespace
} // namespace tl::cli
