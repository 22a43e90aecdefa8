#pragma once

#include <QtGlobal>

namespace tl {

// Rounds to the nearest integer, an exact half to the even neighbour.
qint64 RoundHalfEven(long double x);

} // namespace tl
