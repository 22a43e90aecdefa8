/*
 * Collects a reader's contents as hex text, works out what a write would change, and keeps such
 * images as XML files in one folder per reader. Take fills an image answer by answer; PlannedImage
 * and ImageChanges then show the effect of a write before it happens. Save turns a snapshot into
 * XML, writes it and prunes old files, while List goes the other way through LoadSnapshot and
 * ReadSnapshotXml. Hex text is brought to upper case wherever an image is built, because images
 * are compared as plain strings.
 */
#include "control/snapshotstore.h"

#include "control/readermodel.h"
#include "control/writeplan.h"
#include "lang/strings.h"
#include "log/logging.h"
#include "protocol/answer.h"
#include "protocol/requestcontext.h"
#include "settings/optiontable.h"
#include "util/datafolder.h"
#include "util/savefile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

using namespace Qt::StringLiterals;

namespace tl {

namespace {

// A snapshot is a few kilobytes; anything far larger is not one of ours.
constexpr qint64 SnapshotLimit = 256 * 1024;
// The written format nests three levels (Snapshot, Write, Block), so the limit leaves room for
// unknown elements.
constexpr int SnapshotMaxDepth = 8;

QString TimeText(const QDateTime &t)
{
    return t.toUTC().toString(Qt::ISODateWithMs);
}

// Empty text passes, so a caller that needs digits has to check the length as well.
bool IsHex(const QString &text)
{
    for (const QChar c : text) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f')))
            return false;
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------- the image

bool TReaderImage::Take(const TAnswer &answer)
{
    // An answer with any other result leaves the image as it was, so a failed read never
    // overwrites a part already held.
    if (answer.Read != TReadResult::Taken)
        return false;
    const QString payload = answer.Payload.toUpper();
    const int n = answer.Index;
    switch (answer.RequestKind) {
    case KindOptions:
        Options = payload;
        return true;
    case KindLight:
        // The number comes from the answer and is checked before it becomes the index n - 1.
        if (!IsScenNumber(n))
            return false;
        Light[size_t(n - 1)] = payload;
        return true;
    case KindSound:
        if (!IsScenNumber(n))
            return false;
        Sound[size_t(n - 1)] = payload;
        return true;
    default:
        return false;
    }
}

// An empty string is the only sign of a part not read yet; lengths and digits are not checked
// here.
bool TReaderImage::Whole() const
{
    if (Options.isEmpty())
        return false;
    for (int i = 0; i < ScenCount; ++i) {
        if (Light[size_t(i)].isEmpty() || Sound[size_t(i)].isEmpty())
            return false;
    }
    return true;
}

bool TReaderImage::ApplyTo(TOptionTable &options, TScenStore &store) const
{
    bool ok = options.SetOptionsStr(Options);
    for (int n = 1; n <= ScenCount; ++n) {
        // The setter stands left of && so that it runs even after an earlier failure. With ok
        // first, one bad part would keep all later scenarios from being set.
        ok = store.SetLightStr(n, Light[size_t(n - 1)]) && ok;
        ok = store.SetSoundStr(n, Sound[size_t(n - 1)], true) && ok;
    }
    return ok;
}

TReaderImage TReaderImage::Of(const TOptionTable &options, const TScenStore &store)
{
    TReaderImage image;
    image.Options = options.GetOptionsStr().toUpper();
    for (int n = 1; n <= ScenCount; ++n) {
        image.Light[size_t(n - 1)] = store.GetLightStr(n).toUpper();
        image.Sound[size_t(n - 1)] = store.GetSoundStr(n, true).toUpper();
    }
    return image;
}

QList<TImageChange> ImageChanges(const TReaderImage &from, const TReaderImage &to)
{
    QList<TImageChange> changes;
    // A part missing on either side is unknown rather than changed, so it yields no entry.
    if (!from.Options.isEmpty() && !to.Options.isEmpty() && from.Options != to.Options) {
        TOptionTable a, b;
        // Both blocks must decode before options are compared; if either fails, the list holds
        // scenario changes only.
        if (a.SetOptionsStr(from.Options) && b.SetOptionsStr(to.Options)) {
            for (int i = 0; i < a.Count(); ++i) {
                if (a.At(i).Value == b.At(i).Value)
                    continue;
                changes << TImageChange{TImageChange::Option, i,
                                        a.At(i).Name,         a.At(i).Caption,
                                        a.At(i).Value,        b.At(i).Value,
                                        a.At(i).IntValue(),   b.At(i).IntValue()};
            }
        }
    }
    // Starting with false puts the sound scenarios before the light ones, the order the header
    // promises.
    for (const bool light : {false, true}) {
        const auto &x = light ? from.Light : from.Sound;
        const auto &y = light ? to.Light : to.Sound;
        for (int n = 1; n <= ScenCount; ++n) {
            const QString &old = x[size_t(n - 1)], &now = y[size_t(n - 1)];
            if (old.isEmpty() || now.isEmpty() || old == now)
                continue;
            // OldValue and NewValue keep their default 0 here, since a scenario has no single
            // number to show.
            changes << TImageChange{light ? TImageChange::Light : TImageChange::Sound,
                                    n,
                                    (light ? u"light %1"_s : u"sound %1"_s).arg(n),
                                    QString(),
                                    old,
                                    now};
        }
    }
    return changes;
}

TReaderImage PlannedImage(const TReaderImage &read, const TReaderModel &model, bool withOptions)
{
    const TWritePlan plan = TWritePlan::FromModel(model, withOptions);
    const TReaderImage now = TReaderImage::Of(model.Options, model.Scens);
    // Starting from what was read keeps the old text of each part outside the plan, so
    // ImageChanges reports planned parts only. A planned part that was never read is still empty
    // in `read` and is therefore not reported either.
    TReaderImage after = read;
    if (plan.Options)
        after.Options = now.Options;
    for (const int n : plan.Light)
        after.Light[size_t(n - 1)] = now.Light[size_t(n - 1)];
    for (const int n : plan.Sound)
        after.Sound[size_t(n - 1)] = now.Sound[size_t(n - 1)];
    return after;
}

QString ImageChangeText(const TImageChange &change)
{
    // A scenario's name already holds its kind and number, and its hex text is too long for one
    // line.
    if (change.Part != TImageChange::Option)
        return change.Name;
    return u"%1 (%2): %3 -> %4"_s.arg(change.Caption, change.Name).arg(change.OldValue).arg(change.NewValue);
}

// ---------------------------------------------------------------- the file

QByteArray SnapshotXml(const TReaderSnapshot &snapshot)
{
    QByteArray body;
    QXmlStreamWriter xml(&body);
    // The added line breaks and indents fall between elements, where ReadSnapshotXml skips them as
    // text tokens.
    xml.setAutoFormatting(true);
    xml.writeStartElement(u"Snapshot"_s);
    xml.writeAttribute(u"Format"_s, u"1"_s);
    xml.writeTextElement(u"Taken"_s, TimeText(snapshot.Taken));
    xml.writeTextElement(u"Program"_s, snapshot.Program);
    xml.writeStartElement(u"Reader"_s);
    // Attributes have to follow their start element directly; the stream writer accepts none once
    // text or a child has been written.
    xml.writeAttribute(u"DeviceId"_s, snapshot.DeviceId);
    xml.writeAttribute(u"Model"_s, snapshot.Model);
    xml.writeAttribute(u"Firmware"_s, snapshot.Firmware);
    xml.writeAttribute(u"Hardware"_s, snapshot.Hardware);
    xml.writeEndElement();
    xml.writeStartElement(u"Write"_s);
    xml.writeAttribute(u"Source"_s, snapshot.Source);
    for (const QString &block : snapshot.Planned)
        xml.writeTextElement(u"Block"_s, block);
    xml.writeEndElement();
    // The options by key, as a settings file holds them.
    TOptionTable options;
    options.SetOptionsStr(snapshot.Image.Options);
    for (int i = 0; i < options.Count(); ++i) {
        xml.writeStartElement(u"Option"_s);
        xml.writeAttribute(u"ID"_s, options.At(i).Name);
        xml.writeCharacters(options.At(i).Value);
        xml.writeEndElement();
    }
    for (int n = 1; n <= ScenCount; ++n) {
        xml.writeStartElement(u"Light"_s);
        xml.writeAttribute(u"N"_s, QString::number(n));
        xml.writeCharacters(snapshot.Image.Light[size_t(n - 1)]);
        xml.writeEndElement();
    }
    for (int n = 1; n <= ScenCount; ++n) {
        xml.writeStartElement(u"Sound"_s);
        xml.writeAttribute(u"N"_s, QString::number(n));
        xml.writeCharacters(snapshot.Image.Sound[size_t(n - 1)]);
        xml.writeEndElement();
    }
    xml.writeEndElement();
    // The writer was never asked for a document start, so the XML declaration is put in front by
    // hand.
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n" + body + '\n';
}

// Parses into a local snapshot and copies it out only at the end, so a failure leaves the caller's
// one untouched. Depth is counted by hand: a start element adds one and an end element takes one
// off. readElementText consumes the end element itself, so each branch that calls it must lower
// depth too. For an Option, depth goes 1 -> 2, the text is read and depth returns to 1; without
// that step the next Option would count as depth 3 and be skipped.
bool ReadSnapshotXml(const QByteArray &document, TReaderSnapshot &snapshot, QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    // A plain search through the bytes before parsing, so these words cause a refusal even inside
    // a comment.
    if (document.contains("<!DOCTYPE") || document.contains("<!ENTITY"))
        return fail(u"a snapshot has no document type declaration"_s);
    TReaderSnapshot s;
    TOptionTable options;
    // Gives the table a full block to start from, two digits per byte. The zeros never reach the
    // result, because each option has to be seen in the file before the block is built.
    options.SetOptionsStr(QString(2 * options.OptionBlockSize(), u'0'));
    QList<bool> optionSeen(options.Count(), false);
    QXmlStreamReader xml(document);
    int depth = 0;
    bool root = false;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::EndElement) {
            // Reached for elements whose text was not read above, such as Reader, Write and the
            // root.
            --depth;
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (++depth > SnapshotMaxDepth)
            return fail(u"nested too deep"_s);
        const QString name = xml.name().toString();
        const QXmlStreamAttributes attrs = xml.attributes();
        // Noted before the element's text is read, so the message points to where the element
        // starts.
        const QString where = u" (line %1)"_s.arg(xml.lineNumber());
        if (depth == 1) {
            if (name != u"Snapshot"_s)
                return fail(u"the root element is \""_s + name + u"\", not \"Snapshot\""_s);
            if (attrs.value(u"Format"_s) != u"1"_s)
                return fail(u"unknown snapshot format \""_s + attrs.value(u"Format"_s).toString() + u"\""_s);
            root = true;
            continue;
        }
        if (depth == 3 && name == u"Block"_s) {
            // A child element inside makes readElementText raise a parser error; that ends the
            // loop and is reported after it.
            s.Planned << xml.readElementText();
            --depth;
            continue;
        }
        // Deeper elements with unknown names are passed over, as are unknown ones at depth 2,
        // which match no branch below.
        if (depth != 2)
            continue;
        if (name == u"Taken"_s) {
            // Text that is no date gives an invalid QDateTime, which is refused after the loop
            // together with a missing element.
            s.Taken = QDateTime::fromString(xml.readElementText(), Qt::ISODateWithMs);
            --depth;
        } else if (name == u"Program"_s) {
            s.Program = xml.readElementText();
            --depth;
        } else if (name == u"Reader"_s) {
            // Only attributes are read here, so the end element still arrives in the loop and
            // depth must not be lowered.
            s.DeviceId = attrs.value(u"DeviceId"_s).toString();
            s.Model = attrs.value(u"Model"_s).toString();
            s.Firmware = attrs.value(u"Firmware"_s).toString();
            s.Hardware = attrs.value(u"Hardware"_s).toString();
        } else if (name == u"Write"_s) {
            s.Source = attrs.value(u"Source"_s).toString();
        } else if (name == u"Option"_s) {
            const QString id = attrs.value(u"ID"_s).toString();
            const int i = options.IndexOf(id);
            const QString value = xml.readElementText().trimmed().toUpper();
            --depth;
            if (i < 0)
                return fail(u"unknown option \""_s + id + u"\""_s + where);
            // The length depends on the option: a Size of 1 calls for two digits, such as 05.
            if (!options.At(i).IsWellFormed(value))
                return fail(u"option \""_s + id + u"\" is not %1 hex digits"_s.arg(2 * options.At(i).Size) + where);
            // If an option occurs twice, the later value wins; the same goes for a repeated
            // scenario.
            options.At(i).Value = value;
            optionSeen[i] = true;
        } else if (name == u"Light"_s || name == u"Sound"_s) {
            const bool light = name == u"Light"_s;
            bool numberOk = false;
            const int n = attrs.value(u"N"_s).toInt(&numberOk);
            const QString value = xml.readElementText().trimmed().toUpper();
            --depth;
            if (!numberOk || !IsScenNumber(n))
                return fail(name + u" without a scenario number 1..20"_s + where);
            const int length = light ? LightScenHexLength : SoundScenHexLength;
            // The length test also turns away empty text, which IsHex would accept.
            if (value.size() != length || !IsHex(value))
                return fail(u"%1 %2 is not %3 hex digits"_s.arg(name).arg(n).arg(length) + where);
            (light ? s.Image.Light : s.Image.Sound)[size_t(n - 1)] = value;
        }
    }
    // A file cut off in the middle ends the loop with a parser error. Checking it first gives that
    // as the reason instead of naming the first option that happens to be missing.
    if (xml.hasError())
        return fail(xml.errorString() + u" (line %1)"_s.arg(xml.lineNumber()));
    if (!root)
        return fail(u"no root element"_s);
    for (int i = 0; i < options.Count(); ++i) {
        if (!optionSeen[i])
            return fail(u"option \""_s + options.At(i).Name + u"\" is missing"_s);
    }
    // Joins the single options back into one block, the form a read answer delivers.
    s.Image.Options = options.GetOptionsStr().toUpper();
    for (int n = 1; n <= ScenCount; ++n) {
        if (s.Image.Light[size_t(n - 1)].isEmpty())
            return fail(u"light scenario %1 is missing"_s.arg(n));
        if (s.Image.Sound[size_t(n - 1)].isEmpty())
            return fail(u"sound scenario %1 is missing"_s.arg(n));
    }
    if (!s.Taken.isValid())
        return fail(u"the time it was taken is missing"_s);
    snapshot = s;
    return true;
}

bool LoadSnapshot(const QString &path, TReaderSnapshot &snapshot, QString *error)
{
    QByteArray data;
    QString why;
    if (!LoadFile(path, SnapshotLimit, data, why)) {
        if (error)
            *error = FileErrorText(path, why);
        return false;
    }
    if (!ReadSnapshotXml(data, snapshot, &why)) {
        if (error)
            *error = path + u": "_s + why;
        return false;
    }
    // Set after parsing, because a successful ReadSnapshotXml replaces the whole snapshot, Path
    // included.
    snapshot.Path = QFileInfo(path).absoluteFilePath();
    return true;
}

bool IsSnapshotFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // The first start element decides. If none begins within these 4096 bytes, the reader runs out
    // of data, the loop ends and the answer is false.
    QXmlStreamReader xml(f.read(4096));
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement)
            return xml.name() == u"Snapshot"_s;
    }
    return false;
}

