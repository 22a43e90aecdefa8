// tlctl frame: the stuffed request frame that the raw command panel would queue.
#include "cli.h"

#include "protocol/requestframe.h"

using namespace Qt::StringLiterals;

namespace tl::cli {
namespace {

int RunFrame(TContext &ctx, const QStringList &argv)
{
    TArgs args(argv, {u"addr"_s}, {});
    if (!args.Unknown.isEmpty() || !args.MissingValue.isEmpty() || args.Positional.isEmpty() ||
        args.Positional.size() > 2) {
        ctx.Err << "usage: tlctl frame [--addr HH] CMD [DATA]\n";
        return ExitUsage;
    }
    // The address defaults to 02. When DATA is left out, value(1) gives an empty string instead of
    // reading past the end of the list, so a command without data takes the same path.
    const TRequestFrame frame =
        ComposeRequestFrame(args.Value(u"addr"_s, u"02"_s), args.Positional.value(0), args.Positional.value(1));
    // The composer judges the texts; its reason goes to Err, leaving Out for the frame alone.
    if (!frame.Valid) {
        ctx.Err << frame.Error << "\n";
        return ExitFailed;
    }
    ctx.Out << frame.Stuffed << "\n";
    return ExitOk;
}

const TRegistrar registrar({u"frame"_s,
                            u"frame [--addr HH] CMD [DATA]   the stuffed request frame for those hex texts"_s,
                            RunFrame});

} // namespace
} // namespace tl::cli
