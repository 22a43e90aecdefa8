// tlctl decode: runs an answer frame through the decoder, offline.
#include "cli.h"

#include "protocol/answerdecoder.h"
#include "protocol/requestcontext.h"
#include "settings/optiontable.h"
#include "util/hexutil.h"

using namespace Qt::StringLiterals;

namespace tl::cli {
namespace {

int RunDecode(TContext &ctx, const QStringList &argv)
{
    TArgs args(argv, {u"kind"_s, u"index"_s}, {});
    if (!args.Unknown.isEmpty() || !args.MissingValue.isEmpty() || args.Positional.size() != 1) {
        ctx.Err << "usage: tlctl decode HEX [--kind K] [--index N]\n";
        return ExitUsage;
    }
    bool kindOk = true;
    bool indexOk = true;
    // Without the options the decoder gets KindNone and index -1. A value option takes the next
    // word whatever it starts with, so "--index -1" works too.
    const qint64 kind = args.Number(u"kind"_s, KindNone, &kindOk);
    const qint64 index = args.Number(u"index"_s, -1, &indexOk);
    // The range is checked on the 64-bit value, because the cast to quint8 below would silently
    // turn 256 into 0. The index check guards its cast to qint32 in the same way.
    if (!kindOk || kind < 0 || kind > 255) {
        ctx.Err << "tlctl decode: " << Tr(u"--kind takes a number from 0 to 255"_s) << "\n";
        return ExitUsage;
    }
    if (!indexOk || index < INT32_MIN || index > INT32_MAX) {
        ctx.Err << "tlctl decode: --index " << Tr(u"takes a whole number"_s) << "\n";
        return ExitUsage;
    }
    QString hex = args.Positional.first();
    // Lets a quoted "02 10 03" through as three bytes. Without the quotes the words arrive as
    // three positionals and have already been refused above.
    hex.remove(u' ');
    if (hex.isEmpty() || hex.size() % 2 != 0 || !IsHexText(hex)) {
        ctx.Err << "tlctl decode: not a frame in hex text (two hex digits per byte): " << args.Positional.first()
                << "\n";
        return ExitFailed;
    }

    TRequestContext context;
    context.SetRequestContext(quint8(kind), qint32(index), FlowNone);
    const TAnswer answer = TAnswerDecoder(context, TOptionTable().OptionBlockSize()).ReadCMDBuffer(HexToBytes(hex));
    const bool accepted = answer.Accepted;
    ctx.Out << (accepted ? "accepted" : "not accepted") << "\n" << AnswerText(answer) << "\n";
    // The decoder's verdict is also the exit code, and the answer text is printed either way, so a
    // refused frame can still be examined.
    return accepted ? ExitOk : ExitFailed;
}

const TRegistrar registrar(
    {u"decode"_s, u"decode HEX [--kind K] [--index N]   run an answer frame (unstuffed hex) through the decoder"_s,
     RunDecode});

} // namespace
} // namespace tl::cli
