/*
 * Lays the lasting steps of a light scenario end to end as spans of one pass, then works out what
 * is lit at a given time by arithmetic alone. The constructor fills the spans and totals once; At
 * reduces a time to a pass and a place within it, with no state kept between calls.
 */
#include "indication/scentimeline.h"

#include <algorithm>

namespace tl {

TScenTimeline::TScenTimeline(const TLightScen &scen)
{
    if (scen.StepCount > MaxScenSteps)
        return;
    for (int k = 1; k <= scen.StepCount; ++k) {
        const TLightStep &step = scen.Step(k);
        if (step.Duration == 0)
            continue;
        Spans.append({HSVToColor(step.H, step.S, step.V), k, CycleLength, CycleLength + step.Duration});
        CycleLength += step.Duration;
    }
    if (Spans.isEmpty())
        return;
    IsEndless = scen.Repeats == EndlessRepeats;
    PassCount = IsEndless ? 0 : scen.Repeats + 1;
}

qint64 TScenTimeline::Length() const
{
    return IsEndless ? -1 : CycleLength * PassCount;
}

TScenFrame TScenTimeline::At(qint64 ms) const
{
    TScenFrame frame;
    // No spans also means CycleLength is 0, so this return guards the divisions below.
    if (Spans.isEmpty())
        return frame;
    ms = std::max<qint64>(ms, 0);
    const qint64 pass = ms / CycleLength;
    if (!IsEndless && pass >= PassCount) {
        frame.Until = -1;
        return frame;
    }
    // Ends are exclusive: with steps of 100, 0 and 50 ms, time 100 falls in step 3, which lasts
    // until 150.
    const qint64 within = ms % CycleLength;
    // The span whose end is the first past `within`.
    const auto span =
        std::upper_bound(Spans.cbegin(), Spans.cend(), within, [](qint64 t, const TSpan &s) { return t < s.End; });
    frame.Color = span->Color;
    frame.Step = span->Step;
    frame.Pass = int(pass) + 1;
    frame.Until = pass * CycleLength + span->End;
    frame.Ended = false;
    return frame;
}

TColor TScenTimeline::Still() const
{
    return Spans.isEmpty() ? TColor(0) : Spans.first().Color;
}

} // namespace tl
