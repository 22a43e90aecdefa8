#pragma once

#include "indication/scenstore.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>

namespace tl {

class TOptionTable;

// The settings file: an XML document, root "Config", holding every option (by key),
// the standard sound and four simple colours.

// The "Light" elements: their IDs and the simple colours they hold, in the file's order.
struct TSettingsFileColor
{
    QStringView Id;
    TSimpleColor Color;
};
extern const std::array<TSettingsFileColor, 4> SettingsFileColors;

// Limits of what is taken for a settings file. A real one is about a kilobyte, three
// levels deep; these leave room for hand-edited files and refuse what would only cost
// memory or time.
constexpr qint64 SettingsFileMaxBytes = 1 << 20;
constexpr int SettingsFileMaxDepth = 32;
// Our elements carry one attribute. Qt's reader compares each attribute of an element
// with every earlier one, so a file of one element with a hundred thousand of them would
// take most of a minute: an element with more than this is refused before that.
constexpr int SettingsFileMaxAttributes = 32;

// What a settings file read came to.
struct TSettingsFileReport
{
    // Why the file could not be taken, or why the read stopped part-way; empty when the
    // whole file was read.
    QString Error;
    // What was read before Error stopped the read (false: nothing was applied).
    bool Applied = false;
    // The first elements the read skipped, in the file's order, one line each
    // ("Option \"Volume\" (line 3): ..."), and how many it skipped in all.
    QStringList Skipped;
    qint64 SkippedCount = 0;
    // Values taken as they are that lie outside their range (an option beyond its Min..Max,
    // a colour beyond 0..$FFFFFF), one line each: the window's controls bring them into
    // range, a write straight from the file must refuse them.
    QStringList OutOfRange;
    static constexpr int MaxListed = 20;

    bool Whole() const { return Error.isEmpty() && SkippedCount == 0; }
    // Error and the skipped elements as one text for a message box or a terminal.
    QString Text() const;
};

// The document WriteToXMLFile saves, as UTF-8 bytes.
QByteArray SettingsXml(const TOptionTable &options, const TScenStore &store);

// Saves the options' values, the standard sound and the simple colours through
// SaveFile. Failures are logged at level 2 and their reason put into `error`; the result
// says whether the file was written.
bool WriteToXMLFile(const QString &fileName, const TOptionTable &options, const TScenStore &store,
                    QString *error = nullptr);

// Reads a settings file into the options, the standard sound and the simple colours.
// Elements are matched by their ID and may come in any order; what the file lacks stays
// as it was. A file that cannot be read, is larger than SettingsFileMaxBytes, nests deeper
// than SettingsFileMaxDepth, has an element of more than SettingsFileMaxAttributes
// attributes or a document type declaration, is not well-formed XML or has another root
// changes nothing.
// An element that cannot be read (a colour that is no integer) stops the read there;
// what came before keeps its effect. An option text that is not exactly two hex digits
// per byte of the option is skipped because it would change the length of the option
// string; so are elements of unknown name or ID. Every failure is logged at level 2.
// The result is true when the whole file was read (report.Whole()).
bool ReadFromXMLFile(const QString &fileName, TOptionTable &options, TScenStore &store,
                     TSettingsFileReport *report = nullptr);

// The same on a document in memory (the file's content).
bool ReadSettingsXml(const QByteArray &document, TOptionTable &options, TScenStore &store, TSettingsFileReport &report);

} // namespace tl
