#pragma once

#include "indication/scenstore.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tl {

// Scenario files: one line holding a scenario's hex text (248 characters for a light
// scenario, 96 for a sound one) and CR LF. The file does not say which kind it holds; the
// scenario chosen when loading decides, and the length must fit it.

enum class TScenKind { Light, Sound };

enum class TScenFileResult {
    Loaded,     // the store took the text
    NoLines,    // an empty file: nothing changes and nothing is reported
    BadFormat,  // the text does not fit the scenario; the store is unchanged
    CannotRead, // the file could not be opened or read
};

// Text lines as a text file holds them: broken at CR LF, CR or LF; a break at the very end
// makes no extra line. A UTF-8 byte order mark in front is dropped. Each byte is one
// character (Latin-1), so lengths are counted in bytes.
QStringList SplitTextLines(const QByteArray &data);
// The lines joined the way a comma-separated list is written: a line holding a blank, a
// control character, a comma or a double quote is quoted with inner quotes doubled; one
// empty line alone gives "".
QString JoinCommaText(const QStringList &lines);

// The file's lines joined as above; false with `error` set when it cannot be read.
bool ReadScenFileText(const QString &path, QString &text, bool &hasLines, QString &error);

// Loads light or sound scenario n (1..20) from a file. `error` gets the reason for
// BadFormat and CannotRead.
TScenFileResult LoadScenFile(TScenStore &store, TScenKind kind, int n, const QString &path, QString &error);

// The scenario's hex text as the file's only line (light: GetLightStr, sound: padded
// GetSoundStr), saved through SaveFile.
bool SaveScenFile(const TScenStore &store, TScenKind kind, int n, const QString &path, QString &error);
// One line and CR LF into a file, saved through SaveFile.
bool WriteScenLine(const QString &path, const QString &hexText, QString &error);

} // namespace tl
