/*
 * Parses INI text into an ordered list of sections, each with its ordered key and value lines, and
 * turns that list back into text. Two hashes sit beside it, one from folded section name to place,
 * the other from place and folded key to first line. Look-ups by name go through them, so a change
 * to the order or number of sections or lines must bring them up to date. Edits stay in memory
 * under the Changed mark until UpdateFile saves them, called directly or by the destructor.
 */
#include "lang/inifile.h"

#include "lang/lngtext.h"
#include "log/logging.h"
#include "util/savefile.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace tl {

namespace {

// Section and key names match without regard to case: by their folded forms, the
// same for the look-ups as for the index.
QString Folded(const QString &name)
{
    return name.toCaseFolded();
}

} // namespace

TbsINIFile::TbsINIFile(const QString &fileName) : Name(fileName)
{
    if (Name.isEmpty() || !QFileInfo::exists(Name))
        return;
    // An exception from the load leaves the constructor, so the destructor does not run and
    // nothing is written back.
    const QByteArray bytes = LoadLngFile(Name);
    SetBytes(bytes);
}

TbsINIFile::~TbsINIFile()
{
    if (!WriteBack || Name.isEmpty())
        return;
    const QFileInfo info(Name);
    // An exception must not leave a destructor, so a failed save ends as a log entry.
    try {
        if (info.exists()) {
            if (!Changed)
                return;
            if (!info.isWritable()) {
                const QString notice = u"File \"%1\" is read-only"_s.arg(Name);
                if (OnNotice)
                    OnNotice(notice);
                else
                    Log(2, notice);
                return;
            }
            UpdateFile();
        } else if (!Sections.empty()) {
            UpdateFile();
        }
    } catch (const TLngError &e) {
        Log(2, e.Text());
    }
}

void TbsINIFile::SetBytes(const QByteArray &bytes)
{
    const TLngFileText decoded = DecodeLngFile(bytes);
    Utf8 = decoded.Utf8;
    Sections.clear();
    SectionIndex.clear();
    LineIndex.clear();
    // Points into Sections, which may reallocate when FindOrAdd appends. It stays valid because it
    // is set again from that very call, and adding lines does not move the section itself.
    TSection *current = nullptr;
    for (const QString &raw : SplitLngLines(decoded.Text)) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            // A section named twice goes on where it was.
            current = &FindOrAdd(line.mid(1, line.size() - 2).trimmed());
            continue;
        }
        if (!current)
            continue;
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0) // a line without "=" holds no value
            continue;
        current->Lines.emplace_back(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
        IndexLine(size_t(current - Sections.data()), current->Lines.size() - 1);
    }
}

qsizetype TbsINIFile::FirstLine(size_t place, const QString &key) const
{
    const auto found = LineIndex.constFind({place, Folded(key)});
    return found == LineIndex.cend() ? -1 : qsizetype(*found);
}

void TbsINIFile::IndexLine(size_t place, size_t line)
{
    std::pair<size_t, QString> key{place, Folded(Sections[place].Lines[line].first)};
    // The first line with a key keeps the entry, so a later duplicate stays in Lines but is not
    // found by its key. Callers must therefore index lines in ascending order.
    if (!LineIndex.contains(key))
        LineIndex.insert(std::move(key), line);
}

// Rebuilds both hashes from nothing: removing a section moves the later ones down, which changes
// the places held as values in one hash and as part of the keys in the other.
void TbsINIFile::Reindex()
{
    SectionIndex.clear();
    LineIndex.clear();
    for (size_t place = 0; place < Sections.size(); ++place) {
        const QString folded = Folded(Sections[place].Name);
        if (!SectionIndex.contains(folded))
            SectionIndex.insert(folded, place);
        for (size_t line = 0; line < Sections[place].Lines.size(); ++line)
            IndexLine(place, line);
    }
}

TbsINIFile::TSection *TbsINIFile::Find(const QString &section)
{
    const auto found = SectionIndex.constFind(Folded(section));
    return found == SectionIndex.cend() ? nullptr : &Sections[*found];
}

const TbsINIFile::TSection *TbsINIFile::Find(const QString &section) const
{
    return const_cast<TbsINIFile *>(this)->Find(section);
}

