/*
 * Splits test rows between parallel processes: TL_TEST_PART is parsed once, and each call takes
 * the next number from a static row counter.
 */
#include "testpart.h"

#include <utility>

namespace tl::test {

bool OtherPart()
{
    static const std::pair<int, int> share = [] {
        const QByteArray text = qgetenv("TL_TEST_PART");
        const qsizetype slash = text.indexOf('/');
        bool okPart = false, okParts = false;
        const int k = text.left(slash).toInt(&okPart), n = text.mid(slash + 1).toInt(&okParts);
        if (slash < 0 || !okPart || !okParts || n < 1 || k < 1 || k > n)
            return std::pair{0, 1};
        // "2/3" gives {1, 3}, so rows 1, 4 and 7, counted from 0, run here.
        return std::pair{k - 1, n};
    }();
    static int row = 0;
    return row++ % share.second != share.first;
}

} // namespace tl::test
