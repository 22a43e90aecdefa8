#include "util/rounding.h"

#include <cmath>

namespace tl {

qint64 RoundHalfEven(long double x)
{
    const long double fl = std::floor(x);
    const long double frac = x - fl; // exact: the fractional part is representable
    qint64 r = qint64(fl);
    if (frac > 0.5L || (frac == 0.5L && (r & 1) != 0))
        ++r;
    return r;
}

} // namespace tl
