// tlctl color: one colour text in all its forms.
#include "cli.h"

#include "indication/rgbhsv.h"
#include "util/hexutil.h"

using namespace Qt::StringLiterals;

namespace tl::cli {
namespace {

int RunColor(TContext &ctx, const QStringList &argv)
{
    // With no options declared, whatever parses as an option lands in Unknown and leads to the
    // usage line.
    TArgs args(argv, {}, {});
    if (!args.Unknown.isEmpty() || args.Positional.size() != 1) {
        ctx.Err << "usage: tlctl color TEXT   (#RRGGBB, %H,S,V or $BBGGRR)\n";
        return ExitUsage;
    }
    TColor color = 0;
    try {
        // The conversion reports unreadable text by throwing. Catching it here turns it into a
        // message and ExitFailed, whereas a wrong number of words gives ExitUsage, so a script can
        // tell the two apart.
        color = ColorTextToColor(args.Positional.first());
    } catch (const TConvertError &e) {
        ctx.Err << e.Text() << "\n";
        return ExitFailed;
    }
    ctx.Out << "RGB   " << ColorToRGBText(color) << "\n"
            << "HSV   %" << ColorToHSVText(color) << "\n"
            << "value $" << IntToHex(color, 6) << "\n";
    return ExitOk;
}

const TRegistrar registrar({u"color"_s,
                            u"color TEXT   a colour text (#RRGGBB, %H,S,V, $BBGGRR) as RGB, HSV and colour value"_s,
                            RunColor});

} // namespace
} // namespace tl::cli
