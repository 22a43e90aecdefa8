#pragma once

#include <QString>

#include <optional>

namespace tl {

// Every wait and every count of attempts of the link in one place: what the reader
// sees by default, and what a test (or a slow line) may shorten or stretch.
struct TLinkTimings
{
    // How long the header and then the body of an answer may take to arrive.
    int AnswerTimeoutMs = 1000;
    // Each port read of an exchange waits up to this; it is also the longest the link
    // goes on draining a line that keeps sending after a failed attempt.
    int DrainReadMs = 1000;
    // Pause after a failed attempt that will be retried. The link spends it reading
    // what is still on its way, and goes on until the line has been quiet for
    // QuietGapMs (at 115200 baud a character takes about 0.09 ms).
    int RetryPauseMs = 100;
    int QuietGapMs = 5;
    // A frame whose answer's header failed is retried this many times; one whose body
    // came short or was refused, BodyRetries times. The failures count together: past
    // either limit the link gives up and drops the queue.
    int HeaderRetries = 3;
    int BodyRetries = 2;
    // Sleep of the worker while it has nothing to do (a new request ends it early).
    int IdlePauseMs = 50;
    // Sleep after each accepted answer and between the pieces of a block write.
    int AnswerPauseMs = 20;
    // Sleep after "#BIN\r", while the reader switches to binary mode.
    int BinModePauseMs = 50;
    // Block writes: each port read waits up to BlockReadMs, the piece's answer may take
    // BlockAnswerTimeoutMs, and a failed piece is followed by BlockFailPauseMs.
    int BlockReadMs = 2000;
    int BlockAnswerTimeoutMs = 1000;
    int BlockFailPauseMs = 500;
    // Before each piece the line is read up to BlockStrayReads times while bytes keep
    // coming; BlockStrayLimit reads that brought bytes fail the piece.
    int BlockStrayReads = 11;
    int BlockStrayLimit = 10;
    // A reader that restarts is looked for every ReconnectIntervalMs, at most
    // ReconnectAttempts times.
    int ReconnectIntervalMs = 1000;
    int ReconnectAttempts = 3;
    // While a restart is followed, a port that opens before the reader is back (one
    // that stays while it restarts) is polled: each attempt after a fresh "#BIN" waits
    // this long for an answer (at most AnswerTimeoutMs), until something answers or the
    // reconnect's time (ReconnectIntervalMs x ReconnectAttempts) has passed.
    int RestartPollMs = 200;
    // The error dot stays this long after the last failed attempt.
    int ErrorDotMs = 900;
    // How long stopping the worker may wait for it to end.
    int StopWaitMs = 2000;

    // Reads "key=ms,key=ms" over the defaults (keys: answer, drain, retry, quiet, pause, bin,
    // block-read, block-answer, block-fail, reconnect, attempts, poll, dot, stop, and the
    // counts header-retries, body-retries, idle, block-stray-reads, block-stray-limit);
    // nullopt when a key or a value is not understood.
    static std::optional<TLinkTimings> FromText(const QString &text);
    // The defaults, changed by the environment variable TL_LINK_TIMINGS when it is set
    // and well formed.
    static TLinkTimings FromEnvironment();

    friend bool operator==(const TLinkTimings &, const TLinkTimings &) = default;
};

} // namespace tl
