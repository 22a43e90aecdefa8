#include "history.h"
#include "online.h"
#include "optionprint.h"

#include "indication/scenfile.h"
#include "lang/strings.h"
#include "settings/settingsfile.h"
#include "sound/samples.h"
#include "util/savefile.h"

#include <unistd.h>

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

using namespace Qt::StringLiterals;

// The commands that read a reader whole and write files into it, and the block write.
namespace tl::cli {

namespace {

const QString NothingText = u"nothing"_s;
const QString NoJournalText =
    u"nothing was written: the write journal cannot be saved (--no-journal writes without it)"_s;
const QString NoSnapshotText =
    u"nothing was written: the snapshot of the reader cannot be saved (--no-snapshot writes without it)"_s;

} // namespace

// Waits for the write flow just started, then for the restart and the read after it.
int WriteAndFollow(TOnlineSession &session)
{
    const TOnlineSession::TOutcome written = session.WaitForJob(session.LastJob());
    if (!written.Ended)
        return session.Fail(written, u"the reader did not answer the write in time"_s);
    if (!written.Ok()) {
        // The reader's own message (or why the write did not start) is already on stderr.
        if (written.Code == TOutcomeCode::SnapshotUnavailable)
            return session.Fail(written, NoSnapshotText);
        if (written.Code == TOutcomeCode::JournalUnavailable)
            return session.Fail(written, NoJournalText);
        return session.Fail(written, u"the write failed"_s);
    }
    return session.WaitForRestartAndRead();
}

int WriteFollowAndSay(TContext &ctx, TOnlineSession &session)
{
    const int rc = WriteAndFollow(session);
    // What the reader took is said either way: after a failure it is what the reader now
    // holds of the new data.
    const TReaderController &c = session.Controller();
    const QString taken = c.LastWriteTaken().isEmpty() ? NothingText : BlockListText(c.LastWriteTaken());
    if (rc != ExitOk) {
        ctx.Err << "tlctl: " << Tr(u"the reader took %1"_s).arg(Tr(taken)) << "\n";
        return rc;
    }
    ctx.Out << "written: " << taken << "\n";
    return ExitOk;
}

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
        ctx.Err << "tlctl: " << Tr(u"cannot write %1"_s).arg(FileErrorText(file, Tr(error))) << "\n";
        return ExitFailed;
    }
    return ExitOk;
}

bool CheckWriteFiles(const TWriteFiles &plan, QString &error)
{
    if (!plan.SettingsFile.isEmpty()) {
        if (const QString why = NotAFileReason(plan.SettingsFile); !why.isEmpty()) {
            error = FileErrorText(plan.SettingsFile, Tr(why));
            return false;
        }
        TOptionTable probeOptions;
        TScenStore probeScens;
        TSettingsFileReport report;
        if (!ReadFromXMLFile(plan.SettingsFile, probeOptions, probeScens, &report)) {
            error = Tr(u"the settings file could not be read completely: %1"_s).arg(plan.SettingsFile);
            if (const QString why = report.Text().trimmed(); !why.isEmpty())
                error += u"\n"_s + why;
            return false;
        }
        // The window's controls would bring such values into range; written straight
        // from the file they would reach the reader as they are.
        if (!report.OutOfRange.isEmpty()) {
            error =
                Tr(u"the settings file holds values out of range, nothing was written: %1"_s).arg(plan.SettingsFile) +
                u"\n"_s + report.OutOfRange.join(u"\n"_s);
            return false;
        }
    }
    for (const TWriteFiles::TScen &scen : plan.Scens) {
        TScenStore probe;
        QString why;
        if (LoadScenFile(probe, scen.Light ? TScenKind::Light : TScenKind::Sound, scen.N, scen.Path, why) !=
            TScenFileResult::Loaded) {
            error = FileErrorText(scen.Path, (why.isEmpty() ? Str(TStr::BadScenFile) : why).trimmed());
            return false;
        }
        // The reader would show such a colour as some other one.
        if (const QString bad = scen.Light ? LightScenRangeError(scen.N, probe.Light(scen.N)) : QString();
            !bad.isEmpty()) {
            error = FileErrorText(scen.Path, bad);
            return false;
        }
    }
    return true;
}

