// The settings file reader on any document.
#include "fuzzinput.h"

#include "indication/scenstore.h"
#include "settings/optiontable.h"
#include "settings/settingsdefaults.h"
#include "settings/settingsfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace tl;
    const QByteArray document(reinterpret_cast<const char *>(data), qsizetype(size));
    TOptionTable options;
    TScenStore store;
    // The defaults give a known state to compare with, and a refused document must leave exactly
    // that.
    ApplySettingsDefaults(options, store);
    const QString before = options.GetOptionsStr();
    TSettingsFileReport report;
    ReadSettingsXml(document, options, store, report);
    if (!report.Applied)
        fuzz::Check(options.GetOptionsStr() == before, "a refused file changes nothing");
    // Checked for applied and refused documents alike.
    fuzz::Check(options.GetOptionsStr().size() == before.size(), "the option string keeps its width");
    report.Text();

    // What was read is written and read back the same.
    TOptionTable again;
    // The second table and store get no ApplySettingsDefaults(), so their values cannot match
    // merely because both sides were given the same defaults.
    TScenStore againStore;
    TSettingsFileReport second;
    // This runs after a refusal as well; then it is the defaults that make the trip.
    ReadSettingsXml(SettingsXml(options, store), again, againStore, second);
    fuzz::Check(second.Whole(), "a written file reads back whole");
    fuzz::Check(again.GetOptionsStr() == options.GetOptionsStr(), "the options survive a save and load");
    fuzz::Check(againStore.GetStandardSoundStr() == store.GetStandardSoundStr(), "the sound survives a save and load");
    return 0;
}
