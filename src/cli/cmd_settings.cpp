// tlctl settings: settings files, offline.
#include "cli.h"
#include "online.h"
#include "optionprint.h"

#include "indication/rgbhsv.h"
#include "indication/scenstore.h"
#include "settings/modelsetup.h"
#include "settings/optiontable.h"
#include "settings/settingsdefaults.h"
#include "settings/settingsfile.h"
#include "util/savefile.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace tl::cli {
namespace {

int RunDefaults(TContext &ctx, const QStringList &argv)
{
    TArgs args(argv, {u"model"_s, u"o"_s, u"output"_s}, {});
    if (!args.Unknown.isEmpty() || !args.MissingValue.isEmpty() || !args.Positional.isEmpty()) {
        ctx.Err << "usage: tlctl settings defaults [--model MODEL] [-o FILE]\n";
        return ExitUsage;
    }
    TOptionTable options;
    if (args.Has(u"model"_s)) {
        QString error;
        const TModelSetup *setup = FindModelSetup(NormaliseDeviceType(args.Value(u"model"_s)), &error);
        if (!setup) {
            ctx.Err << error << ": " << args.Value(u"model"_s) << "\n";
            return ExitFailed;
        }
        options.SetDefaultOptions(setup->DefaultOptions);
    }
    TScenStore store;
    ApplySettingsDefaults(options, store);

    const QString output = args.Value(u"o"_s, args.Value(u"output"_s));
    if (output.isEmpty() || output == u"-"_s) {
        ctx.Out.flush();
        ctx.Out << QString::fromUtf8(SettingsXml(options, store));
        return ExitOk;
    }
    QString error;
    if (!WriteToXMLFile(output, options, store, &error)) {
        ctx.Err << "tlctl settings: cannot write " << FileErrorText(output, error) << "\n";
        return ExitFailed;
    }
    return ExitOk;
}

int RunShow(TContext &ctx, const QStringList &argv)
{
    TArgs args(argv, {}, {});
    if (!args.Unknown.isEmpty() || args.Positional.size() != 1) {
        ctx.Err << "usage: tlctl settings show FILE\n";
        return ExitUsage;
    }
    const QString path = args.Positional.first();
    if (!QFileInfo(path).isFile()) {
        ctx.Err << "tlctl settings: no such file: " << path << "\n";
        return ExitFailed;
    }
    // What the file lacks shows as the defaults, as in the window after a reset.
    TOptionTable options;
    TScenStore store;
    ApplySettingsDefaults(options, store);
    TSettingsFileReport report;
    const bool whole = ReadFromXMLFile(path, options, store, &report);
    if (!report.Error.isEmpty() && !report.Applied) {
        ctx.Err << "tlctl settings: cannot read " << FileErrorText(path, report.Error) << "\n";
        return ExitFailed;
    }

    const int outOfRange = PrintOptions(ctx.Out, options);
    for (const TSettingsFileColor &light : SettingsFileColors)
        ctx.Out << light.Id << " " << ColorToRGBText(store.GetSimpleColor(light.Color)) << "\n";
    ctx.Out << "StandartSound " << store.GetStandardSoundStr() << "\n";

    if (!report.Error.isEmpty())
        ctx.Err << "tlctl settings: " << FileErrorText(path, report.Error) << "\n";
    for (const QString &skipped : report.Skipped)
        ctx.Err << "tlctl settings: " << path << ": skipped " << skipped << "\n";
    if (report.SkippedCount > report.Skipped.size())
        ctx.Err << "tlctl settings: " << path << ": ... and " << report.SkippedCount - report.Skipped.size()
                << " more skipped\n";
    if (outOfRange)
        ctx.Err << "tlctl settings: " << outOfRange << " option(s) out of range\n";
    return whole ? ExitOk : ExitFailed;
}

int RunSettings(TContext &ctx, const QStringList &argv)
{
    if (argv.value(0) == u"read"_s)
        return RunSettingsRead(ctx, argv.mid(1));
    if (argv.value(0) == u"write"_s)
        return RunSettingsWrite(ctx, argv.mid(1));
    const QString sub = argv.value(0);
    if (sub == u"defaults"_s)
        return RunDefaults(ctx, argv.mid(1));
    if (sub == u"show"_s)
        return RunShow(ctx, argv.mid(1));
    ctx.Err << "usage: tlctl settings defaults [--model MODEL] [-o FILE]\n"
               "       tlctl settings show FILE\n";
    return ExitUsage;
}

const TRegistrar
    registrar({u"settings"_s,
               u"settings defaults [--model MODEL] [-o FILE]   a settings file with the defaults\n"
               u"  settings show FILE   the option string, the options, colours and sound of a settings file\n"
               u"  --port P settings read [-o FILE]   the reader's options (and all scenarios, into the file)\n"
               u"  --port P settings write FILE   a settings file into the reader, then read back and compared"_s,
               RunSettings});

} // namespace
} // namespace tl::cli