// ---------------------------------------------------------------- the store

QString TSnapshotStore::DefaultFolder()
{
    return DataFolder() + u"/snapshots"_s;
}

TSnapshotStore::TSnapshotStore(QString folder) : Dir(std::move(folder))
{
}

// The same key always leads to the same folder, and Devices can turn the name back into the key:
// "/dev/ttyUSB0" becomes "%2Fdev%2FttyUSB0". Spaces around the key are dropped first.
QString TSnapshotStore::FolderFor(const QString &deviceId) const
{
    // Any key text (a port path included) becomes one plain folder name.
    return Dir + u'/' + QString::fromLatin1(QUrl::toPercentEncoding(deviceId.trimmed()));
}

bool TSnapshotStore::Save(TReaderSnapshot &snapshot, QString *error) const
{
    const QString folder = FolderFor(snapshot.DeviceId);
    QString why;
    QString path;
    bool ok = QDir().mkpath(folder);
    if (!ok) {
        why = Str(TStr::FolderNotCreated).arg(QDir::toNativeSeparators(folder));
    } else {
        // Named after its time and a number for two in the same millisecond, so the
        // names sort as the snapshots were taken.
        const QString stem = folder + u'/' + snapshot.Taken.toUTC().toString(u"yyyyMMdd-HHmmss-zzz"_s);
        // The empty path lets the first pass through, giving "-01"; if that file exists, the next
        // pass tries "-02". The leading zero keeps the two in order when sorted by name.
        for (int k = 1; path.isEmpty() || QFileInfo::exists(path); ++k)
            path = stem + u"-%1.xml"_s.arg(k, 2, 10, QChar(u'0'));
        ok = SaveFile(path, SnapshotXml(snapshot), why);
    }
    if (!ok) {
        // The path is still empty when the folder could not be created, so the message then names
        // the folder.
        const QString text = FileErrorText(path.isEmpty() ? folder : path, why);
        Log(2, u"TSnapshotStore: "_s + text);
        if (error)
            *error = text;
        return false;
    }
    snapshot.Path = path;
    // The oldest go once the reader has more than it keeps.
    QStringList names = QDir(folder).entryList({u"*.xml"_s}, QDir::Files, QDir::Name);
    // Names sort by time, so the first is the oldest: with 51 files one goes and 50 stay.
    // takeFirst shortens the list even if a file cannot be removed, so the loop ends in either
    // case.
    while (names.size() > MaxPerDevice)
        QFile::remove(folder + u'/' + names.takeFirst());
    return true;
}

