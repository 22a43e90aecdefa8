/*
 * Resets the option values, the standard sound and the simple colours in the two objects passed
 * in; a model's defaults must already be in the table, because they are copied at once.
 */
#include "settings/settingsdefaults.h"

#include "indication/scenstore.h"
#include "settings/optiontable.h"

using namespace Qt::StringLiterals;

namespace tl {

void ApplySettingsDefaults(TOptionTable &options, TScenStore &store)
{
    constexpr TColor green = 0x008000; // red in the low byte
    constexpr TColor red = 0x0000FF;
    constexpr TColor black = 0;
    options.ValuesToDefaults();
    store.SetStandardSoundStr(u"000000"_s);
    store.SetAcceptColor(green);
    store.SetNotAcceptColor(red);
    store.SetWaitColor(red);
    store.SetWRGColor(green);
    store.SetVertoAutoColor(black);
}

} // namespace tl
