/*
 * Stop requests arrive outside the event loop, on a console thread under Windows or in a signal
 * handler elsewhere, and leave here as Raised on the object's own thread. Windows queues the
 * signal straight to the object; the other branch sends a byte through a pipe that a socket
 * notifier reads. Both reach their target through one process-wide atomic, so one object at a time
 * can be served.
 */
#include "stopsignal.h"

#include <QMetaObject>
#include <QPointer>

#include <atomic>

#if defined(Q_OS_WIN)
#include <windows.h>
#else
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace tl::cli {

#if defined(Q_OS_WIN)

namespace {

// The console calls its handler on a thread of its own: it only queues the signal.
std::atomic<TStopSignal *> Current{nullptr};

BOOL WINAPI OnConsoleEvent(DWORD event)
{
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT)
        return FALSE;
    if (TStopSignal *target = Current.load())
        QMetaObject::invokeMethod(target, &TStopSignal::Raised, Qt::QueuedConnection);
    // For Ctrl+C and Ctrl+Break, TRUE keeps the default handler from ending the process.
    return TRUE;
}

} // namespace

struct TStopSignal::TPlatform
{
};

TStopSignal::TStopSignal()
{
    // Set before the handler is registered, so the first event already finds its target.
    Current.store(this);
    Active = ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE) != 0;
}

TStopSignal::~TStopSignal()
{
    if (Active)
        ::SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
    Current.store(nullptr);
}

#else

namespace {

// The signal handler's only job: wake the event loop through this pipe.
std::atomic<int> WakeFd{-1};

extern "C" void OnStopSignal(int)
{
    const char byte = 1;
    // write is async-signal-safe, unlike Qt calls. The end is non-blocking: a full pipe drops the
    // byte, and those waiting still wake the loop.
    if (const int fd = WakeFd.load(); fd >= 0) [[maybe_unused]]
        const ssize_t n = ::write(fd, &byte, 1);
}

} // namespace

struct TStopSignal::TPlatform
{
    int Pipe[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> Notifier;
    struct sigaction OldInt = {}, OldTerm = {};
};

TStopSignal::TStopSignal() : Platform(std::make_unique<TPlatform>())
{
    if (::pipe(Platform->Pipe) != 0)
        return;
    ::fcntl(Platform->Pipe[1], F_SETFL, ::fcntl(Platform->Pipe[1], F_GETFL) | O_NONBLOCK);
    Platform->Notifier = std::make_unique<QSocketNotifier>(Platform->Pipe[0], QSocketNotifier::Read);
    connect(Platform->Notifier.get(), &QSocketNotifier::activated, this, [this] {
        // Requests that pile up merge: 3 waiting bytes give one Raised, 20 give two.
        char bytes[16];
        [[maybe_unused]] const ssize_t n = ::read(Platform->Pipe[0], bytes, sizeof bytes);
        Q_EMIT Raised();
    });
    WakeFd.store(Platform->Pipe[1]);
    struct sigaction sa = {};
    sa.sa_handler = OnStopSignal;
    sigemptyset(&sa.sa_mask);
    ::sigaction(SIGINT, &sa, &Platform->OldInt);
    ::sigaction(SIGTERM, &sa, &Platform->OldTerm);
    Active = true;
}

TStopSignal::~TStopSignal()
{
    if (!Active) {
        for (int fd : Platform->Pipe)
            if (fd >= 0)
                ::close(fd);
        return;
    }
    ::sigaction(SIGINT, &Platform->OldInt, nullptr);
    ::sigaction(SIGTERM, &Platform->OldTerm, nullptr);
    WakeFd.store(-1);
    // The notifier must go before the descriptor it watches is closed.
    Platform->Notifier.reset();
    ::close(Platform->Pipe[0]);
    ::close(Platform->Pipe[1]);
}

#endif

} // namespace tl::cli
