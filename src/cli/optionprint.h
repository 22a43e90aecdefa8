#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QTextStream>

namespace tl {
class TOptionTable;
class TScenStore;
} // namespace tl

namespace tl::cli {

// The option string on a line of its own, then one line per option: number, key,
// caption, hex value, decimal value, its meaning on the settings page, and
// "OUT OF RANGE min..max" when it is. Returns how many are out of range.
int PrintOptions(QTextStream &out, const TOptionTable &options);

// The same for scripts: "options" (the option string), "items" (one object per option:
// index, key, caption, value in hex, decimal, meaning, inRange), "colors" (id -> #RRGGBB)
// and "standardSound".
QJsonObject SettingsJson(const TOptionTable &options, const TScenStore &store);
// A JSON document on a line of its own, indented.
void PrintJson(QTextStream &out, const QJsonObject &object);
void PrintJson(QTextStream &out, const QJsonArray &array);

} // namespace tl::cli
