#include "lang/inifile.h"

#include "lang/lngtext.h"
#include "log/logging.h"
#include "util/savefile.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace tl {

namespace {

bool Same(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

TbsINIFile::TbsINIFile(const QString &fileName) : Name(fileName)
{
    if (Name.isEmpty() || !QFileInfo::exists(Name))
        return;
    const QByteArray bytes = LoadLngFile(Name);
    SetBytes(bytes);
}

TbsINIFile::~TbsINIFile()
{
    if (!WriteBack || Name.isEmpty())
        return;
    const QFileInfo info(Name);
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
    TSection *current = nullptr;
    for (const QString &raw : SplitLngLines(decoded.Text)) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            const QString section = line.mid(1, line.size() - 2).trimmed();
            // A section named twice goes on where it was.
            current = Find(section);
            if (!current)
                current = &Sections.emplace_back(TSection{section, {}});
            continue;
        }
        if (!current)
            continue;
        const qsizetype eq = line.indexOf(u'=');
        if (eq >= 0) // a line without "=" holds no value
            current->Lines.emplace_back(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
}

TbsINIFile::TSection *TbsINIFile::Find(const QString &section)
{
    for (TSection &s : Sections) {
        if (Same(s.Name, section))
            return &s;
    }
    return nullptr;
}

const TbsINIFile::TSection *TbsINIFile::Find(const QString &section) const
{
    return const_cast<TbsINIFile *>(this)->Find(section);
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

bool TbsINIFile::ValueExists(const QString &section, const QString &key) const
{
    return ReadSection(section).contains(key, Qt::CaseInsensitive);
}

QString TbsINIFile::ReadString(const QString &section, const QString &key, const QString &defaultValue) const
{
    if (const TSection *s = Find(section)) {
        for (const auto &line : s->Lines) {
            if (Same(line.first, key))
                return line.second;
        }
    }
    return defaultValue;
}

void TbsINIFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    TSection *s = Find(section);
    if (!s)
        s = &Sections.emplace_back(TSection{section, {}});
    Changed = true;
    for (auto &line : s->Lines) {
        if (Same(line.first, key)) {
            line.second = value;
            return;
        }
    }
    s->Lines.emplace_back(key, value);
}

void TbsINIFile::DeleteKey(const QString &section, const QString &key)
{
    Changed = true;
    if (TSection *s = Find(section)) {
        std::erase_if(s->Lines, [&](const auto &line) { return Same(line.first, key); });
    }
}

void TbsINIFile::EraseSection(const QString &section)
{
    Changed = true;
    std::erase_if(Sections, [&](const TSection &s) { return Same(s.Name, section); });
}

void TbsINIFile::UpdateFile()
{
    QString text;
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
    Changed = false;
}

} // namespace tl
