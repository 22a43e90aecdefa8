#pragma once

namespace tl {

class TOptionTable;
class TScenStore;

// The model half of the settings page's reset: every option to its default (the
// table's own, or a model's after SetDefaultOptions), the standard sound emptied,
// accept and WIEGAND green (0, 128, 0), refusal and waiting red, automatic indication
// black. The page then shows the result.
void ApplySettingsDefaults(TOptionTable &options, TScenStore &store);

} // namespace tl