int WriteFiles(TContext &ctx, TOnlineSession &session, const TWriteFiles &plan)
{
    TReaderController &c = session.Controller();
    // As the window loads a settings file: into the model read from the reader, then every
    // simple colour and the standard sound marked for the write; the scenario files go
    // over it, each marked.
    if (!plan.SettingsFile.isEmpty()) {
        TSettingsFileReport report;
        if (!ReadFromXMLFile(plan.SettingsFile, c.Options(), c.Scens(), &report)) {
            const int rc =
                session.Fail(TOutcomeCode::BadInput,
                             Tr(u"the settings file could not be read completely: %1"_s).arg(plan.SettingsFile));
            ctx.Err << report.Text() << "\n";
            return rc;
        }
        for (auto it = plan.Options.cbegin(); it != plan.Options.cend(); ++it)
            c.Options().At(c.Options().IndexOf(it.key())).Value = it.value();
        c.UpdateOptionsToForm();
        c.LightScensChanged = true;
        c.SoundScenChanged = true;
    } else if (!plan.Options.isEmpty()) {
        // Option values alone go over the options read from the reader.
        for (auto it = plan.Options.cbegin(); it != plan.Options.cend(); ++it)
            c.Options().At(c.Options().IndexOf(it.key())).Value = it.value();
        c.UpdateOptionsToForm();
    }
    const bool withOptions = !plan.SettingsFile.isEmpty() || !plan.Options.isEmpty();
    QList<QString> sent;
    for (const TWriteFiles::TScen &scen : plan.Scens) {
        QString error;
        if (LoadScenFile(c.Scens(), scen.Light ? TScenKind::Light : TScenKind::Sound, scen.N, scen.Path, error) !=
            TScenFileResult::Loaded)
            return session.Fail(TOutcomeCode::BadInput, FileErrorText(scen.Path, error.trimmed()));
        if (scen.Light)
            c.MarkLight(scen.N);
        else
            c.MarkSound(scen.N);
    }
    // What each scenario file made of the scenario, after every file is in (a later file
    // may replace an earlier one).
    for (const TWriteFiles::TScen &scen : plan.Scens)
        sent << (scen.Light ? c.Scens().GetLightStr(scen.N) : c.Scens().GetSoundStr(scen.N, true));
    // The journal is read later, from another folder perhaps: its files are named in full.
    QStringList sources;
    if (!plan.SettingsFile.isEmpty())
        sources << QFileInfo(plan.SettingsFile).absoluteFilePath();
    for (const TWriteFiles::TScen &scen : plan.Scens)
        sources << QFileInfo(scen.Path).absoluteFilePath();
    if (!plan.Profile.isEmpty())
        sources << plan.Profile;
    c.WriteSource = sources.join(u", "_s);
    if (plan.DryRun) {
        const TReaderImage read = c.ReadImage();
        PrintChanges(ctx, ImageChanges(read, PlannedImage(read, c.Model(), withOptions)), plan.Json);
        return ExitOk;
    }
    // Scenarios alone leave the option block as the reader has it.
    if (!withOptions) {
        c.SetMode(TReaderController::TMode::Exchange);
        c.WriteScens();
    } else {
        c.WriteSettingsAndScens();
    }
    if (const int rc = WriteFollowAndSay(ctx, session); rc != ExitOk)
        return rc;
    for (int i = 0; i < plan.Scens.size(); ++i) {
        const TWriteFiles::TScen &scen = plan.Scens[i];
        const QString back = scen.Light ? c.Scens().GetLightStr(scen.N) : c.Scens().GetSoundStr(scen.N, true);
        if (back != sent[i]) {
            const int failed =
                session.Fail(TOutcomeCode::ReadBackMismatch,
                             Tr(scen.Light ? u"the reader holds another light scenario %1 than the one written:"_s
                                           : u"the reader holds another sound scenario %1 than the one written:"_s)
                                 .arg(scen.N));
            ctx.Err << back << "\n";
            return failed;
        }
    }
    return ExitOk;
}

namespace {

// --json is the dry run's output: without --dry-run it is refused.
bool DryRunArgs(TContext &ctx, const TArgs &args)
{
    if (args.Has(u"json"_s) && !args.Has(u"dry-run"_s)) {
        ctx.Err << "tlctl: --json goes with --dry-run here\n";
        return false;
    }
    return true;
}

// Checks every file before the reader is touched, then reads the reader whole and writes
// the files over what was read: nothing is written unless the reader was read whole
// first, so the scenarios that are not in the files go back as they were read.
int CheckConnectAndWrite(TContext &ctx, TOnlineSession &session, const TWriteFiles &plan)
{
    if (QString error; !CheckWriteFiles(plan, error)) {
        ctx.Err << "tlctl: " << Tr(error) << "\n";
        return ExitFailed;
    }
    if (const int rc = session.Connect(true); rc != ExitOk)
        return rc;
    return WriteFiles(ctx, session, plan);
}

} // namespace

