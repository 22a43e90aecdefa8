// tlctl settings: settings files, offline.
#include "cli.h"
#include "online.h"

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

// What the settings page shows for a value, for the options that are a choice.
QString Meaning(const QString &key, qint32 value)
{
    static const QHash<QString, QStringList> items = {
        {u"InterfaceType"_s, {u"ВЕРТО"_s, u"WIEGAND"_s}},
        {u"ZVBFormatForHID"_s, {u"3+0"_s, u"0+3"_s, u"00+2"_s}},
        {u"TypeOfCard"_s, {u"EM-Marine"_s, u"HID"_s, u"HID+EMM"_s}},
        {u"CardReaderMode"_s, {u"Одиночный"_s, u"Автоповтор"_s}},
    };
    static const QSet<QString> onOff = {
        u"USB"_s,      u"ReversibleWiegand"_s,      u"TransparentModeWiegand"_s, u"HashingTheSerialNumber"_s,
        u"IRSensor"_s, u"AutoDisplayModeByLight"_s, u"AutoDisplayModeBySound"_s};
    if (const auto it = items.constFind(key); it != items.constEnd())
        return value >= 0 && value < it->size() ? it->at(value) : QString();
    if (onOff.contains(key))
        return value == 1 ? u"on"_s : value == 0 ? u"off"_s : QString();
    if (key == u"Volume"_s || key == u"Brightness"_s)
        return u"%"_s;
    if (key == u"AutoRepeatPeriod"_s)
        return u"ms"_s;
    if (key == u"LengthOfSendingWiegand"_s)
        return u"bits"_s;
    return QString();
}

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

    ctx.Out << options.GetOptionsStr() << "\n";
    int outOfRange = 0;
    for (int i = 0; i < options.Count(); ++i) {
        const TOptRecord &opt = options.At(i);
        const qint32 value = opt.IntValue();
        ctx.Out << i << " " << opt.Name << " \"" << opt.Caption << "\" " << opt.Value << " = " << value;
        if (const QString meaning = Meaning(opt.Name, value); !meaning.isEmpty())
            ctx.Out << " " << meaning;
        if (!opt.InRange()) {
            ctx.Out << "  OUT OF RANGE " << opt.IntMin() << ".." << opt.IntMax();
            ++outOfRange;
        }
        ctx.Out << "\n";
    }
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
