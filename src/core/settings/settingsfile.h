#pragma once

#include <QByteArray>
#include <QString>

namespace tl {

class TOptionTable;
class TScenStore;

// The settings file: an XML document, root "Config", holding every option (by key),
// the standard sound and four simple colours.

// The document WriteToXMLFile saves, as UTF-8 bytes.
QByteArray SettingsXml(const TOptionTable &options, const TScenStore &store);

// Saves the options' values, the standard sound and the simple colours. The file is
// replaced atomically: a failed save leaves the old file as it was. Failures are logged
// at level 2; the result says whether the file was written.
bool WriteToXMLFile(const QString &fileName, const TOptionTable &options, const TScenStore &store);

// Reads a settings file into the options, the standard sound and the simple colours.
// Elements are matched by their ID and may come in any order; what the file lacks stays
// as it was. A file that is not well-formed XML, or has another root, changes nothing. An element that cannot
// be read (a colour that is no integer) stops the read there, after a level-2 log
// record; what came before keeps its effect. An option text that is not exactly two
// hex digits per byte of the option is skipped (level-2 record) because it would change
// the length of the option string. The result is true when the whole file was read.
bool ReadFromXMLFile(const QString &fileName, TOptionTable &options, TScenStore &store);

} // namespace tl
