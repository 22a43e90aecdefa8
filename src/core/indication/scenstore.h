#pragma once

#include "indication/rgbhsv.h"

#include <QString>
#include <QStringView>

#include <array>
#include <span>

namespace tl {

constexpr int ScenCount = 20;           // light scenarios and sound scenarios, each numbered 1..20
constexpr int MaxScenSteps = 15;        // steps a scenario can hold
constexpr int LightScenHexLength = 248; // 124 bytes of the reader's image
constexpr int SoundScenHexLength = 96;  // 48 bytes
constexpr quint16 EndlessRepeats = 254;

constexpr bool IsScenNumber(int n)
{
    return n >= 1 && n <= ScenCount;
}

// One step of a light scenario: an HSV colour on the percent scale and how long it shows.
struct TLightStep
{
    quint16 H = 0;
    quint16 S = 0;
    quint16 V = 0;
    quint16 Duration = 0; // milliseconds
    friend bool operator==(const TLightStep &, const TLightStep &) = default;
};

// One light scenario: 62 16-bit words in the reader (count, 15 steps of four words, repeats).
// Steps beyond StepCount keep whatever they held; they are never sent.
struct TLightScen
{
    quint16 StepCount = 0; // 0..15 when sound
    std::array<TLightStep, MaxScenSteps> Steps{};
    quint16 Repeats = 0; // 254: endless

    // Step i, counted from 1 as everywhere in the program.
    TLightStep &Step(int i) { return Steps[size_t(i - 1)]; }
    const TLightStep &Step(int i) const { return Steps[size_t(i - 1)]; }
    friend bool operator==(const TLightScen &, const TLightScen &) = default;
};

// One sound scenario: 48 bytes whose meaning belongs to the reader; passed through unchanged.
struct TSoundScen
{
    quint8 StepCount = 0; // 0..15 when sound
    quint8 Param = 0;
    std::array<std::array<quint8, 3>, MaxScenSteps> Steps{};
    quint8 EndByte = 0; // stands right after the last used step in the image

    std::array<quint8, 3> &Step(int i) { return Steps[size_t(i - 1)]; }
    const std::array<quint8, 3> &Step(int i) const { return Steps[size_t(i - 1)]; }
    friend bool operator==(const TSoundScen &, const TSoundScen &) = default;
};

// Hex images of a single scenario, as the reader keeps them (words low byte first).
// The store's Get/Set methods are these plus the scenario number; the emulator and tlctl
// use them on scenarios of their own.
QString LightScenToHex(const TLightScen &scen);                    // always 248 characters
bool LightScenFromHex(const QString &text, TLightScen &scen);      // SetLightStr's rules
QString SoundScenToHex(const TSoundScen &scen, bool pad);          // 96 characters when padded
bool SoundScenFromHex(QString text, TSoundScen &scen, bool exact); // SetSoundStr's rules

// The simple colours of the indication page are not stored apart: each is written into
// fixed steps of fixed scenarios.
enum class TSimpleColor { Accept, NotAccept, Wait, WRG, VertoAuto };
struct TScenStepRef
{
    int Scen; // 1..20
    int Step; // 1..15
};
// The (scenario, step) pairs a simple colour is written into, in writing order; the
// colour is read back from the first pair (VertoAuto is never read back).
std::span<const TScenStepRef> SimpleColorPairs(TSimpleColor color);
// Every simple colour in the order the bindings are written (accept, refusal, waiting,
// WIEGAND, automatic).
constexpr std::array<TSimpleColor, 5> AllSimpleColors = {
    TSimpleColor::Accept, TSimpleColor::NotAccept, TSimpleColor::Wait, TSimpleColor::WRG, TSimpleColor::VertoAuto};

// The 20 light and 20 sound scenarios the program holds for one reader. One object, owned
// by whoever runs the session (the controller, a test, a tlctl command), never a global.
// Not locked: the worker thread writes it only while the window waits for it.
class TScenStore
{
public:
    // Scenario n, 1..20 (asserted).
    TLightScen &Light(int n);
    const TLightScen &Light(int n) const;
    TSoundScen &Sound(int n);
    const TSoundScen &Sound(int n) const;
    // Every scenario empty, as at start.
    void Clear();

