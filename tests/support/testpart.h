#pragma once

#include <QTest>

namespace tl::test {

// A long test program runs as several ctest entries, so parallel jobs share it out: each
// entry is told its part in TL_TEST_PART ("k/n", k from 1) and runs every n-th test row
// (a row: one data row of a test function, or a function without data), in the order
// the rows run. Together the parts run every row once. Without TL_TEST_PART every row runs.
// True when the row about to run belongs to another part; call it once per row.
bool OtherPart();

} // namespace tl::test

// First thing in the program's init(): the row of another part is skipped.
#define TL_SKIP_OTHER_PART()                                                                                           \
    do {                                                                                                               \
        if (::tl::test::OtherPart())                                                                                   \
            QSKIP("another part of this program runs it");                                                             \
    } while (false)
