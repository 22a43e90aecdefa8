// tlctl settings: settings files, offline.
#include "cli.h"
#include "online.h"
#include "optionprint.h"

#include "control/snapshotstore.h"
#include "indication/rgbhsv.h"
#include "indication/scenstore.h"
#include "settings/modelsetup.h"
#include "settings/optiontable.h"
#include "settings/settingsdefaults.h"
#include "settings/settingsfile.h"
#include "util/savefile.h"

using namespace Qt::StringLiterals;

namespace tl::cli {
namespace {

// Creates, shows and compares settings, mostly without a reader. Every command fills a
// TOptionTable and a TScenStore: RunDefaults writes them out, RunShow lays a file over the
// defaults and prints the result, and RunDiff has LoadDiffSide fill one pair for each side and
// then compares them. LoadDiffSide opens a reader session only for a side named "reader".
// RunSettings cuts off the subcommand word before calling a handler, so the handlers count only
// their own arguments.
int RunDefaults(TContext &ctx, const QStringList &argv)
{
    TArgs args(argv, {u"model"_s, u"o"_s, u"output"_s}, {});
    if (BadArgs(ctx, args, "tlctl settings defaults [--model MODEL] [-o FILE]"))
        return ExitUsage;
    TOptionTable options;
    if (args.Has(u"model"_s)) {
        QString error;
        // The model name is normalised before the lookup. An unknown model ends the command rather
        // than falling back to the general defaults.
        const TModelSetup *setup = FindModelSetup(NormaliseDeviceType(args.Value(u"model"_s)), &error);
        if (!setup) {
            ctx.Err << error << ": " << args.Value(u"model"_s) << "\n";
            return ExitFailed;
        }
        // The model's default options go into the table before ApplySettingsDefaults is called;
        // keep this order, since that call is what prepares the table for output.
        options.SetDefaultOptions(setup->DefaultOptions);
    }
    TScenStore store;
    ApplySettingsDefaults(options, store);

    // -o wins over --output when both are given. Neither of them, or "-", sends the XML to
    // standard output.
    const QString output = args.Value(u"o"_s, args.Value(u"output"_s));
    if (output.isEmpty() || output == u"-"_s) {
        ctx.Out.flush();
        ctx.Out << QString::fromUtf8(SettingsXml(options, store));
        return ExitOk;
    }
    QString error;
    if (!WriteToXMLFile(output, options, store, &error)) {
        ctx.Err << "tlctl settings: " << Tr(u"cannot write %1"_s).arg(FileErrorText(output, Tr(error))) << "\n";
        return ExitFailed;
    }
    return ExitOk;
}

int RunShow(TContext &ctx, const QStringList &argv)
{
    TArgs args(argv, {}, {u"json"_s});
    if (!args.Unknown.isEmpty() || args.Positional.size() != 1) {
        ctx.Err << "usage: tlctl settings show FILE [--json]\n";
        return ExitUsage;
    }
    const QString path = args.Positional.first();
    // Checked before reading, so that a path which is not a file gets its own reason.
    if (const QString reason = NotAFileReason(path); !reason.isEmpty()) {
        ctx.Err << "tlctl settings: " << Tr(u"cannot read %1"_s).arg(FileErrorText(path, Tr(reason))) << "\n";
        return ExitFailed;
    }
    // What the file lacks shows as the defaults, as in the window after a reset.
    TOptionTable options;
    TScenStore store;
    ApplySettingsDefaults(options, store);
    TSettingsFileReport report;
    // `whole` and `report.Applied` answer different questions. A file can be taken in part: then
    // it is shown, the complaints follow on stderr, and `whole` makes the exit code a failure.
    // Only an error with nothing applied stops the command here.
    const bool whole = ReadFromXMLFile(path, options, store, &report);
    if (!report.Error.isEmpty() && !report.Applied) {
        ctx.Err << "tlctl settings: " << Tr(u"cannot read %1"_s).arg(FileErrorText(path, Tr(report.Error))) << "\n";
        return ExitFailed;
    }

    int outOfRange = 0;
    if (args.Has(u"json"_s)) {
        // SettingsJson only builds the object, so the options out of range are counted in a loop
        // of their own; PrintOptions in the other branch returns that count itself.
        PrintJson(ctx.Out, SettingsJson(options, store));
        for (int i = 0; i < options.Count(); ++i)
            outOfRange += options.At(i).InRange() ? 0 : 1;
    } else {
        outOfRange = PrintOptions(ctx.Out, options);
        for (const TSettingsFileColor &light : SettingsFileColors)
            ctx.Out << light.Id << " " << ColorToRGBText(store.GetSimpleColor(light.Color)) << "\n";
        ctx.Out << "StandartSound " << store.GetStandardSoundStr() << "\n";
    }

    if (!report.Error.isEmpty())
        ctx.Err << "tlctl settings: " << FileErrorText(path, Tr(report.Error)) << "\n";
    for (const QString &skipped : report.Skipped)
        ctx.Err << "tlctl settings: " << path << ": " << Tr(u"skipped %1"_s).arg(skipped) << "\n";
    // The report may list fewer entries than it counted. With 25 skipped and 20 listed, this line
    // says that 5 more were skipped.
    if (report.SkippedCount > report.Skipped.size())
        ctx.Err << "tlctl settings: " << path << ": "
                << Tr(u"... and %1 more skipped"_s).arg(report.SkippedCount - report.Skipped.size()) << "\n";
    // Options out of range are only reported: they do not change the exit code, which depends on
    // whether the file was read whole.
    if (outOfRange)
        ctx.Err << "tlctl settings: " << Tr(u"%1 option(s) out of range"_s).arg(outOfRange) << "\n";
    return whole ? ExitOk : ExitFailed;
}

// One side of a diff: a settings file over the defaults (as `show` reads it), or the
// reader on --port read whole. ExitOk, or the diff's exit code after the reason.
// A snapshot, or the reader, is whole: `image` gets all of it, so that every scenario
// is compared too.
int LoadDiffSide(TContext &ctx, const QString &side, std::unique_ptr<TOnlineSession> &session, TOptionTable &options,
                 TScenStore &store, TReaderImage &image)
{
    if (side == u"reader"_s) {
        session = std::make_unique<TOnlineSession>(ctx);
        // A failed connection becomes ExitNoPort unless it was a usage error. ExitFailed must not
        // come from here, because RunDiff returns it to say that the two sides differ.
        if (const int rc = session->Connect(true); rc != ExitOk)
            return rc == ExitUsage ? ExitUsage : ExitNoPort;
        // The options are carried over as their option string, the scenario store and the image as
        // copies, so comparing needs nothing more from the reader.
        options.SetOptionsStr(session->Controller().Options().GetOptionsStr());
        store = session->Controller().Scens();
        image = session->Controller().ReadImage();
        return ExitOk;
    }
    // The defaults go in first, so an option the file does not mention is compared by its default
    // value.
    ApplySettingsDefaults(options, store);
    if (const QString reason = NotAFileReason(side); !reason.isEmpty()) {
        ctx.Err << "tlctl settings diff: " << Tr(u"cannot read %1"_s).arg(FileErrorText(side, Tr(reason))) << "\n";
        return ExitUsage;
    }
    // A snapshot is recognised before the settings reader gets to try the file. Its image is
    // applied to the tables for the option, colour and sound comparison, and also handed back for
    // the scenario one.
    if (IsSnapshotFile(side)) {
        TReaderSnapshot snapshot;
        QString error;
        if (!LoadSnapshot(side, snapshot, &error) || !snapshot.Image.ApplyTo(options, store)) {
            ctx.Err << "tlctl settings diff: cannot read " << error << "\n";
            return ExitUsage;
        }
        image = snapshot.Image;
        return ExitOk;
    }
    TSettingsFileReport report;
    // Stricter than `show`: a file read only in part ends the diff, since its gaps would pass for
    // defaults. `image` is left untouched for a settings file, which holds no full reader image.
    if (!ReadFromXMLFile(side, options, store, &report)) {
        ctx.Err << "tlctl settings diff: " << Tr(u"cannot read %1"_s).arg(FileErrorText(side, report.Text().trimmed()))
                << "\n";
        return ExitUsage;
    }
    return ExitOk;
}

// Loads both sides, then counts what differs while printing it, one line per difference. ExitOk
// means no difference and ExitFailed at least one; a side that cannot be loaded returns its own
// code.
int RunDiff(TContext &ctx, const QStringList &argv)
{
    TArgs args(argv, {}, {});
    if (!args.Unknown.isEmpty() || args.Positional.size() != 2) {
        ctx.Err
            << "usage: tlctl [--port P] settings diff A B   (each a settings file, a snapshot or the word reader)\n";
        return ExitUsage;
    }
    // Asked before any side is loaded, so a missing port is reported without reading the other
    // side first.
    if (args.Positional.count(u"reader"_s) > 0 && ctx.Global.Port.isEmpty()) {
        ctx.Err << "tlctl settings diff: " << Tr(u"the side \"reader\" needs --port NAME"_s) << "\n";
        return ExitUsage;
    }
    TOptionTable options[2];
    TScenStore stores[2];
    TReaderImage images[2];
    std::unique_ptr<TOnlineSession> session;
    for (int i = 0; i < 2; ++i) {
        // `session` is set only once the first side has been the reader, so this branch is reached
        // only for the second side, and index 0 is the right one to copy.
        if (args.Positional[i] == u"reader"_s && session) {
            // Both sides the reader: read once.
            options[i].SetOptionsStr(options[0].GetOptionsStr());
            stores[i] = stores[0];
            images[i] = images[0];
        } else if (const int rc = LoadDiffSide(ctx, args.Positional[i], session, options[i], stores[i], images[i]);
                   rc != ExitOk) {
            return rc;
        }
    }
    int differ = 0;
    // Both tables are walked by the same index, so position i has to mean the same option on both
    // sides.
    for (int i = 0; i < options[0].Count(); ++i) {
        const TOptRecord &a = options[0].At(i), &b = options[1].At(i);
        // The stored values decide; the integers are only printed beside them to help the person
        // reading.
        if (a.Value == b.Value)
            continue;
        ++differ;
        ctx.Out << i << " " << a.Name << " \"" << a.Caption << "\"\t" << a.Value << " = " << a.IntValue() << "\t"
                << b.Value << " = " << b.IntValue() << "\n";
    }
    for (const TSettingsFileColor &light : SettingsFileColors) {
        // Colours are compared in the RGB text form they are printed in, so every line put out
        // shows two visibly different values.
        const QString a = ColorToRGBText(stores[0].GetSimpleColor(light.Color));
        const QString b = ColorToRGBText(stores[1].GetSimpleColor(light.Color));
        if (a != b) {
            ++differ;
            ctx.Out << light.Id << "\t" << a << "\t" << b << "\n";
        }
    }
    const QString soundA = stores[0].GetStandardSoundStr(), soundB = stores[1].GetStandardSoundStr();
    if (soundA != soundB) {
        ++differ;
        ctx.Out << "StandartSound\t" << soundA << "\t" << soundB << "\n";
    }
    // Two whole sides (snapshots, the reader): every scenario, as the reader holds it.
    if (images[0].Whole() && images[1].Whole()) {
        for (const TImageChange &change : ImageChanges(images[0], images[1])) {
            // Options were already compared and counted from the tables above; counting them here
            // again would list them twice.
            if (change.Part == TImageChange::Option)
                continue;
            ++differ;
            ctx.Out << change.Name << "\t" << change.Old << "\t" << change.New << "\n";
        }
    }
    return differ == 0 ? ExitOk : ExitFailed;
}

int RunSettings(TContext &ctx, const QStringList &argv)
{
    // Read and write work on a reader and parse their own options, so they get the arguments
    // untouched apart from the subcommand word.
    if (argv.value(0) == u"read"_s)
        return RunSettingsRead(ctx, argv.mid(1));
    if (argv.value(0) == u"write"_s)
        return RunSettingsWrite(ctx, argv.mid(1));
    const QString sub = argv.value(0);
    if (sub == u"defaults"_s)
        return RunDefaults(ctx, argv.mid(1));
    if (sub == u"show"_s)
        return RunShow(ctx, argv.mid(1));
    if (sub == u"diff"_s)
        return RunDiff(ctx, argv.mid(1));
    ctx.Err << "usage: tlctl settings defaults [--model MODEL] [-o FILE]\n"
               "       tlctl settings show FILE [--json]\n"
               "       tlctl [--port P] settings diff A B\n";
    return ExitUsage;
}

const TRegistrar registrar(
    {u"settings"_s,
     u"settings defaults [--model MODEL] [-o FILE]   a settings file with the defaults\n"
     u"  settings show FILE [--json]   the option string, the options, colours and sound of a settings file\n"
     u"  settings diff A B   what differs between two settings files or snapshots, or one and the reader on --port "
     u"(reader)\n"
     u"  --port P settings read [-o FILE] [--json]   the reader's options (and all scenarios, into the file)\n"
     u"  --port P settings write FILE [--dry-run [--json]]   a settings file into the reader, then read back and compared"_s,
     RunSettings});

} // namespace
} // namespace tl::cli
