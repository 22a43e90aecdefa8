// The snapshots and the changes a write would make, as tlctl prints them; used by the
// commands and by the writes under them (tlcli).
#include "history.h"

#include "cli.h"
#include "optionprint.h"

#include "control/snapshotstore.h"

#include <QJsonArray>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace tl::cli {

// The time is converted to UTC before it is formatted, so the text doesn't depend on the time zone
// of the machine that lists it.
QJsonObject SnapshotJson(const TReaderSnapshot &s)
{
    return QJsonObject{{u"deviceId"_s, s.DeviceId}, {u"taken"_s, s.Taken.toUTC().toString(Qt::ISODateWithMs)},
                       {u"program"_s, s.Program},   {u"model"_s, s.Model},
                       {u"firmware"_s, s.Firmware}, {u"hardware"_s, s.Hardware},
                       {u"source"_s, s.Source},     {u"planned"_s, QJsonArray::fromStringList(s.Planned)},
                       {u"path"_s, s.Path}};
}

// The keys "old" and "new" differ by kind: for an option they carry OldValue and NewValue, with
// the raw Old and New under "oldHex" and "newHex"; for a scenario they carry Old and New directly.
QJsonObject ImageChangeJson(const TImageChange &c)
{
    if (c.Part == TImageChange::Option)
        return QJsonObject{{u"option"_s, c.Name},  {u"caption"_s, c.Caption}, {u"old"_s, c.OldValue},
                           {u"new"_s, c.NewValue}, {u"oldHex"_s, c.Old},      {u"newHex"_s, c.New}};
    // Options have returned above, so a part other than Light is written under "sound", with the
    // scenario number as its value.
    return QJsonObject{
        {c.Part == TImageChange::Light ? u"light"_s : u"sound"_s, c.N}, {u"old"_s, c.Old}, {u"new"_s, c.New}};
}

void PrintChanges(TContext &ctx, const QList<TImageChange> &changes, bool json)
{
    // With no changes this still prints an object with an empty "changes" list.
    if (json) {
        QJsonArray list;
        for (const TImageChange &change : changes)
            list.append(ImageChangeJson(change));
        PrintJson(ctx.Out, QJsonObject{{u"changes"_s, list}});
        return;
    }
    if (changes.isEmpty())
        ctx.Out << "dry run: nothing would change\n";
    else
        ctx.Out << "dry run: would change\n";
    for (const TImageChange &change : changes)
        ctx.Out << "  " << ImageChangeText(change) << "\n";
}

} // namespace tl::cli
