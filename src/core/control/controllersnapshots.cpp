#include "control/readercontroller.h"

#include "lang/strings.h"

using namespace Qt::StringLiterals;

// The controller's snapshots: what was read from the reader is saved before anything is
// written into it, so that a write made by mistake can be undone.
namespace tl {

bool TReaderController::SnapshotBeforeWrite(TReaderJob &job, const QStringList &planned)
{
    LastSnapshotError.clear();
    LastSnapshotFile.clear();
    const QString key = JournalKey();
    if (key.isEmpty())
        return true; // no reader: nothing can go out either
    QString error;
    if (!Image.Whole()) {
        error = Str(TStr::SnapshotNothingRead);
    } else {
        TReaderSnapshot snapshot;
        snapshot.DeviceId = key;
        snapshot.Taken = QDateTime::currentDateTimeUtc();
        snapshot.Program = ProgramVersionText();
        snapshot.Model = ModelPart.Name;
        snapshot.Firmware = ModelPart.SwVer;
        snapshot.Hardware = ModelPart.HwVer;
        snapshot.Source = WriteSource.isEmpty() ? Str(TStr::WriteSourceWindow) : WriteSource;
        snapshot.Planned = planned;
        snapshot.Image = Image;
        if (SnapshotStore.Save(snapshot, &error)) {
            LastSnapshotFile = snapshot.Path;
            // The reader is about to hold something else: what it holds is known again
            // when it has been read.
            Image.Clear();
            return true;
        }
    }
    // Without a snapshot the write cannot be undone: it starts only when the user says
    // to go on without one.
    LastSnapshotError = error;
    switch (SnapshotPolicy) {
    case JournalOptional:
        Prompter.Information(Str(TStr::WritingWithoutSnapshot).arg(error));
        Image.Clear();
        return true;
    case JournalAsk:
        if (Prompter.Confirm(Str(TStr::SnapshotQuestion).arg(error))) {
            Image.Clear();
            return true;
        }
        job.BoxShown = true;
        break;
    case JournalRequired:
        break;
    }
    job.RefusedWhy = Str(TStr::SnapshotNotSaved).arg(error);
    return false;
}

bool TReaderController::RestoreSnapshot(const TReaderSnapshot &snapshot)
{
    const TReaderImage read = Image;
    TOptionTable options = ModelPart.Options;
    TScenStore scens = ModelPart.Scens;
    if (!snapshot.Image.ApplyTo(options, scens))
        return false;
    ModelPart.Options = options;
    ModelPart.Scens = scens;
    // The page shows the snapshot's options: the write takes them from there.
    UpdateOptionsToForm();
    ModelPart.ClearScenMarks();
    // The options go every time, with the apply that restarts the reader; of the
    // scenarios, those the reader holds otherwise (all of them when it was not read).
    for (int n = 1; n <= ScenCount; ++n) {
        const size_t i = size_t(n - 1);
        if (read.Light[i].isEmpty() || read.Light[i] != snapshot.Image.Light[i])
            ModelPart.MarkLight(n);
        if (read.Sound[i].isEmpty() || read.Sound[i] != snapshot.Image.Sound[i])
            ModelPart.MarkSound(n);
    }
    WriteSource = Str(TStr::WriteSourceSnapshot).arg(snapshot.Path);
    WriteSettingsAndScens();
    return true;
}

} // namespace tl
