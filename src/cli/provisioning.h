#pragma once

#include "cli.h"
#include "manifest.h"
#include "online.h"

#include "control/snapshotstore.h"

#include <QJsonObject>

#include <functional>
#include <optional>

namespace tl::cli {

// What became of one reader in a provision or station run.
struct TReaderReport
{
    QString Port;
    QString PortAfter; // where the reader came back after its restart, when that moved
    QString Type, DeviceId, FirmwareVersion;
    bool NoDeviceId = false; // identified, but its device identifier is empty or blank
    bool Ok = false;
    bool AlreadyDone = false;             // identified and left alone: it had been written already
    TOutcomeCode Code = TOutcomeCode::Ok; // how it failed
    QString Error;
    QStringList NotTaken;
    QStringList Written;    // the blocks the reader accepted ("options", "light 3", ...)
    bool DryRun = false;    // read only: Changes says what the write would change
    QString Profile;        // the manifest's profile used ("readers.csv row 3", "command line")
    bool NotListed = false; // left alone: not in the manifest, and only listed readers are written
    QList<TImageChange> Changes;
    double Seconds = 0;
    QString Log; // what the session printed on stderr, for -v
};

// One reader, start to end, on the calling thread: its own controller and worker, its own
// event loop while it waits. The reader is read whole first; nothing is written unless that
// read succeeded. `shouldWrite`, when given, is asked with the device identifier after the
// read, and whether the reader's journal holds a write of it that did not finish: false
// leaves the reader as it is, reported as already done.
using TShouldWrite = std::function<bool(const QString &deviceId, bool lastWriteUnfinished)>;
// Where a reader's run has got to; told, when asked for, from the run's own thread.
enum class TReaderStage { Connecting, Reading, Writing, Restarting, Checking };
constexpr int ReaderStageCount = 5;
using TStageReport = std::function<void(TReaderStage stage)>;
// With a manifest, the reader gets the profile it names for the reader's device id.
TReaderReport ProvisionOne(const TGlobalOptions &global, const QString &port, const TWriteFiles &plan,
                           const TShouldWrite &shouldWrite = {}, const TManifest *manifest = nullptr,
                           const TStageReport &stageReport = {});

// The value of --light or --sound: N=FILE with N from 1 to 20; false for anything else.
bool ParseScenArg(const QString &value, int &n, QString &path);
// --settings FILE, --light N=FILE and --sound N=FILE into `plan`; false after a usage
// message naming `command`.
bool WriteFilesFromArgs(TContext &ctx, const TArgs &args, const QString &command, TWriteFiles &plan);

// --manifest FILE (and --only-listed) read and checked over the command line's plan;
// false after the reason was printed (a bad row: nothing may be touched).
bool ManifestFromArgs(TContext &ctx, const TArgs &args, const QString &command, const TWriteFiles &plan,
                      std::optional<TManifest> &manifest);

// A reader's report as provision --json and station --json give it.
QJsonObject ReportJson(const TReaderReport &report);
// The device identifier as a report line and the inventory show it.
QString DeviceIdText(const TReaderReport &report);
// A reader's report as one tab-separated line, without its line end.
QString ReportLine(const TReaderReport &report);
// The report's session log under -v, each line after the port.
void PrintReportLog(TContext &ctx, const TReaderReport &report);

} // namespace tl::cli
