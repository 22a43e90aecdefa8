#pragma once

#include <QString>

namespace tl {

// The program's string table: every user-facing text the program shows is an entry
// here, looked up by number, so a language file can replace it by that number.
// Keep each area's entries in its own block of numbers.
enum class TStr : int {
    // 100..199: connection and request composition
    AppCaption = 100,
    Connect = 101,
    Disconnect = 102,
    NotConnected = 103,
    BadCommand = 104,
    CommandSent = 105,
    PortNotSelected = 106,

    // 200..299: answer decoding and response handling

    // 300..399: settings and settings files

    // 400..499: indication, scenarios and scenario files

    // 500..599: sound

    // 600..699: device discovery and firmware
};

// The text of an entry (a replacement installed by SetString, else the built-in one).
QString Str(TStr id);
// Replaces the text of an entry for the rest of the run (language files).
void SetString(int id, const QString &text);

} // namespace tl
