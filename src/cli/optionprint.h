#pragma once

#include <QTextStream>

namespace tl {
class TOptionTable;
}

namespace tl::cli {

// The option string on a line of its own, then one line per option: number, key,
// caption, hex value, decimal value, its meaning on the settings page, and
// "OUT OF RANGE min..max" when it is. Returns how many are out of range.
int PrintOptions(QTextStream &out, const TOptionTable &options);

} // namespace tl::cli
