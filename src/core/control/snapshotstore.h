#pragma once

#include "indication/scenstore.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>

namespace tl {

struct TAnswer;
class TOptionTable;

// What was read from one reader, part by part, exactly as the reader sent it: the option
// block and every light and sound scenario, as hex text. A write can be undone only from
// what the reader held, so nothing here comes from the window's controls or a file.
struct TReaderImage
{
    QString Options; // 2 * the option block's size hex digits; empty until read
    std::array<QString, ScenCount> Light, Sound;

    // Takes what a read answer carries; true when it carried a part of the image.
    bool Take(const TAnswer &answer);
    // Every part was read.
    bool Whole() const;
    void Clear() { *this = TReaderImage{}; }
    // Puts the image into an option table and a scenario store; false when a part does
    // not fit (the table and store may then hold part of it).
    bool ApplyTo(TOptionTable &options, TScenStore &store) const;
    // The image of what a table and a store hold.
    static TReaderImage Of(const TOptionTable &options, const TScenStore &store);

    friend bool operator==(const TReaderImage &, const TReaderImage &) = default;
};

// One part of an image that differs from another: an option (by its position in the
// table) or a scenario.
struct TImageChange
{
    enum TPart { Option, Light, Sound };
    TPart Part = Option;
    int N = 0;                         // the option's position, or the scenario's number
    QString Name;                      // the option's key, or "light 3" / "sound 1"
    QString Caption;                   // the option's caption; empty for a scenario
    QString Old, New;                  // hex text as the reader holds it
    qint32 OldValue = 0, NewValue = 0; // an option's values as numbers
};
// What writing `to` over `from` would change, options first, then sound and light
// scenarios by number. Parts missing on either side are not compared.
QList<TImageChange> ImageChanges(const TReaderImage &from, const TReaderImage &to);
class TReaderModel;
// What the reader would hold after a write of the model's plan (the options when
// `withOptions`, the marked scenarios) over what was read from it.
TReaderImage PlannedImage(const TReaderImage &read, const TReaderModel &model, bool withOptions);

// One line for people: "Громкость (Volume): 5 -> 7", "light 3".
QString ImageChangeText(const TImageChange &change);

// One snapshot: a reader's image with who it was and what was about to be written.
struct TReaderSnapshot
{
    QString DeviceId; // the key its writes are journalled under
    QDateTime Taken;  // UTC
    QString Program;  // the program and its version that took it
    QString Model, Firmware, Hardware;
    QString Source;      // what the write came from
    QStringList Planned; // what was about to be written ("options", "light 3", "firmware reset")
    TReaderImage Image;
    QString Path; // the file it was saved to or read from
};

// The snapshot file: UTF-8 XML, root "Snapshot" (attribute Format="1"), holding
//   <Taken>2026-12-18T05:12:03.120Z</Taken> <Program>tlctl 0.1</Program>
//   <Reader DeviceId="..." Model="TL-5410" Firmware="..." Hardware="..."/>
//   <Write Source="..."><Block>options</Block>...</Write>
//   <Option ID="Volume">05</Option>... (every option of the block, as in a settings file)
//   <Light N="1">248 hex digits</Light>... <Sound N="1">96 hex digits</Sound>...
QByteArray SnapshotXml(const TReaderSnapshot &snapshot);
// Reads a snapshot file's content; false with the reason in `error` when it is not a
// whole snapshot (every option and every scenario, well formed).
bool ReadSnapshotXml(const QByteArray &document, TReaderSnapshot &snapshot, QString *error = nullptr);
bool LoadSnapshot(const QString &path, TReaderSnapshot &snapshot, QString *error = nullptr);
// Whether a file looks like a snapshot (its root element), without reading it whole.
bool IsSnapshotFile(const QString &path);

// The snapshots of every reader, in the configurator's data folder beside the write
// journal: one folder per reader (its key, percent-encoded), one file per snapshot named
// after its time. At most MaxPerDevice are kept per reader; the oldest go first.
class TSnapshotStore
{
public:
    static constexpr int MaxPerDevice = 50;
    // The data folder + "snapshots".
    static QString DefaultFolder();
    explicit TSnapshotStore(QString folder = DefaultFolder());

    QString Folder() const { return Dir; }
    void SetFolder(const QString &folder) { Dir = folder; }

    // Saves a snapshot (setting its Path) and drops the reader's oldest beyond
    // MaxPerDevice. False with the reason in `error` when it cannot be saved.
    bool Save(TReaderSnapshot &snapshot, QString *error = nullptr) const;
    // The reader's snapshots that can be read, newest first.
    QList<TReaderSnapshot> List(const QString &deviceId) const;
    // Every reader that has snapshots (their keys).
    QStringList Devices() const;
    QString FolderFor(const QString &deviceId) const;

private:
    QString Dir;
};

// What a firmware reset is listed as among what was about to be written.
inline constexpr QLatin1StringView FirmwareResetBlockName{"firmware reset"};

// The program and version snapshots are marked with ("tlctl 0.1").
QString ProgramVersionText();

} // namespace tl
