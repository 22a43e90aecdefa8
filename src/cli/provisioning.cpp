/*
 * Takes one reader from connection to finished report, and holds the argument parsing before such
 * a run and the formatting after it. A run reads the reader whole, lets a manifest replace the
 * plan, asks the caller whether to write, then writes and gathers the outcome. Each step runs only
 * while the exit code is still ExitOk, so a failed read leads to no write. The plan, text buffers
 * and session are local to the call, and the report carries the result out.
 */
#include "provisioning.h"
#include "history.h"
#include "manifest.h"

#include "control/writejournal.h"
#include "link/serialport.h"

#include <QElapsedTimer>
#include <QJsonArray>

#include <memory>

using namespace Qt::StringLiterals;

namespace tl::cli {

namespace {

// The stages from the flows the controller starts: a read after a write is its check.
void FollowStages(TReaderController &c, const TStageReport &stageReport)
{
    // Shared by both handlers, which outlive this function. It is set by the first write and not
    // cleared, so the flows read, write, read are told as Reading, Writing, Checking.
    auto wrote = std::make_shared<bool>(false);
    stageReport(TReaderStage::Connecting);
    QObject::connect(&c, &TReaderController::FlowStarted, &c,
                     [stageReport, wrote](quint32, TReaderStates::TAction action) {
                         if (action == TReaderStates::TAction::Read) {
                             stageReport(*wrote ? TReaderStage::Checking : TReaderStage::Reading);
                         } else if (TReaderStates::IsWriteAction(action)) {
                             *wrote = true;
                             stageReport(TReaderStage::Writing);
                         }
                     });
    // A reconnect before any write is not a restart the run caused, so it leaves the stage as it
    // was.
    QObject::connect(&c, &TReaderController::ReconnectStarted, &c, [stageReport, wrote] {
        if (*wrote)
            stageReport(TReaderStage::Restarting);
    });
}

// A dry run's changes on the reader's line: "would change Volume 100 -> 50, light 3".
QString DryRunText(const QList<TImageChange> &changes)
{
    if (changes.isEmpty())
        return u"dry run: nothing would change"_s;
    QStringList parts;
    for (const TImageChange &change : changes)
        parts << (change.Part == TImageChange::Option
                      ? u"%1 %2 -> %3"_s.arg(change.Name).arg(change.OldValue).arg(change.NewValue)
                      : change.Name);
    return u"dry run: would change "_s + parts.join(u", "_s);
}

} // namespace

TReaderReport ProvisionOne(const TGlobalOptions &global, const QString &port, const TWriteFiles &commandLine,
                           const TShouldWrite &shouldWrite, const TManifest *manifest, const TStageReport &stageReport)
{
    TWriteFiles plan = commandLine;
    TReaderReport report;
    report.Port = port;
    QElapsedTimer clock;
    clock.start();
    // The session prints into strings, so runs on several threads do not mix their lines. The
    // error text becomes the report's log; the output text is dropped.
    QString outText, errText;
    QTextStream out(&outText), err(&errText);
    TContext ctx{global, out, err};
    ctx.Global.Port = port;
    ctx.Global.Verbose = global.Verbose;
    {
        // The inner scope closes the session before the clock is read, so Seconds includes closing
        // the connection.
        TOnlineSession session(ctx);
        // Connected before Connect, or the first read would start unseen.
        if (stageReport)
            FollowStages(session.Controller(), stageReport);
        int rc = session.Connect(true);
        TReaderController &c = session.Controller();
        // Taken even when Connect failed, so a failure report can name a reader that got as far as
        // identifying itself.
        report.Type = c.DevName();
        report.DeviceId = c.DevUid();
        report.FirmwareVersion = c.DevSwVer();
        // The name must be there too: without it the reader did not identify itself, which differs
        // from having no identifier.
        report.NoDeviceId = !c.DevName().isEmpty() && c.DevUid().trimmed().isEmpty();
        if (rc == ExitOk && manifest) {
            const TProfile *profile = manifest->For(c.DevUid());
            if (profile && !profile->Plan.Empty()) {
                // The profile's plan replaces the command line's whole plan, its DryRun flag
                // included. A missing or empty profile leaves rc at ExitOk, so an unlisted reader
                // is reported as ok, not as failed.
                plan = profile->Plan;
                plan.Profile = report.Profile = profile->Name;
            } else {
                report.NotListed = true;
            }
        }
        // A refusal also keeps rc at ExitOk. It is asked for unlisted readers too, so AlreadyDone
        // and NotListed can both be set.
        if (rc == ExitOk && shouldWrite && !shouldWrite(report.DeviceId, c.UnfinishedWrite().has_value()))
            report.AlreadyDone = true;
        else if (rc == ExitOk && !report.NotListed)
            rc = WriteFiles(ctx, session, plan);
        if (rc == ExitOk && plan.DryRun && !report.AlreadyDone && !report.NotListed) {
            report.DryRun = true;
            // Options count as planned when they come from a settings file or from single values;
            // a plan of scenarios alone passes false.
            const bool withOptions = !plan.SettingsFile.isEmpty() || !plan.Options.isEmpty();
            report.Changes = ImageChanges(c.ReadImage(), PlannedImage(c.ReadImage(), c.Model(), withOptions));
        }
        err.flush();
        report.Ok = rc == ExitOk;
        report.NotTaken = c.LastMismatches();
        report.Written = c.LastWriteTaken();
        if (!report.Ok) {
            // What the session failed with; a failure it did not record (none should) is
            // at least not reported as a success.
            const TOnlineSession::TFailure &failure = session.Failure();
            report.Code = failure.Code == TOutcomeCode::Ok ? TOutcomeCode::NoAnswer : failure.Code;
            report.Error = failure.Reason.isEmpty() ? OutcomeText(report.Code) : failure.Text();
        }
        // Stays empty unless the name really changed, because the report line shows an arrow
        // whenever it is set.
        if (const QString now = PortNameOf(c.SelectedPort()); !now.isEmpty() && now != port)
            report.PortAfter = now;
        // The identity as the reader told it after its restart, when it came back.
        if (!c.DevName().isEmpty()) {
            report.Type = c.DevName();
            report.DeviceId = c.DevUid();
            report.FirmwareVersion = c.DevSwVer();
            report.NoDeviceId = c.DevUid().trimmed().isEmpty();
        }
    }
    report.Log = errText;
    report.Seconds = double(clock.elapsed()) / 1000.0;
    return report;
}

bool ParseScenArg(const QString &value, int &n, QString &path)
{
    // The first equals sign splits the value, so the path may contain others: "3=a=b.txt" gives 3
    // and "a=b.txt".
    const qsizetype eq = value.indexOf(u'=');
    bool ok = false;
    n = eq > 0 ? value.left(eq).toInt(&ok) : 0;
    // Without a number before the sign ok stays false, and "3=" fails for its empty path. On
    // failure n may have changed, but path has not.
    if (!ok || n < 1 || n > ScenCount || eq + 1 >= value.size())
        return false;
    path = value.mid(eq + 1);
    return true;
}

bool ManifestFromArgs(TContext &ctx, const TArgs &args, const QString &command, const TWriteFiles &plan,
                      std::optional<TManifest> &manifest)
{
    if (!args.Has(u"manifest"_s)) {
        // Without a manifest this option would have nothing to select from. Neither option given
        // is fine: true, with the optional left as it was.
        if (args.Has(u"only-listed"_s)) {
            ctx.Err << "tlctl " << command << ": --only-listed goes with --manifest FILE\n";
            return false;
        }
        return true;
    }
    // Filled before loading, so it holds a manifest even after a failure; only the return value
    // tells whether to use it.
    manifest.emplace();
    QString error;
    if (!LoadManifest(args.Value(u"manifest"_s), plan, *manifest, error)) {
        ctx.Err << "tlctl " << command << ": nothing was written: " << error << "\n";
        return false;
    }
    manifest->OnlyListed = args.Has(u"only-listed"_s);
    return true;
}

bool WriteFilesFromArgs(TContext &ctx, const TArgs &args, const QString &command, TWriteFiles &plan)
{
    // With neither settings nor manifest the false below comes without a message, unlike the one
    // for a bad scenario value.
    plan.SettingsFile = args.Value(u"settings"_s);
    // A manifest may name every reader's settings itself.
    if (plan.SettingsFile.isEmpty() && !args.Has(u"manifest"_s))
        return false;
    // Lights are added before sounds, each in command line order. A number given twice is added
    // twice.
    for (const bool light : {true, false}) {
        for (const QString &value : args.AllValues(light ? u"light"_s : u"sound"_s)) {
            int n = 0;
            QString path;
            if (!ParseScenArg(value, n, path)) {
                ctx.Err << "tlctl " << command << ": --" << (light ? "light" : "sound") << " "
                        << Tr(u"takes N=FILE with N from 1 to %1, not %2"_s).arg(ScenCount).arg(value) << "\n";
                return false;
            }
            plan.Scens.append({light, n, path});
        }
    }
    return true;
}

QJsonObject ReportJson(const TReaderReport &r)
{
    // Seconds are rounded to one decimal: 12.34 becomes 123, then 12.3.
    QJsonObject o{{u"port"_s, r.Port},
                  {u"ok"_s, r.Ok},
                  {u"code"_s, OutcomeCodeName(r.Code)},
                  {u"error"_s, r.Error},
                  {u"type"_s, r.Type},
                  {u"deviceId"_s, r.DeviceId},
                  {u"noDeviceId"_s, r.NoDeviceId},
                  {u"firmwareVersion"_s, r.FirmwareVersion},
                  {u"notTaken"_s, QJsonArray::fromStringList(r.NotTaken)},
                  {u"written"_s, QJsonArray::fromStringList(r.Written)},
                  {u"seconds"_s, qRound(r.Seconds * 10) / 10.0},
                  {u"portAfter"_s, r.PortAfter},
                  {u"alreadyDone"_s, r.AlreadyDone}};
    // Null means the manifest had nothing for this reader; the key is absent when no profile was
    // involved.
    if (!r.Profile.isEmpty() || r.NotListed)
        o.insert(u"profile"_s, r.NotListed ? QJsonValue() : QJsonValue(r.Profile));
    if (r.NotListed)
        o.insert(u"notListed"_s, true);
    // An empty array still appears for a dry run, which tells "nothing would change" from a run
    // that was not dry.
    if (r.DryRun) {
        QJsonArray changes;
        for (const TImageChange &change : r.Changes)
            changes.append(ImageChangeJson(change));
        o.insert(u"changes"_s, changes);
    }
    return o;
}

QString DeviceIdText(const TReaderReport &r)
{
    if (r.NoDeviceId)
        return u"(no device id)"_s;
    return r.DeviceId.isEmpty() ? u"-"_s : r.DeviceId.simplified();
}

QString ReportLine(const TReaderReport &r)
{
    // Collapsing white space keeps a tab or line end inside a value from splitting the columns.
    auto field = [](const QString &text) { return text.isEmpty() ? u"-"_s : text.simplified(); };
    // The order decides when several flags are set: failure first, then already done, then not
    // listed.
    const QString outcome = !r.Ok           ? u"failed: "_s + r.Error.simplified()
                            : r.AlreadyDone ? u"already done"_s
                            : r.NotListed   ? u"not listed, left alone"_s
                                            : u"ok"_s;
    // The profile comes last because it is optional, so the columns before it keep their places.
    return r.Port + (r.PortAfter.isEmpty() ? QString() : u" -> "_s + r.PortAfter) + u'\t' + field(r.Type) + u'\t' +
           DeviceIdText(r) + u'\t' + field(r.FirmwareVersion) + u'\t' + outcome + u'\t' +
           field(r.NotTaken.join(u", "_s)) + u'\t' + QString::number(r.Seconds, 'f', 1) + u" s\t"_s +
           (r.DryRun              ? DryRunText(r.Changes)
            : r.Written.isEmpty() ? u"wrote nothing"_s
                                  : u"wrote "_s + BlockListText(r.Written)) +
           (r.Profile.isEmpty() ? QString() : u"\tprofile: "_s + r.Profile);
}

void PrintReportLog(TContext &ctx, const TReaderReport &r)
{
    // Verbosity is not checked here; the caller decides whether to print the log. Blank lines are
    // dropped.
    for (const QString &line : r.Log.split(u'\n', Qt::SkipEmptyParts))
        ctx.Err << r.Port << ": " << line << "\n";
}

} // namespace tl::cli