int RunSettingsWrite(TContext &ctx, const QStringList &argv)
{
    TArgs args(argv, {}, {u"dry-run"_s, u"json"_s});
    if (BadArgs(ctx, args, "tlctl --port P settings write FILE [--dry-run [--json]]", 1, 1) || !DryRunArgs(ctx, args))
        return ExitUsage;
    TWriteFiles plan;
    plan.DryRun = args.Has(u"dry-run"_s);
    plan.Json = args.Has(u"json"_s);
    plan.SettingsFile = args.Positional.first();
    if (const QString why = NotAFileReason(plan.SettingsFile); !why.isEmpty()) {
        ctx.Err << "tlctl: " << FileErrorText(plan.SettingsFile, Tr(why)) << "\n";
        return ExitUsage;
    }
    TOnlineSession session(ctx);
    if (const int rc = CheckConnectAndWrite(ctx, session, plan); rc != ExitOk || plan.DryRun)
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
        ctx.Err << "tlctl: " << Tr(u"give one of --light N or --sound N, N from 1 to 20"_s) << "\n";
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
        ctx.Err << "tlctl: " << Tr(u"cannot write %1"_s).arg(FileErrorText(file, Tr(error))) << "\n";
        return ExitFailed;
    }
    return ExitOk;
}

int RunScenWrite(TContext &ctx, const QStringList &argv)
{
    TArgs args(argv, {u"light"_s, u"sound"_s}, {u"dry-run"_s, u"json"_s});
    bool light = false;
    int n = 0;
    if (BadArgs(ctx, args, "tlctl --port P scen write (--light N | --sound N) FILE [--dry-run [--json]]", 1, 1) ||
        !ScenChoice(ctx, args, light, n) || !DryRunArgs(ctx, args))
        return ExitUsage;
    TWriteFiles plan;
    plan.DryRun = args.Has(u"dry-run"_s);
    plan.Json = args.Has(u"json"_s);
    plan.Scens.append({light, n, args.Positional.first()});
    TOnlineSession session(ctx);
    return CheckConnectAndWrite(ctx, session, plan);
}

int UploadBytes(TContext &ctx, const QByteArray &bytes, qint64 address, const QString &source, bool json)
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
    const bool terminal = isatty(fileno(stderr));
    QObject::connect(&c, &TReaderController::BlockProgressed, &c, [&](quint32 addr, quint32 count) {
        if (!terminal)
            return;
        const int width = 40;
        const int filled = bytes.isEmpty() ? width : int(qint64(count) * width / bytes.size());
        ctx.Err << "\r[" << QString(filled, u'#') << QString(width - filled, u'.') << "] " << count << "/"
                << bytes.size() << " @" << addr << "   ";
        ctx.Err.flush();
    });
    if (!json) {
        ctx.Out << UploadLine(bytes.size(), address) << "\n";
        ctx.Out.flush();
    }
    c.WriteSource = source;
    const std::shared_ptr<TReaderJob> job = c.StartUpload(quint32(address), bytes);
    // Each 128-byte piece takes about 35 ms on the wire; allow for that on top of --timeout.
    const int budget = session.TimeoutMs() + int(bytes.size() / 128 + 1) * 100;
    const TOnlineSession::TOutcome outcome = session.WaitForJob(job, budget);
    if (terminal)
        ctx.Err << "\n";
    // What the reader holds of the samples is said however the upload ended.
    const QStringList taken = job->Outcome().Taken;
    const QString takenText = taken.isEmpty() ? NothingText : BlockListText(taken);
    // A job that never ended in time is as good as unanswered.
    const TOutcomeCode code = outcome.Ended ? outcome.Code : TOutcomeCode::NoAnswer;
    QString failure;
    if (code == TOutcomeCode::JournalUnavailable)
        failure = Tr(NoJournalText);
    else if (job->Refused)
        failure = Tr(u"the link refused the upload"_s);
    else if (code != TOutcomeCode::Ok)
        failure = Str(TStr::UploadFailed);
    if (json) {
        PrintJson(ctx.Out, QJsonObject{{u"ok"_s, failure.isEmpty()},
                                       {u"code"_s, OutcomeCodeName(code)},
                                       {u"error"_s, failure},
                                       {u"address"_s, address},
                                       {u"bytes"_s, bytes.size()},
                                       {u"written"_s, QJsonArray::fromStringList(taken)}});
    }
    if (!failure.isEmpty()) {
        ctx.Err << "tlctl: " << failure << "\n";
        ctx.Err << "tlctl: " << Tr(u"the reader took %1"_s).arg(Tr(takenText)) << "\n";
        return ExitFailed;
    }
    if (!json)
        ctx.Out << outcome.Message << "\n"
                << "written: " << takenText << "\n";
    return ExitOk;
}

} // namespace tl::cli
