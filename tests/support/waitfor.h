#pragma once

#include <QTest>

#include <functional>

namespace tl::test {

// Runs this thread's event loop until `done` holds or `timeoutMs` have passed; says
// whether it holds. QTRY_* and QTest::qWait sleep 10 ms between their rounds of events,
// so every call a worker thread makes into this one (a blocking queued call per answer)
// waits for the round to end; this sleeps until an event comes and serves it at once.
// `done` is also looked at every 50 ms, for state that changes without an event here
// (another thread's or another program's).
bool WaitUntil(const std::function<bool()> &done, int timeoutMs);

} // namespace tl::test

// QTRY_VERIFY_WITH_TIMEOUT and QTRY_COMPARE_WITH_TIMEOUT over WaitUntil: they end as soon
// as the condition holds; the time-out is only the safety net.
#define TL_WAIT_VERIFY(expr, timeoutMs) QVERIFY2(::tl::test::WaitUntil([&] { return bool(expr); }, timeoutMs), #expr)
#define TL_WAIT_COMPARE(actual, expected, timeoutMs)                                                                   \
    do {                                                                                                               \
        ::tl::test::WaitUntil([&] { return (actual) == (expected); }, timeoutMs);                                      \
        QCOMPARE(actual, expected);                                                                                    \
    } while (false)
