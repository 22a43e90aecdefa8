#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace tl {

// An INI file held in memory, in the language files' form: lines trimmed, ";" comments,
// "[Section]" headers, "key=value" split at the first "=", names matched without regard
// to case, lines before the first section ignored. Keys keep their file order.
//
// On destruction a changed file is written back (a read-only one is reported instead
// through OnNotice), and a file that has gone is written again if it holds a section.
// SetWriteBack(false) keeps it from ever writing: readers of language files use that.
class TbsINIFile
{
public:
    // Reads the file if it exists; throws TLngError when it exists and cannot be read.
    // An empty file name makes an INI that is never written.
    explicit TbsINIFile(const QString &fileName);
    ~TbsINIFile();
    TbsINIFile(const TbsINIFile &) = delete;
    TbsINIFile &operator=(const TbsINIFile &) = delete;

    // Replaces the content by the text of a file's bytes (code page or UTF-8 with BOM).
    void SetBytes(const QByteArray &bytes);

    const QString &FileName() const { return Name; }
    bool Modified() const { return Changed; }
    void SetWriteBack(bool on) { WriteBack = on; }

    QStringList ReadSections() const;
    bool SectionExists(const QString &section) const;
    // The keys of a section in file order (a key given twice is listed twice).
    QStringList ReadSection(const QString &section) const;
    bool ValueExists(const QString &section, const QString &key) const;
    // The keys of a section in file order, each with its value as ReadString gives it
    // (the first line's): the section is looked up once for all of them.
    std::vector<std::pair<QString, QString>> ReadSectionValues(const QString &section) const;
    // The value of the first line with that key.
    QString ReadString(const QString &section, const QString &key, const QString &defaultValue = {}) const;

    void WriteString(const QString &section, const QString &key, const QString &value);
    void DeleteKey(const QString &section, const QString &key);
    void EraseSection(const QString &section);
    // Writes the file (in the form it was read in) and clears the modified flag; throws
    // TLngError when it cannot be written.
    void UpdateFile();

    // Called with the read-only notice; without it the notice goes to the program log.
    std::function<void(const QString &)> OnNotice;

private:
    struct TSection
    {
        QString Name;
        std::vector<std::pair<QString, QString>> Lines;
    };
    TSection *Find(const QString &section);
    const TSection *Find(const QString &section) const;
    TSection &FindOrAdd(const QString &section);
    // The first line of `key` in the section at `place`, or -1.
    qsizetype FirstLine(size_t place, const QString &key) const;
    void IndexLine(size_t place, size_t line);
    void Reindex();

    QString Name;
    std::vector<TSection> Sections;
    // Names are looked up through their case-folded form, so a file of many sections or
    // keys is read and looked into in time that grows with its size, not its square.
    // One index for all keys: a file of many small sections costs no table each.
    QHash<QString, size_t> SectionIndex;                 // folded name -> place in Sections
    QHash<std::pair<size_t, QString>, size_t> LineIndex; // place, folded key -> first line
    bool Changed = false;
    bool Utf8 = false;
    bool WriteBack = true;
};

} // namespace tl