QList<TReaderSnapshot> TSnapshotStore::List(const QString &deviceId) const
{
    QList<TReaderSnapshot> list;
    const QString folder = FolderFor(deviceId);
    // Reversed name order means newest first, as the names begin with the UTC time.
    const QStringList names = QDir(folder).entryList({u"*.xml"_s}, QDir::Files, QDir::Name | QDir::Reversed);
    for (const QString &name : names) {
        TReaderSnapshot s;
        QString error;
        // A file that cannot be read is logged and left out, so it does not hide the reader's
        // other snapshots.
        if (LoadSnapshot(folder + u'/' + name, s, &error))
            list << s;
        else
            Log(3, u"TSnapshotStore: "_s + error);
    }
    return list;
}

QStringList TSnapshotStore::Devices() const
{
    QStringList ids;
    for (const QString &name : QDir(Dir).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        ids << QUrl::fromPercentEncoding(name.toLatin1());
    return ids;
}

QString ProgramVersionText()
{
    // Without an application object, or with one that has no name, the fixed name below is used.
    // TL_VERSION has to be defined as a string literal by the build.
    QString name = QCoreApplication::instance() ? QCoreApplication::applicationName() : QString();
    if (name.isEmpty())
        name = u"tlconf"_s;
    return name + u' ' + QStringLiteral(TL_VERSION);
}

} // namespace tl