    // Hex texts. Get: empty text for n outside 1..20. Set: true when the store was changed
    // (or cleared); a text of the wrong length or an impossible step count is refused
    // silently (false) and the scenario stays as it was. An empty text clears (sound: with
    // exact set).
    QString GetLightStr(int n) const;
    bool SetLightStr(int n, const QString &text);
    QString GetSoundStr(int n, bool pad) const;
    bool SetSoundStr(int n, const QString &text, bool exact);

    // Step k of light scenario n. Set gives an empty scenario one step first; Get is
    // black (0) for a step not in use.
    void SetColorScen(int n, TColor color, int k);
    TColor GetColorScen(int n, int k) const;

    void SetSimpleColor(TSimpleColor which, TColor color);
    TColor GetSimpleColor(TSimpleColor which) const; // VertoAuto: the colour of its pair
    void SetAcceptColor(TColor c) { SetSimpleColor(TSimpleColor::Accept, c); }
    void SetNotAcceptColor(TColor c) { SetSimpleColor(TSimpleColor::NotAccept, c); }
    void SetWaitColor(TColor c) { SetSimpleColor(TSimpleColor::Wait, c); }
    void SetWRGColor(TColor c) { SetSimpleColor(TSimpleColor::WRG, c); }
    void SetVertoAutoColor(TColor c) { SetSimpleColor(TSimpleColor::VertoAuto, c); }
    TColor GetAcceptColor() const { return GetSimpleColor(TSimpleColor::Accept); }
    TColor GetNotAcceptColor() const { return GetSimpleColor(TSimpleColor::NotAccept); }
    TColor GetWaitColor() const { return GetSimpleColor(TSimpleColor::Wait); }
    TColor GetWRGColor() const { return GetSimpleColor(TSimpleColor::WRG); }

    // The standard sound is sound scenario 1, taken unpadded and padded with "F" on entry.
    void SetStandardSoundStr(const QString &text) { SetSoundStr(1, text, false); }
    QString GetStandardSoundStr() const { return GetSoundStr(1, false); }

    // The built-in default light scenarios (DefaultLightScens) into the store.
    void LoadDefaultLightScens();

private:
    std::array<TLightScen, ScenCount> LightScens{};
    std::array<TSoundScen, ScenCount> SoundScens{};
};

// One built-in default light scenario.
struct TComplexLightScheme
{
    qint32 Number; // scenario 1..20
    quint16 Repeats;
    qint32 StepCount; // steps in Text, for information only
    QStringView Text; // scenario text, "%0,100,100:270; %0,0,0:270"
};
extern const std::array<TComplexLightScheme, ScenCount> DefaultLightScens;

// Scenario text: steps separated by ";", each a colour text and a duration in ms
// separated by ":". Takes one step from the front of `text` (which loses it); true when a
// step with a non-empty colour text and an integer duration was taken.
bool ParseScenStep(QString &text, QString &colorText, int &duration);

// Fills the steps of `scen` from a scenario text; StepCount becomes the number of steps
// taken, Repeats is left alone. At most 15 steps are taken; a step that does not parse
// (bad colour text, bad or out-of-range duration) ends the text there and is logged at
// level 2. Returns the step count; `error`, when given, receives why the text ended early
// (empty when the whole text was taken).
int LightScenFromText(const QString &text, TLightScen &scen, QString *error = nullptr);

// True when the scenario is fit for the editor: 1..15 steps, each with a valid HSV.
bool IsValidLightScen(const TLightScen &scen);
// Cuts the scenario at its first invalid step (keeping at least one) and zeroes the rest.
void RepairLightScen(TLightScen &scen);
// Why light scenario n cannot go to the reader as it is: the first of its steps whose
// colour is outside the HSV ranges, named with that colour; empty when every step is in
// range. The reader would show such a colour as some other one.
QString LightScenRangeError(int n, const TLightScen &scen);

// Display name of light scenario n (1..20) from the string table; empty outside.
QString LightScenNames(int n);

} // namespace tl
