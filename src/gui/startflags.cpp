/*
 * Reads the start switches: the program name is dropped, each "--demo" is taken out, and what then
 * comes first is compared with the mode switches, so "--demo /d" still finds "/d".
 */
#include "startflags.h"

using namespace Qt::StringLiterals;

namespace tl {

TStartFlags ParseStartFlags(const QStringList &arguments)
{
    TStartFlags flags;
    QStringList parameters = arguments.mid(1);
    flags.DemoMode = parameters.removeAll(u"--demo"_s) > 0;
    if (parameters.isEmpty())
        return flags;
    const QString first = parameters.first();
    if (first == u"/x"_s || first == u"/X"_s) {
        flags.ServiceMode = true;
    } else if (first == u"/d"_s || first == u"/D"_s) {
        flags.ServiceMode = true;
        flags.DebugMode = true;
    }
    return flags;
}

} // namespace tl
