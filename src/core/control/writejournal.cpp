/*
 * Records on disk how far a write to a reader has come, one JSON file per reader. Begin starts a
 * record; Took and SetTaken note the blocks taken, and Finish closes it. These three load the
 * record with Last, change it and save it whole, so nothing is held in memory between calls and a
 * write broken off by a crash is still found by Unfinished. BlockListText shortens lists of block
 * names for messages.
 */
#include "control/writejournal.h"

#include "lang/strings.h"
#include "log/logging.h"
#include "util/datafolder.h"
#include "util/savefile.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace tl {

namespace {

// 1 << 20 is 1048576 bytes, the most Last lets LoadFile read for a record.
constexpr qint64 RecordLimit = 1 << 20;

QJsonArray ToArray(const QStringList &list)
{
    return QJsonArray::fromStringList(list);
}

// A missing key or a value that is no array gives an empty list, not an error.
QStringList FromArray(const QJsonValue &value)
{
    QStringList list;
    for (const QJsonValue &v : value.toArray())
        list << v.toString();
    return list;
}

} // namespace

QString TWriteJournal::DefaultFolder()
{
    // The window and tlctl are two programs with one journal: the folder is tlconf's
    // application data folder whichever of them asks.
    return DataFolder() + u"/writes"_s;
}

TWriteJournal::TWriteJournal(QString folder) : Dir(std::move(folder))
{
}

// Trimmed as in Begin, so " 12:34 " and "12:34" both lead to "12%3A34.json".
QString TWriteJournal::PathFor(const QString &deviceId) const
{
    // Any identifier text becomes a plain file name in the folder.
    return Dir + u'/' + QString::fromLatin1(QUrl::toPercentEncoding(deviceId.trimmed())) + u".json"_s;
}

bool TWriteJournal::Save(const TWriteRecord &record, QString *error) const
{
    QString why;
    bool ok = QDir().mkpath(Dir);
    if (!ok) {
        why = Str(TStr::FolderNotCreated).arg(QDir::toNativeSeparators(Dir));
    } else {
        // Qt::ISODate writes whole seconds, so a record read back has lost the milliseconds of
        // Started.
        const QJsonObject o{{u"deviceId"_s, record.DeviceId},    {u"started"_s, record.Started.toString(Qt::ISODate)},
                            {u"source"_s, record.Source},        {u"planned"_s, ToArray(record.Planned)},
                            {u"taken"_s, ToArray(record.Taken)}, {u"finished"_s, record.Finished}};
        ok = SaveFile(PathFor(record.DeviceId), QJsonDocument(o).toJson(QJsonDocument::Indented), why);
    }
    if (!ok) {
        Log(2, u"TWriteJournal: "_s + FileErrorText(PathFor(record.DeviceId), why));
        if (error)
            *error = FileErrorText(PathFor(record.DeviceId), why);
    }
    return ok;
}

// The path depends on the reader alone, so this replaces its previous record, even an unfinished
// one. A caller that wants to report that one has to ask Unfinished first.
bool TWriteJournal::Begin(const QString &deviceId, const QString &source, const QStringList &planned, QString *error)
{
    TWriteRecord record;
    record.DeviceId = deviceId.trimmed();
    record.Started = QDateTime::currentDateTimeUtc();
    record.Source = source;
    record.Planned = planned;
    return Save(record, error);
}

bool TWriteJournal::Took(const QString &deviceId, const QString &block, QString *error)
{
    std::optional<TWriteRecord> record = Last(deviceId);
    // Blocks can be added only between Begin and Finish. This refusal is not a file error, so
    // `error` stays unset.
    if (!record || record->Finished)
        return false;
    // A block reported twice, say after a repeated request, is listed once.
    if (!record->Taken.contains(block))
        record->Taken << block;
    return Save(*record, error);
}

bool TWriteJournal::SetTaken(const QString &deviceId, const QStringList &taken, QString *error)
{
    std::optional<TWriteRecord> record = Last(deviceId);
    if (!record || record->Finished)
        return false;
    // Replaces the list, where Took adds to it.
    record->Taken = taken;
    return Save(*record, error);
}

bool TWriteJournal::Finish(const QString &deviceId, QString *error)
{
    std::optional<TWriteRecord> record = Last(deviceId);
    // A record already finished is accepted and simply saved again.
    if (!record)
        return false;
    record->Finished = true;
    return Save(*record, error);
}

