// tlctl sound: sound levels from a sine or a WAV file, offline.
#include "cli.h"
#include "online.h"

#include "lang/strings.h"
#include "sound/samples.h"
#include "sound/wavfile.h"
#include "util/savefile.h"

#include <QFileInfo>

#include <limits>

using namespace Qt::StringLiterals;

namespace tl::cli {
namespace {

// Makes 16-bit sound levels from a sine or a WAV file and prints them, saves them or sends them to
// a reader. SineLevels and WavLevels share one contract: they fill the list and return ExitOk, or
// say what is wrong and return the exit code. Sine and Wav pass the list to Output, while Upload
// turns it into bytes for UploadBytes. RunSound parses the options once for all three and refuses
// combinations that do not fit. Descriptions and complaints go to stderr, so standard output
// carries levels alone.
const char Usage[] = "usage: tlctl sound sine [--count N] [--amplitude A] [--zero Z] [--period P] [-o FILE]\n"
                     "       tlctl sound wav FILE [--count N] [--amplitude A] [--zero Z] [-o FILE]\n"
                     "       tlctl --port P sound upload (--wav FILE | --sine) [--count N] [--amplitude A] [--zero Z]\n"
                     "             [--period P] [--addr S] [--json]\n";

// An option as a 32-bit number, or the default when it is absent.
bool IntOption(TContext &ctx, const TArgs &args, const QString &name, int fallback, int &value)
{
    bool ok = true;
    const qint64 v = args.Number(name, fallback, &ok);
    // The number arrives as 64 bits and is checked before the cast: 2147483648 is refused rather
    // than wrapped to a negative. `value` is written only on success.
    if (!ok || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
        ctx.Err << "tlctl sound: --" << name << " " << Tr(u"takes a whole number"_s) << "\n";
        return false;
    }
    value = int(v);
    return true;
}

// Reads --count, or takes `fallback` when it is absent: 0 for a sine, the number of frames held
// for a WAV file. A negative count is an error, but one that is too large is cut and the command
// goes on.
bool CountOption(TContext &ctx, const TArgs &args, qint64 fallback, int &count)
{
    bool ok = true;
    const qint64 n = args.Number(u"count"_s, fallback, &ok);
    if (!ok) {
        ctx.Err << "tlctl sound: --count " << Tr(u"takes a whole number"_s) << "\n";
        return false;
    }
    if (n < 0) {
        ctx.Err << "tlctl sound: --count " << Tr(u"takes a whole number from 0, not %1"_s).arg(n) << "\n";
        return false;
    }
    // The cut applies to the fallback as well, so a long WAV file without --count is shortened
    // too, and the notice below says so.
    count = ClampSampleCount(n);
    if (n > MaxSampleCount)
        ctx.Err << "tlctl sound: " << Tr(u"the count is cut to %1"_s).arg(MaxSampleCount) << "\n";
    return true;
}

int Output(TContext &ctx, const TArgs &args, const QList<quint16> &levels)
{
    if (args.Has(u"o"_s)) {
        QString error;
        if (!WriteSamplesToText(args.Value(u"o"_s), levels, levels.size(), &error)) {
            ctx.Err << "tlctl sound: " << args.Value(u"o"_s) << ": " << Tr(error) << "\n";
            return ExitFailed;
        }
        return ExitOk;
    }
    // One decimal level a line, in playing order.
    for (quint16 l : levels)
        ctx.Out << l << "\n";
    return ExitOk;
}

// The sine's levels; ExitOk or the code to end with.
int SineLevels(TContext &ctx, const TArgs &args, QList<quint16> &levels)
{
    int count = 0;
    int a = 0;
    int z = 0;
    int p = 0;
    // The only positional is the subcommand word: sine, or upload when Upload calls this.
    if (args.Positional.size() != 1) {
        ctx.Err << Usage;
        return ExitUsage;
    }
    // A bad value has said what is wrong with it, in one line.
    if (!CountOption(ctx, args, 0, count) || !IntOption(ctx, args, u"amplitude"_s, DefaultAmplitude, a) ||
        !IntOption(ctx, args, u"zero"_s, DefaultZeroLevel, z) ||
        !IntOption(ctx, args, u"period"_s, DefaultSinPeriod, p))
        return ExitUsage;
    QString error;
    // Numbers that are well formed but cannot make a sine are caught here, which is a failed run
    // and not a usage error.
    if (!MakeSinSamples(count, a, z, p, levels, error)) {
        ctx.Err << error << "\n";
        return ExitFailed;
    }
    return ExitOk;
}

// A WAV file's levels (its header described on stderr); ExitOk or the code to end with.
// `frames`, when given, is set to the frames the file holds.
int WavLevels(TContext &ctx, const TArgs &args, const QString &path, QList<quint16> &levels, qint64 *frames = nullptr)
{
    TWaveHeader header;
    qint64 length = 0;
    // The header comes first: its block size is needed both to work out how many frames the file
    // holds and to read them.
    if (!ReadWavHeader(path, header, length)) {
        ctx.Err << Str(TStr::SoundCannotOpen) << ": " << path << "\n";
        return ExitFailed;
    }
    // The header text has Windows line ends; they are turned into plain ones for the terminal.
    ctx.Err << GetWavInfoStr(header).replace(u"\r\n"_s, u"\n"_s);
    const std::optional<qint64> held = WavSampleCount(header, length);
    if (!held) {
        ctx.Err << Str(TStr::SoundZeroBlockSize) << "\n";
        return ExitFailed;
    }
    // Set from the file itself, before --count is looked at, so the caller can tell an empty file
    // from a request for no samples.
    if (frames)
        *frames = *held;
    int count = 0;
    int a = 0;
    int z = 0;
    // Without --count the whole file is asked for, up to the sample limit.
    if (!CountOption(ctx, args, *held, count) || !IntOption(ctx, args, u"amplitude"_s, DefaultAmplitude, a) ||
        !IntOption(ctx, args, u"zero"_s, DefaultZeroLevel, z))
        return ExitUsage;
    QList<qint16> values;
    if (!ReadWavSamples(path, header.BlockSize, count, values)) {
        ctx.Err << Str(TStr::SoundCannotOpen) << ": " << path << "\n";
        return ExitFailed;
    }
    const TScaledLevels scaled = ScaleWavSamples(values, a, z);
    // The source's lowest and highest values are printed before the result is checked, so they are
    // there to explain a scaling that failed.
    ctx.Err << Str(TStr::SoundSourceAmplitude).arg(scaled.Min).arg(scaled.Max) << "\n";
    if (!scaled.Ok) {
        ctx.Err << scaled.Error << "\n";
        return ExitFailed;
    }
    levels = scaled.Levels;
    return ExitOk;
}

int Sine(TContext &ctx, const TArgs &args)
{
    QList<quint16> levels;
    const int rc = SineLevels(ctx, args, levels);
    // Nothing is printed or written unless the levels were made; otherwise the code passes through
    // unchanged.
    return rc == ExitOk ? Output(ctx, args, levels) : rc;
}

int Wav(TContext &ctx, const TArgs &args)
{
    if (args.Positional.size() != 2) {
        ctx.Err << Usage;
        return ExitUsage;
    }
    QList<quint16> levels;
    // Kept apart from the size of `levels`: with --count 0 the list may be empty although the file
    // has frames, and that is not reported as an empty file.
    qint64 frames = 0;
    const QString path = args.Positional.at(1);
    const int rc = WavLevels(ctx, args, path, levels, &frames);
    if (rc != ExitOk)
        return rc;
    // A file without frames gives no levels: that is no result to end well with.
    if (frames == 0 && levels.isEmpty()) {
        ctx.Err << "tlctl sound: " << FileErrorText(path, Tr(u"the file holds no samples"_s)) << "\n";
        return ExitFailed;
    }
    return Output(ctx, args, levels);
}

// The levels written into reader memory from --addr on (4096 unless given).
int Upload(TContext &ctx, const TArgs &args)
{
    const bool wav = args.Has(u"wav"_s);
    // Equal flags mean that both sources or neither were given, and exactly one is needed. -o is
    // refused because the levels go to the reader, and --period because only a sine has one.
    if (wav == args.Has(u"sine"_s) || args.Positional.size() != 1 || args.Has(u"o"_s) ||
        (wav && args.Has(u"period"_s))) {
        ctx.Err << Usage;
        return ExitUsage;
    }
    bool ok = true;
    const qint64 address = args.Number(u"addr"_s, InitialSampleAddress, &ok);
    // The address is checked before the levels are made, so a bad one is reported without reading
    // the WAV file.
    if (!ok || address < 0) {
        ctx.Err << "tlctl sound: " << Tr(u"--addr takes a reader address"_s) << "\n";
        return ExitUsage;
    }
    QList<quint16> levels;
    // Both sources end in the same list and the same codes, so everything after this line is
    // common to them.
    const int rc = wav ? WavLevels(ctx, args, args.Value(u"wav"_s), levels) : SineLevels(ctx, args, levels);
    if (rc != ExitOk)
        return rc;
    // An upload of nothing would report a success that wrote nothing.
    if (levels.isEmpty()) {
        ctx.Err << "tlctl sound: "
                << Tr(wav ? u"no samples to upload (the WAV file gives none); nothing was sent"_s
                          : u"no samples to upload (--count is 0); nothing was sent"_s)
                << "\n";
        return ExitFailed;
    }
    // What the journal names as the write's data: the file in full, or the sine's figures.
    const QString source = wav ? QFileInfo(args.Value(u"wav"_s)).absoluteFilePath()
                               : u"sine: %1 samples, period %2, amplitude %3, zero %4"_s.arg(levels.size())
                                     .arg(args.Value(u"period"_s, QString::number(DefaultSinPeriod)),
                                          args.Value(u"amplitude"_s, QString::number(DefaultAmplitude)),
                                          args.Value(u"zero"_s, QString::number(DefaultZeroLevel)));
    // For a sine, `source` names the number of levels really made, after any cut, but period,
    // amplitude and zero as typed or by default. The code UploadBytes returns becomes the
    // command's own.
    return UploadBytes(ctx, LevelsToBytes(levels), address, source, args.Has(u"json"_s));
}

int RunSound(TContext &ctx, const QStringList &argv)
{
    // One option list serves all three subcommands, so TArgs accepts options that only some of
    // them use; the checks below and in Upload sort those out.
    TArgs args(argv, {u"count"_s, u"amplitude"_s, u"zero"_s, u"period"_s, u"o"_s, u"wav"_s, u"addr"_s},
               {u"sine"_s, u"json"_s});
    const QString sub = args.Positional.value(0);
    // --json tells what an upload took: the offline levels have nothing of the kind.
    if (!args.Unknown.isEmpty() || !args.MissingValue.isEmpty() || (sub == u"wav"_s && args.Has(u"period"_s)) ||
        (sub != u"upload"_s && args.Has(u"json"_s))) {
        // One reason at most is given: a malformed option first, then a misplaced --json. A
        // --period given to wav that is otherwise well formed gets the usage alone.
        if (const QString why = OptionProblem(args); !why.isEmpty())
            ctx.Err << "tlctl sound: " << why << "\n";
        else if (args.Has(u"json"_s))
            ctx.Err << "tlctl sound: " << Tr(u"--json is for sound upload"_s) << "\n";
        ctx.Err << Usage;
        return ExitUsage;
    }
    if (sub == u"sine"_s)
        return Sine(ctx, args);
    if (sub == u"wav"_s)
        return Wav(ctx, args);
    if (sub == u"upload"_s)
        return Upload(ctx, args);
    ctx.Err << Usage;
    return ExitUsage;
}

const TRegistrar registrar(
    {u"sound"_s,
     u"sound sine [--count N] [--amplitude A] [--zero Z] [--period P] [-o FILE]   sine levels, one a line\n"
     "  sound wav FILE [--count N] [--amplitude A] [--zero Z] [-o FILE]   a WAV file's levels (header on stderr)\n"
     "  --port P sound upload (--wav FILE | --sine) [level options] [--addr S] [--json]   the levels into reader "
     "memory"_s,
     RunSound});

} // namespace
} // namespace tl::cli
