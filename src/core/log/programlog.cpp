#include "log/programlog.h"

using namespace Qt::StringLiterals;

namespace tl {

// Deferred open of an existing file only, and no finer level than 0 from the global
// settings: nothing is written until the user asks for this log by name.
TProgramLog::TProgramLog() : Writer(std::make_unique<TLogger>(u"Pultset.log"_s, LogDeferredOpen | LogExistingOnly, 0))
{
    SetProgramLog(Writer.get());
}

TProgramLog::~TProgramLog()
{
    SetProgramLog(nullptr);
}

} // namespace tl