std::optional<TWriteRecord> TWriteJournal::Last(const QString &deviceId) const
{
    if (deviceId.trimmed().isEmpty())
        return std::nullopt;
    QByteArray data;
    QString error;
    const QString path = PathFor(deviceId);
    // No file means no write was recorded for this reader, which is normal and not logged, unlike
    // the failures below.
    if (!QFileInfo::exists(path))
        return std::nullopt;
    // A record that cannot be read says nothing about the last write; it is logged so an
    // unfinished write that goes untold this way can still be traced.
    if (!LoadFile(path, RecordLimit, data, error)) {
        Log(2, u"TWriteJournal: "_s + FileErrorText(path, error));
        return std::nullopt;
    }
    const QJsonObject o = QJsonDocument::fromJson(data).object();
    // Broken JSON and a top level that is no object both end up here as an empty object.
    if (o.isEmpty()) {
        Log(2, u"TWriteJournal: "_s + path + u": not a write record"_s);
        return std::nullopt;
    }
    TWriteRecord record;
    record.DeviceId = o.value(u"deviceId"_s).toString();
    record.Started = QDateTime::fromString(o.value(u"started"_s).toString(), Qt::ISODate);
    record.Source = o.value(u"source"_s).toString();
    record.Planned = FromArray(o.value(u"planned"_s));
    record.Taken = FromArray(o.value(u"taken"_s));
    // A missing key reads as false, so such a record counts as unfinished.
    record.Finished = o.value(u"finished"_s).toBool();
    return record;
}

std::optional<TWriteRecord> TWriteJournal::Unfinished(const QString &deviceId) const
{
    std::optional<TWriteRecord> record = Last(deviceId);
    if (record && record->Finished)
        return std::nullopt;
    return record;
}

namespace {

// A block name in the string table's language: the kind is named, the numbers stay.
QString ShownBlock(const QString &kind, const QString &numbers)
{
    if (kind == u"options"_s && numbers.isEmpty())
        return Str(TStr::BlockOptions);
    if (kind == u"sound"_s)
        return Str(TStr::BlockSound).arg(numbers);
    if (kind == u"light"_s)
        return Str(TStr::BlockLight).arg(numbers);
    if (kind == u"memory"_s)
        return Str(TStr::BlockMemory).arg(numbers);
    if (kind == u"samples"_s) {
        // "0..9" splits into two numbers for the text; anything else falls through to the plain
        // form at the end.
        const QStringList range = numbers.split(u".."_s);
        if (range.size() == 2)
            return Str(TStr::BlockSamples).arg(range.at(0), range.at(1));
    }
    return numbers.isEmpty() ? kind : kind + u' ' + numbers;
}

} // namespace

QString BlockListText(const QStringList &blocks, bool shown)
{
    const auto name = [shown](const QString &kind, const QString &numbers) {
        if (shown)
            return ShownBlock(kind, numbers);
        return numbers.isEmpty() ? kind : kind + u' ' + numbers;
    };
    // "light 1", "light 2", "light 3" -> "light 1..3"; other names stay as they are.
    QStringList parts;
    QString kind;
    // The open run: an empty kind means there is none, otherwise it covers first..last of that
    // kind.
    int first = 0, last = 0;
    auto flush = [&] {
        if (kind.isEmpty())
            return;
        parts << name(kind, first == last ? QString::number(first) : u"%1..%2"_s.arg(first).arg(last));
        kind.clear();
    };
    for (const QString &block : blocks) {
        // The last space splits kind from number. Testing for space > 0 rules out both no space
        // (-1) and a name that begins with one.
        const qsizetype space = block.lastIndexOf(u' ');
        bool isNumber = false;
        const int n = space > 0 ? block.mid(space + 1).toInt(&isNumber) : 0;
        if (!isNumber) {
            // The open run is written out first, so the parts keep the order of the blocks.
            flush();
            // "firmware reset" has no number after its space; it is split into "firmware" and
            // "reset" and joined again unchanged.
            parts << (space > 0 ? name(block.left(space), block.mid(space + 1)) : name(block, QString()));
            continue;
        }
        const QString k = block.left(space);
        // Only the next higher number of the same kind extends a run: "light 1", "light 2", "light
        // 5", "sound 1" become "light 1..2, light 5, sound 1". The list is not sorted, so "light
        // 2", "light 1" stay two parts.
        if (k == kind && n == last + 1) {
            last = n;
            continue;
        }
        flush();
        kind = k;
        first = last = n;
    }
    // The last run is still open when the loop ends and would otherwise be lost.
    flush();
    return parts.join(u", "_s);
}

} // namespace tl
