/*
 * Turns a CSV text into one write profile per device id, layered over the files given on the
 * command line. The heading is checked first, and the row loop relies on that: it picks what to do
 * with a cell by its column name alone. Each row is split, applied to its own copy of the base
 * plan and stored under its id; lookups then go through that table and fall back to the base. The
 * first problem ends the load with its place in the error text.
 */
#include "manifest.h"

#include "settings/optiontable.h"
#include "util/hexutil.h"
#include "util/savefile.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace tl::cli {

namespace {

// 4 << 20 is 4194304 bytes, the size limit handed to LoadFile.
constexpr qint64 ManifestLimit = 4 << 20;

} // namespace

// One pass with a single state, inside or outside quotes; commas split only outside. For example,
// a,"b ""c"", d", gives three cells: a, then b "c", d, then an empty one. Cells are trimmed even
// when quoted, and an empty line gives one empty cell.
bool SplitCsvLine(const QString &line, QStringList &cells)
{
    cells.clear();
    QString cell;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            if (c == u'"' && i + 1 < line.size() && line[i + 1] == u'"') {
                cell += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                cell += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            cells << cell.trimmed();
            cell.clear();
        } else {
            cell += c;
        }
    }
    cells << cell.trimmed();
    return !quoted;
}

// The id is trimmed because the stored ids were trimmed when their cells were split. The result
// points into this manifest, so it must not outlive it or a change to ById.
const TProfile *TManifest::For(const QString &deviceId) const
{
    if (const auto it = ById.constFind(deviceId.trimmed()); it != ById.cend())
        return &it.value();
    return OnlyListed ? nullptr : &Base;
}

// The manifest is reset first, OnlyListed included, so a caller sets that flag after loading. On
// failure, rows accepted before the bad one stay in ById.
bool LoadManifest(const QString &path, const TWriteFiles &base, TManifest &manifest, QString &error)
{
    manifest = TManifest{};
    manifest.Path = path;
    manifest.Base = TProfile{u"command line"_s, base};
    QByteArray data;
    QString why;
    if (const QString reason = NotAFileReason(path); !reason.isEmpty()) {
        error = FileErrorText(path, reason);
        return false;
    }
    if (!LoadFile(path, ManifestLimit, data, why)) {
        error = FileErrorText(path, why);
        return false;
    }
    const QString name = QFileInfo(path).fileName();
    const QDir folder = QFileInfo(path).absoluteDir();
    QStringList lines = QString::fromUtf8(data).split(u'\n');
    for (QString &l : lines)
        l.remove(u'\r');
    // A byte order mark left here would become part of the first column's name, and deviceId would
    // not be recognised.
    if (!lines.isEmpty() && lines.first().startsWith(QChar(0xFEFF)))
        lines.first().remove(0, 1);
    QStringList heading;
    if (lines.isEmpty() || !SplitCsvLine(lines.first(), heading) || !heading.contains(u"deviceId"_s)) {
        error = name + u" row 1: the heading has no column deviceId"_s;
        return false;
    }
    // What each column is, checked once in the heading.
    const TOptionTable table;
    static const QRegularExpression scenColumn(u"^(light|sound)([0-9]+)$"_s);
    for (int col = 0; col < heading.size(); ++col) {
        const QString h = heading[col];
        const QRegularExpressionMatch m = scenColumn.match(h);
        const bool known = h == u"deviceId"_s || h == u"settings"_s ||
                           (m.hasMatch() && IsScenNumber(m.captured(2).toInt())) || table.IndexOf(h) >= 0;
        // indexOf finds the first column of that name, so a second "Volume" at index 4 finds the
        // earlier one and is refused.
        if (!known || heading.indexOf(h) != col) {
            error = name + u" row 1, column %1: "_s.arg(col + 1) +
                    (known ? u"\""_s + h + u"\" is named twice"_s
                           : u"unknown column \""_s + h +
                                 u"\" (deviceId, settings, light1..20, sound1..20 or an option key)"_s);
            return false;
        }
    }
    for (int row = 1; row < lines.size(); ++row) {
        // Skipped lines still count, so the reported number is the line's place in the file: index
        // 2 is row 3.
        if (lines[row].trimmed().isEmpty())
            continue;
        const QString where = name + u" row %1"_s.arg(row + 1);
        QStringList cells;
        if (!SplitCsvLine(lines[row], cells)) {
            error = where + u": a quote is not closed"_s;
            return false;
        }
        // A shorter row is fine, its missing cells count as empty; a longer one would index past
        // the heading below.
        if (cells.size() > heading.size()) {
            error = where + u": %1 cells, the heading has %2"_s.arg(cells.size()).arg(heading.size());
            return false;
        }
        // Starts from the command line's plan, so the cells below replace only what they name.
        TProfile profile{where, base};
        QString id;
        for (int col = 0; col < cells.size(); ++col) {
            const QString h = heading[col], cell = cells[col];
            const QString at = where + u", column "_s + h + u": "_s;
            if (h == u"deviceId"_s) {
                id = cell;
                continue;
            }
            if (cell.isEmpty())
                continue;
            const QString file = folder.absoluteFilePath(cell);
            if (h == u"settings"_s) {
                // The probe holds this one file, so a failure can be blamed on this column.
                TWriteFiles probe;
                probe.SettingsFile = file;
                if (QString bad; !CheckWriteFiles(probe, bad)) {
                    error = at + bad;
                    return false;
                }
                profile.Plan.SettingsFile = file;
            } else if (const QRegularExpressionMatch m = scenColumn.match(h); m.hasMatch()) {
                const bool light = m.captured(1) == u"light"_s;
                const int n = m.captured(2).toInt();
                TWriteFiles probe;
                probe.Scens.append({light, n, file});
                if (QString bad; !CheckWriteFiles(probe, bad)) {
                    error = at + bad;
                    return false;
                }
                // The row's file replaces the command line's for that scenario.
                profile.Plan.Scens.removeIf([&](const TWriteFiles::TScen &s) { return s.Light == light && s.N == n; });
                profile.Plan.Scens.append({light, n, file});
            } else {
                // The heading check let through only known names, and the other kinds are handled
                // above, so IndexOf finds an option here.
                const TOptRecord &opt = table.At(table.IndexOf(h));
                qint64 value = 0;
                if (!ParseInteger(cell, value) || value < opt.IntMin() || value > opt.IntMax()) {
                    error =
                        at + u"\""_s + cell + u"\" is not a number from %1 to %2"_s.arg(opt.IntMin()).arg(opt.IntMax());
                    return false;
                }
                profile.Plan.Options.insert(h, ReverseIntToHex(value, 2 * opt.Size));
            }
        }
        // Checked after the whole row, since deviceId may stand in any column or be missing from a
        // short row.
        if (id.isEmpty()) {
            error = where + u", column deviceId: empty"_s;
            return false;
        }
        // insert would silently replace the earlier profile; its Name tells which row listed the
        // id first.
        if (manifest.ById.contains(id)) {
            error = where + u", column deviceId: "_s + id + u" is listed already in "_s + manifest.ById[id].Name;
            return false;
        }
        manifest.ById.insert(id, profile);
    }
    return true;
}

} // namespace tl::cli
