// tlctl history and restore: the snapshots kept before every write, and writing one back.
#include "cli.h"
#include "history.h"
#include "online.h"
#include "optionprint.h"

#include "control/snapshotstore.h"
#include "util/savefile.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tl::cli {

namespace {

// Collects the snapshots of the named device, or of all devices in the store, into one list and
// prints it as JSON or as text.
int RunHistory(TContext &ctx, const QStringList &argv)
{
    TArgs args(argv, {}, {u"json"_s});
    if (BadArgs(ctx, args, "tlctl history [DEVICEID] [--json]", 0, 1))
        return ExitUsage;
    const TSnapshotStore store;
    const QStringList ids = args.Positional.isEmpty() ? store.Devices() : args.Positional;
    QList<TReaderSnapshot> all;
    for (const QString &id : ids)
        all << store.List(id);
    // Sorting the joined list mixes the devices by time. Being stable, it keeps snapshots with
    // equal times in the order the store listed them.
    std::stable_sort(all.begin(), all.end(),
                     [](const TReaderSnapshot &a, const TReaderSnapshot &b) { return a.Taken > b.Taken; });
    // Handled before the check for an empty list, so a script asking for JSON gets an empty array
    // rather than a message.
    if (args.Has(u"json"_s)) {
        QJsonArray list;
        for (const TReaderSnapshot &s : std::as_const(all))
            list.append(SnapshotJson(s));
        PrintJson(ctx.Out, list);
        return ExitOk;
    }
    if (all.isEmpty()) {
        ctx.Err << "tlctl history: "
                << (args.Positional.isEmpty() ? Tr(u"no snapshots in %1"_s).arg(store.Folder())
                                              : Tr(u"no snapshots of %1 in %2"_s).arg(ids.first(), store.Folder()))
                << "\n";
        // Having no snapshots is not a failure: the note goes to Err and the exit code stays
        // ExitOk.
        return ExitOk;
    }
    for (const TReaderSnapshot &s : std::as_const(all)) {
        ctx.Out << s.Taken.toLocalTime().toString(u"yyyy-MM-dd HH:mm:ss"_s) << "  " << s.DeviceId << "  " << s.Model
                << " " << s.Firmware << "  before: " << BlockListText(s.Planned) << " (from " << s.Source << ")\n"
                << "    " << s.Path << "\n";
    }
    return ExitOk;
}

// Everything that can be checked without the reader comes first: arguments, path and the snapshot
// file. Then it connects, compares identities, and either prints the differences or writes,
// follows the restart and compares again. Each step returns at once on failure, so a bad file is
// refused before the port is used.
int RunRestore(TContext &ctx, const QStringList &argv)
{
    TArgs args(argv, {}, {u"force"_s, u"dry-run"_s, u"json"_s});
    if (BadArgs(ctx, args, "tlctl --port P restore SNAPSHOT [--force] [--dry-run [--json]]", 1, 1))
        return ExitUsage;
    if (args.Has(u"json"_s) && !args.Has(u"dry-run"_s)) {
        ctx.Err << "tlctl restore: " << Tr(u"--json goes with --dry-run"_s) << "\n";
        return ExitUsage;
    }
    const QString path = args.Positional.first();
    if (const QString why = NotAFileReason(path); !why.isEmpty()) {
        ctx.Err << "tlctl restore: " << FileErrorText(path, Tr(why)) << "\n";
        return ExitUsage;
    }
    TReaderSnapshot snapshot;
    QString error;
    if (!LoadSnapshot(path, snapshot, &error)) {
        ctx.Err << "tlctl restore: " << Tr(u"not a whole snapshot: %1"_s).arg(error) << "\n";
        return ExitFailed;
    }
    TOnlineSession session(ctx);
    if (const int rc = session.Connect(true); rc != ExitOk)
        return rc;
    TReaderController &c = session.Controller();
    // A snapshot of one reader written into another would give it the first one's
    // settings: only when told so.
    const QString key = c.JournalKey();
    // Both the device key and the model must match. The check stands before the dry run, so
    // previewing another reader's snapshot needs --force as well.
    if ((key != snapshot.DeviceId || c.DevName() != snapshot.Model) && !args.Has(u"force"_s)) {
        ctx.Err << "tlctl restore: "
                << Tr(u"the snapshot is of %1 (%2), the reader on the port is %3 (%4); nothing was written "
                      "(--force writes it anyway)"_s)
                       .arg(snapshot.DeviceId, snapshot.Model, key, c.DevName())
                << "\n";
        return ExitFailed;
    }
    const TReaderImage read = c.ReadImage();
    // Compares the image just read with the one in the snapshot and leaves before RestoreSnapshot,
    // so a dry run writes nothing.
    if (args.Has(u"dry-run"_s)) {
        PrintChanges(ctx, ImageChanges(read, snapshot.Image), args.Has(u"json"_s));
        return ExitOk;
    }
    // A false result means that the snapshot does not fit, and the command ends without following
    // a write. On success WriteFollowAndSay sees the write through, and its exit code is passed on
    // if it is not ExitOk.
    if (!c.RestoreSnapshot(snapshot)) {
        ctx.Err << "tlctl restore: " << Tr(u"the snapshot does not fit this reader's memory: %1"_s).arg(path) << "\n";
        return ExitFailed;
    }
    if (const int rc = WriteFollowAndSay(ctx, session); rc != ExitOk)
        return rc;
    // What was read back after the restart is what the reader holds now.
    const QList<TImageChange> left = ImageChanges(c.ReadImage(), snapshot.Image);
    // An empty list of differences is not enough by itself: the image read back must also be
    // whole, or a partial reading could pass for a match. If only that fails, the heading is
    // printed with no lines under it.
    if (!c.ReadImage().Whole() || !left.isEmpty()) {
        ctx.Err << "tlctl restore: " << Tr(u"the reader read back differs from the snapshot:"_s) << "\n";
        for (const TImageChange &change : left)
            ctx.Err << "  " << ImageChangeText(change) << "\n";
        return ExitFailed;
    }
    ctx.Out << "restored " << snapshot.Path << "\n";
    return ExitOk;
}

const TRegistrar history({u"history"_s,
                          u"history [DEVICEID] [--json]   the snapshots kept before each write, newest first"_s,
                          RunHistory});
const TRegistrar restore(
    {u"restore"_s,
     u"--port P restore SNAPSHOT [--force] [--dry-run [--json]]   write a snapshot back, read back and compared"_s,
     RunRestore});

} // namespace
} // namespace tl::cli
