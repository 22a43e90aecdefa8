#pragma once

#include <QString>
#include <QtGlobal>

namespace tl {

// One reader option. Every value is hex text in the reader's byte order (least
// significant byte first, two upper-case digits per byte), so the option block moves
// between the reader, the page, the settings file and the model defaults unchanged.
class TOptRecord
{
public:
    TOptRecord() = default;
    TOptRecord(const QString &name, const QString &caption, quint16 pos, quint16 size, const QString &defaultValue,
               const QString &min, const QString &max);

    QString Name;     // key; the ID of the option's element in a settings file
    QString Caption;  // shown to the user and named in range warnings
    quint16 Pos = 0;  // byte offset in the option block
    quint16 Size = 0; // width in bytes (1 or 2)
    QString Default;
    QString Value; // empty until the first reset to defaults
    QString Min;
    QString Max;

    // Value, Min and Max as numbers (the hex text read low byte first).
    qint32 IntValue() const;
    qint32 IntMin() const;
    qint32 IntMax() const;
    // The value lies within Min..Max, compared as signed 32-bit numbers.
    bool InRange() const;
    // Exactly 2 * Size hex digits: a text the option block can take without changing
    // the length of the option string.
    bool IsWellFormed(const QString &text) const;
};

} // namespace tl
