#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace tl {

// What one write into one reader set out to do and how far it got.
struct TWriteRecord
{
    QString DeviceId;
    QDateTime Started;   // when the first block was about to go out (UTC)
    QString Source;      // what was written: the files, or the window's own values
    QStringList Planned; // every block the write was to send ("options", "light 3", ...)
    QStringList Taken;   // the blocks the reader accepted, in order
    bool Finished = false;
};

// One record per reader, named after its device identifier: written before the first
// block of a write goes out, brought up to date as the reader takes each block, and marked
// finished when the write has ended well. A record left unfinished (the reader fell
// silent, was unplugged, the program was killed) tells the next connection to that
// reader that it holds only part of a write. Writes go through the save helper, so a
// record is always whole.
class TWriteJournal
{
public:
    // The configurator's data folder (AppDataLocation of tlconf, shared with tlctl) + "writes".
    static QString DefaultFolder();
    explicit TWriteJournal(QString folder = DefaultFolder());

    QString Folder() const { return Dir; }
    void SetFolder(const QString &folder) { Dir = folder; }

    // Starts the record of a write (replacing the reader's last one). False with the
    // reason in `error` when it cannot be saved.
    bool Begin(const QString &deviceId, const QString &source, const QStringList &planned, QString *error = nullptr);
    // The reader accepted `block` of the write under way.
    bool Took(const QString &deviceId, const QString &block, QString *error = nullptr);
    // What the reader holds of the write under way, when that is not whole blocks (an
    // upload taken piece by piece): replaces the blocks taken so far.
    bool SetTaken(const QString &deviceId, const QStringList &taken, QString *error = nullptr);
    // The write ended well.
    bool Finish(const QString &deviceId, QString *error = nullptr);

    // The reader's last record, when there is one that can be read.
    std::optional<TWriteRecord> Last(const QString &deviceId) const;
    // The reader's last write when it did not finish; nullopt when it did or there is none.
    std::optional<TWriteRecord> Unfinished(const QString &deviceId) const;

    QString PathFor(const QString &deviceId) const;

private:
    bool Save(const TWriteRecord &record, QString *error) const;

    QString Dir;
};

// Block names joined for people: runs of numbers of one kind shortened ("options,
// light 1..5, sound 1"); `shown` names the kinds in the string table's language, for the
// window's messages (tlctl's JSON keeps the names as journalled).
QString BlockListText(const QStringList &blocks, bool shown = false);

} // namespace tl
