#pragma once

#include "settings/optrecord.h"

#include <QList>
#include <QString>

namespace tl {

// The reader's 15 options in block order. The position of an option in the table is
// its number (the settings page shows option N in the control "Opt" + N). A plain
// object: its owner creates it and hands references to whoever needs it.
class TOptionTable
{
public:
    // Builds the table with its built-in defaults; values stay empty until
    // ValuesToDefaults (the page's reset) runs.
    TOptionTable();

    int Count() const { return int(Options.size()); }
    const TOptRecord &At(int i) const { return Options.at(i); }
    TOptRecord &At(int i) { return Options[i]; }
    // Position of the option with that key (exact, case-sensitive), -1 when none.
    int IndexOf(const QString &name) const;

    // Pos + Size of the last option: 16 bytes.
    int OptionBlockSize() const { return BlockSize; }

    // Every option's Value in table order.
    QString GetOptionsStr() const;
    // Takes an option string of exactly 2 * OptionBlockSize characters into the Value
    // fields; anything else is refused whole (false, nothing changes). A value outside
    // its range is kept and warned about at level 4.
    bool SetOptionsStr(const QString &text);
    // Takes a model's default option string into the Default fields; a text of the
    // wrong length changes nothing. No range check.
    void SetDefaultOptions(const QString &text);
    // Value := Default for every option.
    void ValuesToDefaults();
    // The defaults joined in table order, like GetOptionsStr.
    QString GetDefaultsStr() const;

private:
    void CreateOptions();

    QList<TOptRecord> Options;
    int BlockSize = 0;
};

} // namespace tl
