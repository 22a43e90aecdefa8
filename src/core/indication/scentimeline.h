#pragma once

#include "indication/scenstore.h"

#include <QList>

namespace tl {

// What a light scenario shows at one moment of its playing.
struct TScenFrame
{
    TColor Color = 0;  // as HSVToColor gives it from the step's words; black once ended
    int Step = 0;      // 1..15, 0 once the scenario has ended (or has nothing to show)
    int Pass = 0;      // 1.., 0 once ended
    qint64 Until = -1; // the time (ms from the start) the frame changes; -1: never
    bool Ended = true;
    friend bool operator==(const TScenFrame &, const TScenFrame &) = default;
};

// The playing of one light scenario as the reader plays it: each step's colour for its
// duration, the whole sequence 1 + Repeats times, or for ever when Repeats is 254. A step
// of 0 ms is never seen. A scenario with no steps, a damaged step count or no step of
// any length has nothing to show and has ended at once.
class TScenTimeline
{
public:
    TScenTimeline() = default;
    explicit TScenTimeline(const TLightScen &scen);

    bool Endless() const { return IsEndless; }
    int Passes() const { return PassCount; } // 0 when endless
    qint64 PassLength() const { return CycleLength; }
    qint64 Length() const; // -1 when endless
    // The frame at `ms` milliseconds after the start (times before 0 count as 0).
    TScenFrame At(qint64 ms) const;
    // The colour shown before playing: the first step that lasts, black when none does.
    TColor Still() const;

private:
    struct TSpan
    {
        TColor Color;
        int Step;
        qint64 Start;
        qint64 End;
    };
    QList<TSpan> Spans; // the steps that last, in order, on one pass
    qint64 CycleLength = 0;
    int PassCount = 0;
    bool IsEndless = false;
};

} // namespace tl
