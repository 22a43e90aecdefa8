// tlctl settings: settings files, offline.
#include "cli.h"
#include "online.h"
#include "optionprint.h"

#include "indication/rgbhsv.h"
#include "indication/scenstore.h"
#include "log/logging.h"
#include "settings/modelsetup.h"
#include "settings/optiontable.h"
#include "settings/settingsdefaults.h"
#include "settings/settingsfile.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace tl::cli {
namespace {

// Collects the failures the settings file operations only log, so the command can show
// them; passes everything on to the program log, if there is one.
class TCollectingLog : public TLogWriter
{
public:
    TCollectingLog() : Previous(ProgramLog()) { SetProgramLog(this); }
    ~TCollectingLog() override { SetProgramLog(Previous); }

    bool Write(int level, const QString &text) override
    {
        if (level <= 2)
            Failures << text;
        return Previous ? Previous->Write(level, text) : true;
    }
    bool WriteDump(int level, const QString &text, int columns, const void *block, int n) override
    {
        return Previous ? Previous->WriteDump(level, text, columns, block, n) : true;
    }

    QStringList Failures;

private:
    TLogWriter *Previous;
};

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
    TCollectingLog log;
    if (!WriteToXMLFile(output, options, store)) {
        ctx.Err << "tlctl settings: " << log.Failures.join(u"; "_s) << "\n";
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
    TCollectingLog log;
    const bool whole = ReadFromXMLFile(path, options, store);

    const int outOfRange = PrintOptions(ctx.Out, options);
    const std::pair<const char *, TColor> colours[] = {
        {"AcceptColor", store.GetAcceptColor()},
        {"NotAcceptColor", store.GetNotAcceptColor()},
        {"WaitColor", store.GetWaitColor()},
        {"WG_RGColor", store.GetWRGColor()},
    };
    for (const auto &[id, colour] : colours)
        ctx.Out << id << " " << ColorToRGBText(colour) << "\n";
    ctx.Out << "StandartSound " << store.GetStandardSoundStr() << "\n";

    for (const QString &failure : log.Failures)
        ctx.Err << "tlctl settings: " << failure << "\n";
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
