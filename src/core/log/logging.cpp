/*
 * Hands each record to the writer held in one atomic pointer. Log, LogDump and LogWants each load
 * the pointer once, so the null test and the call use the same writer even if another thread swaps
 * it in between. What the writer throws stops here.
 */
#include "log/logging.h"

#include <atomic>

namespace tl {

namespace {
std::atomic<TLogWriter *> programLog{nullptr};
}

void SetProgramLog(TLogWriter *writer)
{
    programLog.store(writer, std::memory_order_release);
}

TLogWriter *ProgramLog()
{
    return programLog.load(std::memory_order_acquire);
}

void Log(int level, const QString &text)
{
    TLogWriter *writer = ProgramLog();
    if (!writer)
        return;
    try {
        writer->Write(level, text);
    } catch (...) {
        // Logging must never disturb its caller.
    }
}

void LogDump(int level, const QString &text, const void *bytes, int count)
{
    TLogWriter *writer = ProgramLog();
    if (!writer)
        return;
    try {
        // Column bits 2 + 4: hex and characters, no offsets. A negative count becomes an empty
        // block.
        writer->WriteDump(level, text, 6, bytes, count < 0 ? 0 : count);
    } catch (...) {
    }
}

void LogError(const QString &prefix, const std::exception &e)
{
    Log(2, prefix + QString::fromUtf8(e.what()));
}

bool LogWants(int level)
{
    TLogWriter *writer = ProgramLog();
    if (!writer)
        return false;
    try {
        return writer->Wants(level);
    } catch (...) {
        return false;
    }
}

} // namespace tl
