#pragma once

#include "cli.h"
#include "online.h"

#include <QHash>

namespace tl::cli {

// What one reader gets: the files and option values, and the name it is reported by
// ("readers.csv row 3", or "command line").
struct TProfile
{
    QString Name;
    TWriteFiles Plan;
};

// A profile per device id, from a CSV file with a heading line. Columns: deviceId (the
// key), settings (a settings file), light1..light20 and sound1..sound20 (scenario files),
// and an option's key (Volume, ...) holding its value as a number. Relative file names
// are taken from the manifest's folder; an empty cell leaves the command line's choice.
// A listed reader gets its row over the command line's files; one not listed gets the
// command line's files, or nothing with OnlyListed.
struct TManifest
{
    QString Path;
    bool OnlyListed = false;
    TProfile Base; // the command line's files
    QHash<QString, TProfile> ById;

    // The profile for a reader; null when it is to be left alone.
    const TProfile *For(const QString &deviceId) const;
};

// Reads the manifest and checks every row (its files read whole, its values in range)
// before any reader is touched; false with "FILE row N, column C: why" in `error`.
bool LoadManifest(const QString &path, const TWriteFiles &base, TManifest &manifest, QString &error);

// Splits one CSV line into its cells (quotes as RFC 4180 has them); false when a quote
// is left open.
bool SplitCsvLine(const QString &line, QStringList &cells);

} // namespace tl::cli
