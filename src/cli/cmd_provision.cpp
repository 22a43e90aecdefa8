// tlctl provision: one settings file and scenario files into every reader at once.
#include "cli.h"
#include "optionprint.h"
#include "provisioning.h"

#include "devices/devlist.h"

#include <QJsonArray>
#include <QThread>

#include <memory>

using namespace Qt::StringLiterals;

namespace tl::cli {
namespace {

// Writes one set of files to many readers at the same time. RunProvision turns the options into a
// single TWriteFiles plan and an optional manifest, and stops on a bad one before a port is looked
// up or a thread started. PortsToProvision then settles the port names: --ports wins, the global
// --port comes next, and with neither, or with "all", the listed devices are taken. Each port gets
// a thread running ProvisionOne; the threads share the plan and manifest, and each fills only its
// own report slot. The reports are printed after every thread has ended, in port order.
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
    // Empty pieces, blanks and repeats are dropped: "P1, P2,,P1" gives P1 and P2. A name left in
    // twice would start two threads on the same port.
    for (const QString &p : list.split(u',', Qt::SkipEmptyParts))
        if (const QString name = p.trimmed(); !name.isEmpty() && !ports.contains(name))
            ports << name;
    return ports;
}

int RunProvision(TContext &ctx, const QStringList &argv)
{
    TArgs args(argv, {u"settings"_s, u"light"_s, u"sound"_s, u"ports"_s, u"manifest"_s},
               {u"json"_s, u"dry-run"_s, u"only-listed"_s});
    TWriteFiles plan;
    plan.DryRun = args.Has(u"dry-run"_s);
    const char usage[] = "tlctl provision (--settings FILE | --manifest FILE.csv [--only-listed]) [--light N=FILE ...] "
                         "[--sound N=FILE ...] [--ports all|P1,P2,...] [--dry-run] [--json]";
    if (BadArgs(ctx, args, usage))
        return ExitUsage;
    if (!args.Has(u"settings"_s) && !args.Has(u"manifest"_s)) {
        ctx.Err << "tlctl: " << Tr(u"--settings FILE is missing"_s) << " ("
                << Tr(u"usage: %1"_s).arg(QString::fromUtf8(usage)) << ")\n";
        return ExitUsage;
    }
    if (!WriteFilesFromArgs(ctx, args, u"provision"_s, plan))
        return ExitUsage;
    // Every file is read before any reader is touched.
    if (QString error; !CheckWriteFiles(plan, error)) {
        ctx.Err << "tlctl provision: " << Tr(error) << "\n";
        return ExitFailed;
    }
    std::optional<TManifest> manifest;
    // With --manifest given, a failure here is a failed run; without it, it is a usage error.
    if (!ManifestFromArgs(ctx, args, u"provision"_s, plan, manifest))
        return args.Has(u"manifest"_s) ? ExitFailed : ExitUsage;
    const QStringList ports = PortsToProvision(ctx, args);
    if (ports.isEmpty()) {
        ctx.Err << "tlctl provision: " << Tr(u"no reader found (tlctl ports lists them; --ports names them)"_s) << "\n";
        return ExitNoPort;
    }

    // The readers are independent lines: each gets a thread of its own that runs its
    // controller, worker and waits, so all of them take about as long as the slowest.
    std::vector<TReaderReport> reports(size_t(ports.size()));
    std::vector<std::unique_ptr<QThread>> threads;
    for (int i = 0; i < ports.size(); ++i) {
        // `i` is captured by value because the loop goes on changing it while the thread runs.
        // Everything else is captured by reference, so `reports`, `ports`, `plan` and `manifest`
        // must stay alive and keep their size until the waits below are over.
        threads.emplace_back(QThread::create([&, i] {
            reports[size_t(i)] = ProvisionOne(ctx.Global, ports[i], plan, {}, manifest ? &*manifest : nullptr);
        }));
        threads.back()->start();
    }
    for (auto &thread : threads)
        thread->wait();

    bool allOk = true;
    QJsonArray json;
    for (const TReaderReport &r : reports) {
        // A failed reader does not stop the loop: the remaining reports are still printed, and
        // only the exit code tells that one of them failed.
        allOk = allOk && r.Ok;
        if (ctx.Global.Verbose)
            PrintReportLog(ctx, r);
        if (args.Has(u"json"_s))
            json.append(ReportJson(r));
        else
            ctx.Out << ReportLine(r) << "\n";
    }
    if (args.Has(u"json"_s))
        PrintJson(ctx.Out, json);
    return allOk ? ExitOk : ExitFailed;
}

const TRegistrar registrar(
    {u"provision"_s,
     u"provision (--settings FILE | --manifest FILE.csv [--only-listed]) [--light N=FILE ...] [--sound N=FILE ...] "
     u"[--ports all|P1,P2,...] [--dry-run] [--json]   into every reader at once, each read back; one line per reader"_s,
     RunProvision});

} // namespace
} // namespace tl::cli
