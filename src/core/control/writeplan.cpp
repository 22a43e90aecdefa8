/*
 * Turns the model's change marks into an ordered list of scenarios to write, checks that list
 * against a store, and names memory blocks for reports. FromModel fills the plan, UnfitReason
 * stops at its first light scenario with a range error, and the two name functions need no plan at
 * all.
 */
#include "control/writeplan.h"

#include "control/readermodel.h"
#include "protocol/readermap.h"

using namespace Qt::StringLiterals;

namespace tl {

TWritePlan TWritePlan::FromModel(const TReaderModel &model, bool withOptions)
{
    TWritePlan plan;
    plan.Options = withOptions;
    // Scenario 1 goes first when this mark is set; the contains() test in the loop keeps it from
    // being queued twice.
    if (model.SoundScenChanged)
        plan.Sound << 1;
    for (int n = 1; n <= ScenCount; ++n)
        if (model.SoundMarked(n) && !plan.Sound.contains(n))
            plan.Sound << n;
    // A scenario that holds several simple colours is written once.
    if (model.LightScensChanged)
        for (TSimpleColor color : AllSimpleColors)
            for (const TScenStepRef &pair : SimpleColorPairs(color))
                if (!plan.Light.contains(pair.Scen))
                    plan.Light << pair.Scen;
    for (int n = 1; n <= ScenCount; ++n)
        if (model.LightMarked(n) && !plan.Light.contains(n))
            plan.Light << n;
    return plan;
}

QString TWritePlan::UnfitReason(const TScenStore &store) const
{
    for (const int n : Light)
        if (QString why = LightScenRangeError(n, store.Light(n)); !why.isEmpty())
            return why;
    return QString();
}

QString WriteBlockName(int address)
{
    if (address == OptionBlockAddress)
        return u"options"_s;
    for (int n = 1; n <= ScenCount; ++n) {
        if (address == SoundScenAddress(n))
            return u"sound %1"_s.arg(n);
        if (address == LightScenAddress(n))
            return u"light %1"_s.arg(n);
    }
    return u"memory %1"_s.arg(address);
}

QString UploadBlockName(quint32 address, qint64 count)
{
    const auto hex = [](qint64 v) { return QString::number(v, 16).toUpper().rightJustified(4, u'0'); };
    // Both ends are inclusive: address 0x1000 with count 256 gives 1000..10FF, and a count of 0 is
    // named as one byte.
    return u"samples %1..%2"_s.arg(hex(address), hex(qint64(address) + qMax<qint64>(count, 1) - 1));
}

} // namespace tl
