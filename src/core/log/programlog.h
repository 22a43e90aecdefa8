#pragma once

#include "log/logger.h"

#include <memory>

namespace tl {

// The program's own log, "Pultset.log" in LogDirectory(), installed in the facade for
// the object's lifetime. Each main() makes one right after its application object and
// before any window or thread, so it is removed only after they are gone.
class TProgramLog
{
public:
    TProgramLog();
    ~TProgramLog();

    TProgramLog(const TProgramLog &) = delete;
    TProgramLog &operator=(const TProgramLog &) = delete;

    TLogger &Logger() { return *Writer; }

private:
    std::unique_ptr<TLogger> Writer;
};

} // namespace tl
