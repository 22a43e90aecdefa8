#pragma once

#include "log/logging.h"

#include <QDateTime>
#include <QFile>
#include <QRecursiveMutex>
#include <QString>

#include <functional>

namespace tl {

// Bits of a log's Mode.
enum TLogMode : int {
    LogDeferredOpen = 1,  // open at the first record that passes the level test
    LogWriteThrough = 2,  // flush each record to the disk
    LogExistingOnly = 4,  // never create the file (a rotation still does)
    LogCloseAfter = 8,    // close the file after every record or dump
    LogNoKeyCreation = 16 // do not create the per-log settings group
};

// Where a log's time comes from: local time now. Tests replace it to age a file
// without waiting.
using TLogClock = std::function<QDateTime()>;

// A log file with its settings, level filter and rotation. The settings live in
// QSettings (organisation "ZVB", application "Logging"): the global values at the top,
// the values of one log in the group named after its file, which override them.
// All file work runs under one reentrant lock, so the records and dump rows of
// different threads never interleave.
class TLogger : public TLogWriter
{
public:
    // `fileName`: only its name part is used; the file lives in LogDirectory().
    // `mode`: the Mode bits (the global Mode value is not used). `levelCap`: the
    // highest MaxLevel the global settings may give.
    TLogger(const QString &fileName, int mode, int levelCap, TLogClock clock = {});
    ~TLogger() override;

    TLogger(const TLogger &) = delete;
    TLogger &operator=(const TLogger &) = delete;

    bool Open();
    void Close();

    bool Write(int level, const QString &text) override;
    bool WriteDump(int level, const QString &text, int columns, const void *block, int n) override;
    bool Wants(int level) const override { return level <= SetMaxLevel; }

    void CheckRotation();
    void RotateFiles();

    // The settings as read, and the state, for the curious (and for tests).
    QString FileName() const { return Path; }
    int MaxLevel() const { return SetMaxLevel; }
    int Mode() const { return SetMode; }
    int LimRecs() const { return SetLimRecs; }
    int LimTime() const { return SetLimTime; }
    int MaxFiles() const { return SetMaxFiles; }
    bool Rotate() const { return SetRotate; }
    bool IsOpen() const;
    int LastError() const;
    QString LastErrorText() const;

private:
    bool WriteRecord(int level, const QString &text, const QDateTime &when, quint64 threadId);
    bool WriteRaw(const QByteArray &bytes);
    void AfterRecord();
    QDateTime Now() const;

    QString Path;
    QFile File;
    mutable QRecursiveMutex Lock;
    QDateTime OpenTime;
    int RecordCount = 0;

    // The settings as read; fixed for the logger's lifetime.
    int SetMaxLevel = 0;
    int SetMode = 5;
    int SetLimRecs = 100000;
    int SetLimTime = 4320;
    int SetMaxFiles = 1;
    bool SetRotate = true;
    bool Buffered() const { return (SetMode & LogWriteThrough) == 0; }
    bool DeferredOpen() const { return (SetMode & LogDeferredOpen) != 0; }
    bool ExistingOnly() const { return (SetMode & LogExistingOnly) != 0; }
    bool CloseAfterRecord() const { return (SetMode & LogCloseAfter) != 0; }

    bool Opened = false;
    int LastErr = 0;
    QString LastErrText;
    bool StartWritten = false;
    bool TruncateOnOpen = false;
    TLogClock Clock;
};

// The directory logs are written to: $TLCONF_LOG_DIR when set, else the directory of
// the program's executable (the current directory when there is no application object).
QString LogDirectory();

} // namespace tl
