#pragma once

#include <QString>

#include <exception>

namespace tl {

// What the program log accepts. The file writer implements it; tests install a
// recording one. Every call may fail; the facade swallows the failure.
class TLogWriter
{
public:
    virtual ~TLogWriter() = default;
    // One record of the given level.
    virtual bool Write(int level, const QString &text) = 0;
    // One record followed by dump rows of the block. Column bits: 1 offset, 2 hex, 4 characters.
    virtual bool WriteDump(int level, const QString &text, int columns, const void *block, int n) = 0;
    // Whether a record of this level would be written; lets callers skip formatting.
    virtual bool Wants(int level) const
    {
        Q_UNUSED(level);
        return true;
    }
};

// Installs (or, with nullptr, removes) the program log. Called before other threads
// start and after they end; the log is not owned by the facade.
void SetProgramLog(TLogWriter *writer);
TLogWriter *ProgramLog();

// Both do nothing without a program log and never throw.
void Log(int level, const QString &text);
void LogDump(int level, const QString &text, const void *bytes, int count);

// A caught error at level 2: `prefix` (which names where it was caught, "SetOptionsStr: ")
// followed by the error's text.
void LogError(const QString &prefix, const std::exception &e);

// True when a program log is installed and would keep a record of this level.
// Hot paths (one record per byte on the wire) test it before building their text.
bool LogWants(int level);

} // namespace tl
