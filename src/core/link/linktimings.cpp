#include "link/linktimings.h"

#include "log/logging.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace tl {

std::optional<TLinkTimings> TLinkTimings::FromText(const QString &text)
{
    TLinkTimings t;
    const struct
    {
        QLatin1StringView Key;
        int TLinkTimings::*Field;
    } keys[] = {
        {"answer"_L1, &TLinkTimings::AnswerTimeoutMs},
        {"drain"_L1, &TLinkTimings::DrainReadMs},
        {"retry"_L1, &TLinkTimings::RetryPauseMs},
        {"quiet"_L1, &TLinkTimings::QuietGapMs},
        {"pause"_L1, &TLinkTimings::AnswerPauseMs},
        {"bin"_L1, &TLinkTimings::BinModePauseMs},
        {"block-read"_L1, &TLinkTimings::BlockReadMs},
        {"block-answer"_L1, &TLinkTimings::BlockAnswerTimeoutMs},
        {"block-fail"_L1, &TLinkTimings::BlockFailPauseMs},
        {"reconnect"_L1, &TLinkTimings::ReconnectIntervalMs},
        {"attempts"_L1, &TLinkTimings::ReconnectAttempts},
        {"poll"_L1, &TLinkTimings::RestartPollMs},
        {"dot"_L1, &TLinkTimings::ErrorDotMs},
        {"stop"_L1, &TLinkTimings::StopWaitMs},
        {"header-retries"_L1, &TLinkTimings::HeaderRetries},
        {"body-retries"_L1, &TLinkTimings::BodyRetries},
        {"idle"_L1, &TLinkTimings::IdlePauseMs},
        {"block-stray-reads"_L1, &TLinkTimings::BlockStrayReads},
        {"block-stray-limit"_L1, &TLinkTimings::BlockStrayLimit},
    };
    for (const QString &item : text.split(u',', Qt::SkipEmptyParts)) {
        const qsizetype eq = item.indexOf(u'=');
        if (eq < 0)
            return std::nullopt;
        const QString key = item.left(eq).trimmed();
        bool ok = false;
        const int value = item.mid(eq + 1).trimmed().toInt(&ok);
        // An hour is far beyond any wait of the link; zero attempts would never connect.
        if (!ok || value < 0 || value > 3600000)
            return std::nullopt;
        bool known = false;
        for (const auto &k : keys) {
            if (key == k.Key) {
                t.*(k.Field) = value;
                known = true;
            }
        }
        // These must be at least one: zero attempts would never connect, a quiet gap of
        // zero would never end a drain on its own, a stray limit of zero would fail every
        // block piece.
        const bool positive = key == "attempts"_L1 || key == "quiet"_L1 || key == "block-stray-limit"_L1;
        if (!known || (positive && value < 1))
            return std::nullopt;
    }
    return t;
}

TLinkTimings TLinkTimings::FromEnvironment()
{
    const QString text = qEnvironmentVariable("TL_LINK_TIMINGS");
    if (text.isEmpty())
        return {};
    if (const std::optional<TLinkTimings> t = FromText(text))
        return *t;
    Log(2, u"TL_LINK_TIMINGS not understood, the usual timings apply: "_s + text);
    return {};
}

} // namespace tl