TbsINIFile::TSection &TbsINIFile::FindOrAdd(const QString &section)
{
    if (TSection *s = Find(section))
        return *s;
    // The size before the append is the place the new section will take, so this line must come
    // first. The returned reference holds only until sections are next added or removed.
    SectionIndex.insert(Folded(section), Sections.size());
    return Sections.emplace_back(TSection{section, {}});
}

QStringList TbsINIFile::ReadSections() const
{
    QStringList names;
    for (const TSection &s : Sections)
        names << s.Name;
    return names;
}

bool TbsINIFile::SectionExists(const QString &section) const
{
    return Find(section) != nullptr;
}

QStringList TbsINIFile::ReadSection(const QString &section) const
{
    QStringList keys;
    if (const TSection *s = Find(section)) {
        for (const auto &line : s->Lines)
            keys << line.first;
    }
    return keys;
}

std::vector<std::pair<QString, QString>> TbsINIFile::ReadSectionValues(const QString &section) const
{
    std::vector<std::pair<QString, QString>> values;
    if (const TSection *s = Find(section)) {
        const size_t place = size_t(s - Sections.data());
        values.reserve(s->Lines.size());
        for (const auto &line : s->Lines)
            values.emplace_back(line.first, s->Lines[size_t(FirstLine(place, line.first))].second);
    }
    return values;
}

bool TbsINIFile::ValueExists(const QString &section, const QString &key) const
{
    const TSection *s = Find(section);
    return s && FirstLine(size_t(s - Sections.data()), key) >= 0;
}

QString TbsINIFile::ReadString(const QString &section, const QString &key, const QString &defaultValue) const
{
    if (const TSection *s = Find(section)) {
        if (const qsizetype line = FirstLine(size_t(s - Sections.data()), key); line >= 0)
            return s->Lines[size_t(line)].second;
    }
    return defaultValue;
}

void TbsINIFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    TSection &s = FindOrAdd(section);
    const size_t place = size_t(&s - Sections.data());
    Changed = true;
    // Of several lines with the same key only the first is rewritten, as that is the one
    // ReadString returns. The key keeps the spelling it already had.
    if (const qsizetype line = FirstLine(place, key); line >= 0) {
        s.Lines[size_t(line)].second = value;
        return;
    }
    s.Lines.emplace_back(key, value);
    IndexLine(place, s.Lines.size() - 1);
}

void TbsINIFile::DeleteKey(const QString &section, const QString &key)
{
    Changed = true;
    if (TSection *s = Find(section)) {
        const QString folded = Folded(key);
        const size_t place = size_t(s - Sections.data());
        // All entries of the section go, not just the deleted key's, because lines behind a
        // removed one move up. Deleting a from the lines a, b, a removes both a lines and leaves b
        // at 0 instead of 1.
        for (const auto &line : s->Lines)
            LineIndex.remove({place, Folded(line.first)});
        std::erase_if(s->Lines, [&](const auto &line) { return Folded(line.first) == folded; });
        for (size_t line = 0; line < s->Lines.size(); ++line)
            IndexLine(place, line);
    }
}

void TbsINIFile::EraseSection(const QString &section)
{
    Changed = true;
    const QString folded = Folded(section);
    std::erase_if(Sections, [&](const TSection &s) { return Folded(s.Name) == folded; });
    Reindex();
}

void TbsINIFile::UpdateFile()
{
    QString text;
    // Only sections and their key lines are held in memory, so comments and lines outside a
    // section are not part of the written text.
    for (const TSection &s : Sections) {
        if (!text.isEmpty())
            text += u"\r\n"_s;
        text += u'[' + s.Name + u"]\r\n"_s;
        for (const auto &line : s.Lines)
            text += line.first + u'=' + line.second + u"\r\n"_s;
    }
    QString error;
    if (!SaveFile(Name, EncodeLngFile(text, Utf8), error))
        throw TLngError(FileErrorText(Name, error));
    // Reached only after a good save; a throw above leaves the mark set, so the destructor still
    // sees unsaved changes.
    Changed = false;
}

} // namespace tl
