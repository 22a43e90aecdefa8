/*
 * Converts scenarios between their structs, the reader's hex images and the editable step text,
 * and implements the store that holds them. The hex setters decode into a copy and assign it back
 * only on success, while colours are written straight into steps, the simple ones through the
 * fixed pair tables below. Steps hold HSV on the percent scale, so each TColor is converted on its
 * way in and out. Scenario and step numbers count from 1; the accessors merely assert the scenario
 * number, so the other store methods check it first.
 */
#include "indication/scenstore.h"

#include "lang/strings.h"
#include "log/logging.h"
#include "util/hexutil.h"

#include <exception>

using namespace Qt::StringLiterals;

namespace tl {

namespace {

// The order matters: GetSimpleColor reads the first pair back. Scenarios 12 and 13 are shared with
// NotAcceptPairs, which takes their step 1 while Accept takes step 2.
constexpr TScenStepRef AcceptPairs[] = {{3, 1}, {7, 1}, {9, 1}, {11, 1}, {12, 2}, {13, 2}, {15, 1}, {16, 1}, {17, 1}};
constexpr TScenStepRef NotAcceptPairs[] = {{4, 1}, {8, 1}, {10, 1}, {12, 1}, {13, 1}};
constexpr TScenStepRef WaitPairs[] = {{6, 1}, {5, 1}};
constexpr TScenStepRef WRGPairs[] = {{2, 1}};
constexpr TScenStepRef VertoAutoPairs[] = {{14, 1}};

bool InRange(int n)
{
    return IsScenNumber(n);
}

QString Word(quint16 w)
{
    return ReverseIntToHex(w, 4);
}

// The index counts words, not characters: word 1 is characters 4..7. The low byte comes first, so
// "0201" reads as 258.
quint16 WordAt(const QString &text, int index)
{
    return quint16(ReverseHexToInt(text.mid(index * 4, 4)));
}

quint8 ByteAt(const QString &text, int index)
{
    return quint8(HexToInt(text.mid(index * 2, 2)));
}

QString Byte(quint8 b)
{
    return IntToHex(b, 2);
}

} // namespace

QString LightScenToHex(const TLightScen &scen)
{
    // A larger count would index past Steps. The all-F image returned instead is read back by
    // LightScenFromHex as an empty scenario.
    if (scen.StepCount > MaxScenSteps)
        return QString(LightScenHexLength, u'F');
    QString text;
    text.reserve(LightScenHexLength);
    text += Word(scen.StepCount);
    for (int i = 1; i <= scen.StepCount; ++i) {
        const TLightStep &s = scen.Step(i);
        text += Word(s.H) + Word(s.S) + Word(s.V) + Word(s.Duration);
    }
    // The repeat count follows the last used step; unused steps are filled with FF.
    text += Word(scen.Repeats);
    // An unused step is four words, 16 digits. With one step: 4 for the count, 16 for the step, 4
    // for the repeats and 14 * 16 = 224 of filler make 248.
    text += QString((MaxScenSteps - scen.StepCount) * 16, u'F');
    return text;
}

bool LightScenFromHex(const QString &text, TLightScen &scen)
{
    // Length and digits are checked before anything is written, so WordAt below never meets a
    // short or non-hex text. An empty text passes and is treated as an all-FF image.
    if ((!text.isEmpty() && text.size() != LightScenHexLength) || FirstNonHexDigit(text) >= 0)
        return false;
    const quint16 count = text.isEmpty() ? 0xFFFF : WordAt(text, 0);
    if (count <= MaxScenSteps) {
        scen.StepCount = count;
        // Runs over the words after the count. With two steps the loop takes words 1..8 and leaves
        // w at 9, where the repeat count stands.
        int w = 1;
        for (int i = 1; i <= count; ++i) {
            TLightStep &s = scen.Step(i);
            s.H = WordAt(text, w++);
            s.S = WordAt(text, w++);
            s.V = WordAt(text, w++);
            s.Duration = WordAt(text, w++);
        }
        scen.Repeats = WordAt(text, w);
        return true;
    }
    if (count == 0xFFFF) { // the image of an empty scenario is all FF
        scen.StepCount = 0;
        scen.Repeats = 0;
        return true;
    }
    return false;
}

QString SoundScenToHex(const TSoundScen &scen, bool pad)
{
    if (scen.StepCount > MaxScenSteps)
        return QString(SoundScenHexLength, u'F');
    QString text;
    text.reserve(SoundScenHexLength);
    text += Byte(scen.StepCount) + Byte(scen.Param);
    for (int i = 1; i <= scen.StepCount; ++i)
        for (quint8 b : scen.Step(i))
            text += Byte(b);
    text += Byte(scen.EndByte);
    // Unpadded, the text has 6 + 6 * StepCount digits: two steps give 18. The filler, three bytes
    // for each unused step, brings it to 96.
    if (pad)
        text += QString((MaxScenSteps - scen.StepCount) * 6, u'F');
    return text;
}

bool SoundScenFromHex(QString text, TSoundScen &scen, bool exact)
{
    // Lets an unpadded text from SoundScenToHex be read back. An empty text becomes all F here and
    // so clears the scenario; a text that is too long is still refused below.
    if (!exact && text.size() < SoundScenHexLength)
        text = text.leftJustified(SoundScenHexLength, u'F');
    if ((!text.isEmpty() && text.size() != SoundScenHexLength) || FirstNonHexDigit(text) >= 0)
        return false;
    const quint8 count = text.isEmpty() ? 0xFF : ByteAt(text, 0);
    if (count <= MaxScenSteps) {
        scen.StepCount = count;
        scen.Param = ByteAt(text, 1);
        // Byte 0 is the count and byte 1 is Param, so steps start at 2. With two steps they take
        // bytes 2..7 and EndByte is byte 8.
        int b = 2;
        for (int i = 1; i <= count; ++i)
            for (quint8 &x : scen.Step(i))
                x = ByteAt(text, b++);
        scen.EndByte = ByteAt(text, b);
        return true;
    }
    if (count == 0xFF) {
        scen.StepCount = 0;
        scen.Param = 0;
        scen.EndByte = 0;
        return true;
    }
    return false;
}

// The span refers to the constant tables above, so it stays valid after the return and callers
// need not copy it.
std::span<const TScenStepRef> SimpleColorPairs(TSimpleColor color)
{
    switch (color) {
    case TSimpleColor::Accept:
        return AcceptPairs;
    case TSimpleColor::NotAccept:
        return NotAcceptPairs;
    case TSimpleColor::Wait:
        return WaitPairs;
    case TSimpleColor::WRG:
        return WRGPairs;
    case TSimpleColor::VertoAuto:
        return VertoAutoPairs;
    }
    return {};
}

TLightScen &TScenStore::Light(int n)
{
    // Q_ASSERT vanishes in release builds, and n = 0 would then wrap to a huge index. Code that
    // takes a number from outside has to check it before calling.
    Q_ASSERT(InRange(n));
    return LightScens[size_t(n - 1)];
}

const TLightScen &TScenStore::Light(int n) const
{
    Q_ASSERT(InRange(n));
    return LightScens[size_t(n - 1)];
}

TSoundScen &TScenStore::Sound(int n)
{
    Q_ASSERT(InRange(n));
    return SoundScens[size_t(n - 1)];
}

const TSoundScen &TScenStore::Sound(int n) const
{
    Q_ASSERT(InRange(n));
    return SoundScens[size_t(n - 1)];
}

void TScenStore::Clear()
{
    LightScens = {};
    SoundScens = {};
}

QString TScenStore::GetLightStr(int n) const
{
    if (!InRange(n))
        return QString();
    try {
        return LightScenToHex(Light(n));
    } catch (const std::exception &e) {
        LogError(u"GetLightStr: "_s, e);
        return QString();
    }
}

bool TScenStore::SetLightStr(int n, const QString &text)
{
    if (!InRange(n))
        return false;
    try {
        // Decoded into a copy so that a failure half-way leaves the scenario as it was.
        TLightScen scen = Light(n);
        if (!LightScenFromHex(text, scen))
            return false;
        Light(n) = scen;
        return true;
    } catch (const std::exception &e) {
        LogError(u"SetLightStr: "_s, e);
        return false;
    }
}

QString TScenStore::GetSoundStr(int n, bool pad) const
{
    if (!InRange(n))
        return QString();
    try {
        return SoundScenToHex(Sound(n), pad);
    } catch (const std::exception &e) {
        LogError(u"GetSoundStr: "_s, e);
        return QString();
    }
}

bool TScenStore::SetSoundStr(int n, const QString &text, bool exact)
{
    if (!InRange(n))
        return false;
    try {
        TSoundScen scen = Sound(n);
        if (!SoundScenFromHex(text, scen, exact))
            return false;
        Sound(n) = scen;
        return true;
    } catch (const std::exception &e) {
        LogError(u"SetSoundStr: "_s, e);
        return false;
    }
}

// Changes only the colour: Duration stays as the slot held it, which is 0 after Clear(). A step k
// that is not in use is ignored without a log entry.
void TScenStore::SetColorScen(int n, TColor color, int k)
{
    if (!InRange(n)) {
        Log(2, u"SetColorScen: scenario %1 is out of range"_s.arg(n));
        return;
    }
    const THSV hsv = ColorToHSV(color);
    TLightScen &scen = Light(n);
    if (scen.StepCount == 0)
        scen.StepCount = 1;
    // The upper limit on StepCount matters because Light(n) hands out a writable reference,
    // through which a count above the array size could have been stored.
    if (k >= 1 && k <= scen.StepCount && scen.StepCount <= MaxScenSteps) {
        TLightStep &s = scen.Step(k);
        s.H = quint16(hsv.H);
        s.S = quint16(hsv.S);
        s.V = quint16(hsv.V);
    }
}

// The colour may differ slightly from the one set, since steps keep whole percents: 0x010101 has V
// = 1 of 255, which rounds to 0 percent and reads back as black.
TColor TScenStore::GetColorScen(int n, int k) const
{
    if (!InRange(n)) {
        Log(2, u"GetColorScen: scenario %1 is out of range"_s.arg(n));
        return 0;
    }
    const TLightScen &scen = Light(n);
    if (k < 1 || k > scen.StepCount || scen.StepCount > MaxScenSteps)
        return 0;
    const TLightStep &s = scen.Step(k);
    return HSVToColor(s.H, s.S, s.V);
}

void TScenStore::SetSimpleColor(TSimpleColor which, TColor color)
{
    for (const TScenStepRef &p : SimpleColorPairs(which))
        SetColorScen(p.Scen, color, p.Step);
}

TColor TScenStore::GetSimpleColor(TSimpleColor which) const
{
    const TScenStepRef p = SimpleColorPairs(which).front();
    return GetColorScen(p.Scen, p.Step);
}

void TScenStore::LoadDefaultLightScens()
{
    for (const TComplexLightScheme &row : DefaultLightScens) {
        if (!InRange(row.Number))
            continue;
        TLightScen &scen = Light(row.Number);
        // Set here because LightScenFromText leaves Repeats alone. The row's StepCount is not
        // used; the count comes from parsing the text.
        scen.Repeats = row.Repeats;
        LightScenFromText(row.Text.toString(), scen);
    }
}

const std::array<TComplexLightScheme, ScenCount> DefaultLightScens = {{
    {1, 0, 1, u"%5,100,75:1000"},
    {2, 254, 1, u"%120,100,100:1000"},
    {3, 254, 1, u"%120,100,100:1000"},
    {4, 254, 1, u"%0,100,100:1000"},
    {5, 254, 1, u"%0,100,100:1000"},
    {6, 254, 1, u"%0,100,100:1000"},
    {7, 0, 1, u"%120,100,100:1000"},
    {8, 0, 2, u"%0,100,100:270; %0,0,0:270"},
    {9, 0, 2, u"%120,100,100:270; %0,0,0:270"},
    {10, 0, 2, u"%0,100,100:540; %0,0,0:540"},
    {11, 0, 2, u"%120,100,100:540; %0,0,0:540"},
    {12, 0, 2, u"%0,100,100:270; %120,100,100:270"},
    {13, 0, 2, u"%0,100,100:540; %120,100,100:540"},
    {14, 0, 1, u"%0,0,0:100"},
    {15, 0, 1, u"%120,100,100:500"},
    {16, 0, 1, u"%120,100,100:500"},
    {17, 0, 1, u"%120,100,100:500"},
    {18, 0, 1, u"%240,0,100:500"},
    {19, 0, 1, u"%0,100,100:135"},
    {20, 0, 1, u"%0,0,0:100"},
}};

namespace {

// The step in front of the first ";" (the whole text when there is none), trimmed; the
// text loses it and its ";".
QString TakeScenItem(QString &text)
{
    const qsizetype semi = text.indexOf(u';');
    QString item = (semi < 0 ? text : text.left(semi)).trimmed();
    text.remove(0, semi < 0 ? text.size() : semi + 1);
    return item;
}

// A duration that is not an integer becomes -1 and is refused, and so is a literal "-1". Other
// negatives such as "-5" return true, so the caller has to check the range.
bool ParseScenItem(const QString &item, QString &colorText, int &duration)
{
    colorText.clear();
    duration = 0;
    const qsizetype colon = item.indexOf(u':');
    if (colon < 0)
        return false;
    colorText = item.left(colon).trimmed();
    bool ok = false;
    duration = item.mid(colon + 1).trimmed().toInt(&ok, 10);
    if (!ok)
        duration = -1;
    return !colorText.isEmpty() && duration != -1;
}

} // namespace

// The step is removed from the text even when it does not parse, so a caller looping until the
// text is empty still moves forward.
bool ParseScenStep(QString &text, QString &colorText, int &duration)
{
    return ParseScenItem(TakeScenItem(text), colorText, duration);
}

// Steps go straight into scen as they are parsed. If the third step is bad, the first two stay,
// StepCount becomes 2 and the later slots keep their old content; a bad first step leaves the
// count at 0.
int LightScenFromText(const QString &text, TLightScen &scen, QString *error)
{
    QString rest = text;
    QString why;
    int count = 0;
    while (!rest.trimmed().isEmpty()) {
        // TakeScenItem cuts the item off rest, so the earlier text is kept for the message about
        // left-out steps.
        const QString before = rest;
        const QString item = TakeScenItem(rest);
        if (item.isEmpty() && rest.trimmed().isEmpty())
            break; // a final ";" ends the list quietly
        // Tested after the check for a trailing ";", so fifteen steps followed by spare separators
        // at the end are not reported as too many.
        if (count == MaxScenSteps) {
            why = u"more than %1 steps; the rest is left out: %2"_s.arg(MaxScenSteps).arg(before.trimmed());
            break;
        }
        QString colorText;
        int duration = 0;
        if (!ParseScenItem(item, colorText, duration)) {
            why = u"step %1 is not COLOUR:DURATION: \"%2\""_s.arg(count + 1).arg(item);
            break;
        }
        if (duration < 0 || duration > 0xFFFF) {
            why = u"step %1: the duration %2 is outside 0..65535"_s.arg(count + 1).arg(duration);
            break;
        }
        THSV hsv;
        try {
            // Going through TColor accepts all three colour text forms but normalises the triple:
            // "%240,0,100" is plain white and is stored as 0,0,100, because a colour without
            // saturation has no hue.
            hsv = ColorToHSV(ColorTextToColor(colorText));
        } catch (const TConvertError &e) {
            why = u"step %1: %2: %3"_s.arg(count + 1).arg(colorText, e.Text());
            break;
        }
        ++count;
        scen.Step(count) = TLightStep{quint16(hsv.H), quint16(hsv.S), quint16(hsv.V), quint16(duration)};
    }
    scen.StepCount = quint16(count);
    if (!why.isEmpty())
        Log(2, u"LightScenFromText: "_s + why);
    if (error)
        *error = why;
    return count;
}

// An empty scenario is not valid here, although LightScenFromHex accepts one. The fields are
// unsigned, so in practice only the upper limits 360, 100 and 100 can fail.
bool IsValidLightScen(const TLightScen &scen)
{
    if (scen.StepCount < 1 || scen.StepCount > MaxScenSteps)
        return false;
    for (int i = 1; i <= scen.StepCount; ++i) {
        const TLightStep &s = scen.Step(i);
        if (!IsValidHSV(s.H, s.S, s.V))
            return false;
    }
    return true;
}

void RepairLightScen(TLightScen &scen)
{
    if (scen.StepCount < 1 || scen.StepCount > MaxScenSteps)
        scen.StepCount = 1;
    // One past the last step means that no bad step was found; the count then stays as it is and
    // only unused slots are zeroed.
    int first = scen.StepCount + 1;
    for (int i = 1; i <= scen.StepCount; ++i) {
        const TLightStep &s = scen.Step(i);
        if (!IsValidHSV(s.H, s.S, s.V)) {
            first = i;
            break;
        }
    }
    // With five steps and the third one bad, first is 3, the count becomes 2 and steps 3..15 are
    // zeroed. If step 1 is bad the count stays at 1 and that step turns into black with duration
    // 0.
    scen.StepCount = quint16(first == 1 ? 1 : first - 1);
    for (int i = first; i <= MaxScenSteps; ++i)
        scen.Step(i) = TLightStep{};
}

QString LightScenRangeError(int n, const TLightScen &scen)
{
    // The count may exceed the array, so it is capped before indexing. With no steps there is
    // nothing to check and the result is empty.
    const int steps = qMin(int(scen.StepCount), MaxScenSteps);
    for (int i = 1; i <= steps; ++i) {
        const TLightStep &s = scen.Step(i);
        if (!IsValidHSV(s.H, s.S, s.V))
            return Str(TStr::LightStepOutOfRange).arg(n).arg(i).arg(HSVToText(s.H, s.S, s.V));
    }
    return QString();
}

QString LightScenNames(int n)
{
    if (!InRange(n))
        return QString();
    // Relies on the twenty names being consecutive in TStr, in scenario order: n = 20 is
    // LightScenName1 + 19. Inserting an entry among them would shift the names.
    return Str(TStr(int(TStr::LightScenName1) + n - 1));
}

} // namespace tl
