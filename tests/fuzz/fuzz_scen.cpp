// Scenario files and scenario texts: the file's lines, the store's hex texts and the
// editor's "COLOUR:MS; ..." text.
#include "fuzzinput.h"

#include "indication/scenfile.h"
#include "indication/scenstore.h"

// Light texts, sound texts and the editor's text are tried on the same bytes, one after the other,
// so one input exercises all three parsers. What a text turns into is not judged; the checks hold
// for any input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace tl;
    fuzz::TInput in(data, size);
    // The first byte picks the scenario: 0 % 22 = 0 and 21 % 22 = 21 lie just outside 1..20, and
    // 22 wraps back to 0.
    const int n = in.Byte() % 22; // 1..20 and the edges outside
    const QByteArray bytes = in.Rest();

    // As a scenario file.
    const QString text = JoinCommaText(SplitTextLines(bytes));
    TScenStore store;
    store.LoadDefaultLightScens();
    // A full copy, taken before the first set, is what a refused text is compared with.
    const TScenStore before = store;
    if (store.SetLightStr(n, text)) {
        const QString hex = store.GetLightStr(n);
        fuzz::Check(hex.size() == LightScenHexLength, "a light scenario makes 248 digits");
        fuzz::Check(store.SetLightStr(n, hex) && store.GetLightStr(n) == hex, "a light text reads back the same");
    } else if (n >= 1 && n <= ScenCount) {
        fuzz::Check(store.Light(n) == before.Light(n), "a refused light text changes nothing");
    }
    if (store.SetSoundStr(n, text, true)) {
        const QString hex = store.GetSoundStr(n, true);
        fuzz::Check(hex.size() == SoundScenHexLength, "a sound scenario makes 96 digits");
        fuzz::Check(store.SetSoundStr(n, hex, true) && store.GetSoundStr(n, true) == hex,
                    "a sound text reads back the same");
    }
    store.SetStandardSoundStr(text);

    // As a scenario text of the editor.
    TLightScen scen;
    QString error;
    const int steps = LightScenFromText(QString::fromUtf8(bytes), scen, &error);
    fuzz::Check(steps >= 0 && steps <= MaxScenSteps && scen.StepCount == steps, "at most 15 steps are taken");
    TLightScen back;
    // This holds for an empty scenario too, when no step was taken from the text.
    fuzz::Check(LightScenFromHex(LightScenToHex(scen), back), "a made scenario has a hex image");
    fuzz::Check(LightScenToHex(back) == LightScenToHex(scen), "the image reads back the same");
    IsValidLightScen(scen);
    RepairLightScen(scen);

    QString rest = QString::fromUtf8(bytes);
    QString colour;
    int duration = 0;
    // ParseScenStep() takes a step off the front of rest. The guard bounds the work on a long
    // text; the check below catches a step that takes nothing.
    for (int guard = 0; !rest.isEmpty() && guard < 10000; ++guard) {
        const qsizetype length = rest.size();
        ParseScenStep(rest, colour, duration);
        fuzz::Check(rest.size() < length, "each step taken shortens the text");
    }
    return 0;
}
