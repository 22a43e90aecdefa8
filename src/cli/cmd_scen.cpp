// tlctl scen: light and sound scenario images, offline.
#include "cli.h"
#include "online.h"

#include "indication/rgbhsv.h"
#include "indication/scenfile.h"
#include "indication/scenstore.h"
#include "lang/strings.h"
#include "util/hexutil.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace tl::cli {
namespace {

// Converts scenario images between step text, hex digits and readable listings. Make goes from
// text through TLightScen to hex, Show goes from hex back to a step list for light or sound, and
// Defaults writes out the light scenarios that TScenStore loads by itself. RunScen picks the
// handler; it passes read and write on with their arguments unparsed, and checks the options of
// the other three before calling them. The parsed positionals still hold the subcommand word, so
// each handler counts it.
const char Usage[] = "usage: tlctl scen make \"STEPS\" [--repeats N|endless] [-o FILE]\n"
                     "       tlctl scen show FILE_OR_HEX\n"
                     "       tlctl scen defaults [-o DIR]\n";

int Make(TContext &ctx, const TArgs &args)
{
    // Two positionals: the word make and the steps, which must come as one quoted argument.
    if (args.Positional.size() != 2) {
        ctx.Err << Usage;
        return ExitUsage;
    }
    TLightScen scen;
    if (args.Has(u"repeats"_s)) {
        const QString r = args.Value(u"repeats"_s);
        qint64 v = 0;
        // The range is checked on the 64-bit value, before the cast to quint16 below: 65536 would
        // otherwise wrap to 0 and be taken as a valid count.
        if (r == u"endless"_s) {
            v = EndlessRepeats;
        } else if (!ParseInteger(r, v) || v < 0 || v > 0xFFFF) {
            ctx.Err << "tlctl scen make: " << Tr(u"--repeats takes 0..65535 or endless"_s) << "\n";
            return ExitUsage;
        }
        scen.Repeats = quint16(v);
    }
    QString error;
    LightScenFromText(args.Positional.at(1), scen, &error);
    if (!error.isEmpty()) {
        ctx.Err << "tlctl scen make: " << Tr(error) << "\n";
        return ExitFailed;
    }
    // Text can parse without an error and still hold no step, so an empty scenario is refused
    // separately.
    if (scen.StepCount == 0) {
        ctx.Err << "tlctl scen make: " << Tr(u"no steps (write them as COLOUR:MS; COLOUR:MS)"_s) << "\n";
        return ExitFailed;
    }
    const QString image = LightScenToHex(scen);
    // With -o the image goes to the file alone and standard output stays empty.
    if (args.Has(u"o"_s)) {
        if (!WriteScenLine(args.Value(u"o"_s), image, error)) {
            ctx.Err << "tlctl scen make: " << args.Value(u"o"_s) << ": " << Tr(error) << "\n";
            return ExitFailed;
        }
        return ExitOk;
    }
    ctx.Out << image << "\n";
    return ExitOk;
}

void ShowLight(TContext &ctx, const TLightScen &scen)
{
    ctx.Out << "light scenario: " << scen.StepCount << (scen.StepCount == 1 ? " step" : " steps") << ", repeats ";
    if (scen.Repeats == EndlessRepeats)
        ctx.Out << "endless";
    else
        ctx.Out << scen.Repeats;
    ctx.Out << "\n";
    for (int i = 1; i <= scen.StepCount; ++i) {
        const TLightStep &s = scen.Step(i);
        // QTextStream keeps a field width for everything written after it, so the width is set
        // back to 0 right after the step number. Step 7 prints as "   7: ", and the colour and
        // duration are not padded.
        ctx.Out << qSetFieldWidth(4) << i << qSetFieldWidth(0) << ": " << HSVToText(s.H, s.S, s.V) << "  "
                << ColorToRGBText(HSVToColor(s.H, s.S, s.V)) << "  " << s.Duration << " ms";
        // A step with a bad colour is marked, not refused: the image can still be looked at to the
        // end.
        if (!IsValidHSV(s.H, s.S, s.V))
            ctx.Out << "  (HSV out of range)";
        ctx.Out << "\n";
    }
}

// Prints each step's three bytes as hex pairs, just as the image holds them, without interpreting
// them.
void ShowSound(TContext &ctx, const TSoundScen &scen)
{
    ctx.Out << "sound scenario: " << scen.StepCount << (scen.StepCount == 1 ? " step" : " steps") << ", param "
            << IntToHex(scen.Param, 2) << "\n";
    for (int i = 1; i <= scen.StepCount; ++i) {
        const auto &b = scen.Step(i);
        ctx.Out << qSetFieldWidth(4) << i << qSetFieldWidth(0) << ": " << IntToHex(b[0], 2) << " " << IntToHex(b[1], 2)
                << " " << IntToHex(b[2], 2) << "\n";
    }
    ctx.Out << "end byte " << IntToHex(scen.EndByte, 2) << "\n";
}

// The argument may be a file or the digits themselves. An existing file of that name wins;
// anything else is taken as hex text. Both then go through the same checks.
int Show(TContext &ctx, const TArgs &args)
{
    if (args.Positional.size() != 2) {
        ctx.Err << Usage;
        return ExitUsage;
    }
    const QString arg = args.Positional.at(1);
    QString text = arg.trimmed();
    if (QFileInfo(arg).isFile()) {
        bool hasLines = false;
        QString error;
        if (!ReadScenFileText(arg, text, hasLines, error)) {
            ctx.Err << "tlctl scen show: " << arg << ": " << Tr(error) << "\n";
            return ExitFailed;
        }
    }
    const QString bad = Str(TStr::BadScenFile).trimmed();
    if (!IsHexText(text)) {
        ctx.Err << bad << "\n";
        return ExitFailed;
    }
    // The length alone tells the kind: by the help text, 248 digits are light and 96 are sound.
    // Any other length, or an image its decoder refuses, falls through to the common message at
    // the end.
    if (text.size() == LightScenHexLength) {
        TLightScen scen;
        if (LightScenFromHex(text, scen)) {
            ShowLight(ctx, scen);
            return ExitOk;
        }
    } else if (text.size() == SoundScenHexLength) {
        TSoundScen scen;
        if (SoundScenFromHex(text, scen, true)) {
            ShowSound(ctx, scen);
            return ExitOk;
        }
    }
    ctx.Err << bad << "\n";
    return ExitFailed;
}

int Defaults(TContext &ctx, const TArgs &args)
{
    if (args.Positional.size() != 1) {
        ctx.Err << Usage;
        return ExitUsage;
    }
    TScenStore store;
    store.LoadDefaultLightScens();
    if (!args.Has(u"o"_s)) {
        for (int n = 1; n <= ScenCount; ++n)
            ctx.Out << store.GetLightStr(n) << "\n";
        return ExitOk;
    }
    const QString dirPath = args.Value(u"o"_s);
    // mkpath creates missing parent folders too, and succeeds when the folder is already there.
    if (!QDir().mkpath(dirPath)) {
        ctx.Err << "tlctl scen defaults: " << Tr(u"cannot create the folder %1"_s).arg(dirPath) << "\n";
        return ExitFailed;
    }
    const QDir dir(dirPath);
    for (int n = 1; n <= ScenCount; ++n) {
        // The number is padded to two digits, so scenario 3 becomes light03.txt and the names sort
        // in scenario order.
        const QString path = dir.filePath(u"light"_s + QString::number(n).rightJustified(2, u'0') + u".txt"_s);
        QString error;
        // The first failure ends the command; files written before it stay in the folder.
        if (!SaveScenFile(store, TScenKind::Light, n, path, error)) {
            ctx.Err << "tlctl scen defaults: " << path << ": " << Tr(error) << "\n";
            return ExitFailed;
        }
        ctx.Out << path << "\n";
    }
    return ExitOk;
}

int RunScen(TContext &ctx, const QStringList &argv)
{
    // Read and write leave before TArgs is built, because the option list below knows only
    // --repeats and -o and would report their --light and --sound as unknown.
    if (argv.value(0) == u"read"_s)
        return RunScenRead(ctx, argv.mid(1));
    if (argv.value(0) == u"write"_s)
        return RunScenWrite(ctx, argv.mid(1));
    TArgs args(argv, {u"repeats"_s, u"o"_s}, {});
    const QString sub = args.Positional.value(0);
    // --repeats makes sense only for make. Together with the test below, which refuses -o for
    // show, this stops a misplaced option from being silently ignored.
    const bool optionsFit = sub == u"make"_s || !args.Has(u"repeats"_s);
    if (!args.Unknown.isEmpty() || !args.MissingValue.isEmpty() || !optionsFit ||
        (sub == u"show"_s && args.Has(u"o"_s))) {
        // A known option in the wrong place may give no text here; the usage alone is then
        // printed.
        if (const QString why = OptionProblem(args); !why.isEmpty())
            ctx.Err << "tlctl scen: " << why << "\n";
        ctx.Err << Usage;
        return ExitUsage;
    }
    if (sub == u"make"_s)
        return Make(ctx, args);
    if (sub == u"show"_s)
        return Show(ctx, args);
    if (sub == u"defaults"_s)
        return Defaults(ctx, args);
    ctx.Err << Usage;
    return ExitUsage;
}

const TRegistrar registrar(
    {u"scen"_s,
     u"scen make \"STEPS\" [--repeats N] [-o FILE]   a light scenario image from \"%0,100,100:270; %0,0,0:270\"\n"
     "  scen show FILE_OR_HEX   a light (248 digits) or sound (96 digits) scenario image, step by step\n"
     "  scen defaults [-o DIR]   the 20 built-in light scenarios, one line (or one file) each\n"
     "  --port P scen read (--light N | --sound N) [-o FILE]   a scenario from the reader\n"
     "  --port P scen write (--light N | --sound N) FILE [--dry-run [--json]]   a scenario file into the reader"_s,
     RunScen});

} // namespace
} // namespace tl::cli
