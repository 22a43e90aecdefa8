/*
 * Pins down the scenario store: how light and sound scenarios turn into hex images and back, how
 * the simple colours reach into several scenarios at once, and how scenario text is parsed,
 * validated and repaired. A light image is a little-endian count, the used steps, the repeats and
 * then F up to full length; a sound image is built the same way from bytes, with an end byte after
 * the last step. Setters check a text before they take it, so the refusal tests fill a scenario
 * first and then look for its old content.
 */
#include "indication/scenstore.h"
#include "lang/strings.h"
#include "recordinglog.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace tl;

namespace {

// One light step is four 16-bit words (hue, saturation, value, duration), which makes 16 hex
// digits.
QString Fill(int unusedSteps)
{
    return QString(unusedSteps * 16, u'F');
}

// Low byte first: 0200 is two steps, 6400 is 100 and 0E01 is 0x010E, or 270. The repeats word
// follows the last used step directly, ahead of the fill: 4 + 32 + 4 + 13 * 16 = 248 digits.
const QString Default8 = u"0200"_s + u"0000640064000E01"_s + u"0000000000000E01"_s + u"0000"_s + Fill(13);

// A valid scenario whose words all differ, so that a swapped or lost word shows in a comparison.
// Tests that expect 3 steps and 5 repeats are looking for this one, untouched.
TLightScen ThreeSteps()
{
    TLightScen s;
    s.StepCount = 3;
    s.Step(1) = {10, 20, 30, 100};
    s.Step(2) = {40, 50, 60, 200};
    s.Step(3) = {70, 80, 90, 300};
    s.Repeats = 5;
    return s;
}

} // namespace

class TestScenStore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void emptyImages()
    {
        TScenStore store;
        // Numbers outside 1 to 20 give an empty string, which differs from the image of an empty
        // scenario.
        QCOMPARE(store.GetLightStr(0), QString());
        QCOMPARE(store.GetLightStr(21), QString());
        QCOMPARE(store.GetSoundStr(0, true), QString());
        QCOMPARE(store.GetLightStr(1), u"00000000"_s + Fill(15));
        QCOMPARE(store.GetLightStr(1).size(), LightScenHexLength);
        // The flag chooses padding. Without it an empty sound is three zero bytes (count,
        // parameter, end byte); with it, 15 unused steps of 6 digits follow, 90 F in all.
        QCOMPARE(store.GetSoundStr(20, false), u"000000"_s);
        QCOMPARE(store.GetSoundStr(20, true), u"000000"_s + QString(90, u'F'));
    }

    void defaultScenarioEight()
    {
        TScenStore store;
        store.LoadDefaultLightScens();
        QCOMPARE(store.GetLightStr(8), Default8);
        const TLightScen &s8 = store.Light(8);
        QCOMPARE(s8.StepCount, 2);
        QCOMPARE(s8.Step(1), (TLightStep{0, 100, 100, 270}));
        QCOMPARE(s8.Step(2), (TLightStep{0, 0, 0, 270}));
        QCOMPARE(s8.Repeats, 0);
        const TLightScen &s2 = store.Light(2);
        QCOMPARE(s2.StepCount, 1);
        QCOMPARE(s2.Step(1), (TLightStep{120, 100, 100, 1000}));
        QCOMPARE(s2.Repeats, EndlessRepeats);
        // Scenario 1's colour goes through the colour texts: %5,100,75 stays 5,100,75.
        QCOMPARE(store.Light(1).Step(1), (TLightStep{5, 100, 75, 1000}));
        // Holds the loaded store against the table it came from, and requires that all default
        // scenarios pass the validity check.
        for (const TComplexLightScheme &row : DefaultLightScens) {
            QCOMPARE(store.Light(row.Number).StepCount, row.StepCount);
            QCOMPARE(store.Light(row.Number).Repeats, row.Repeats);
            QVERIFY(IsValidLightScen(store.Light(row.Number)));
        }
    }

    // With all 15 steps in use, 4 + 240 + 4 digits already make the full length, so the repeats
    // word ends the image.
    void fifteenStepsHaveNoFill()
    {
        TScenStore store;
        TLightScen &s = store.Light(3);
        s.StepCount = 15;
        for (int i = 1; i <= 15; ++i)
            s.Step(i) = {quint16(i), 1, 2, 3};
        s.Repeats = 0xABCD;
        const QString text = store.GetLightStr(3);
        QCOMPARE(text.size(), LightScenHexLength);
        // The step words are small (hue 15 is 0F00), so a run of FFFF could come only from fill.
        QVERIFY(!text.contains(u"FFFF"_s));
        // 0xABCD is written low byte first, as CDAB.
        QVERIFY(text.endsWith(u"CDAB"_s));
        TScenStore other;
        QVERIFY(other.SetLightStr(4, text));
        QCOMPARE(other.Light(4), s);
    }

    void setLightStr_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("stepCount");
        QTest::addColumn<int>("repeats");
        // An image of nothing but F counts as cleared and is accepted, although its count word
        // would read 0xFFFF. An empty text clears as well.
        QTest::newRow("all FF clears") << 5 << QString(248, u'F') << true << 0 << 0;
        QTest::newRow("empty clears") << 5 << QString() << true << 0 << 0;
        QTest::newRow("247 characters") << 5 << Default8.left(247) << false << 3 << 5;
        QTest::newRow("249 characters") << 5 << Default8 + u"0"_s << false << 3 << 5;
        // 1000 is 0x0010, or 16, which is above the limit of 15 steps.
        QTest::newRow("count 16") << 5 << u"1000"_s + Default8.mid(4) << false << 3 << 5;
        // 0xFFFE is refused like any other count that is too high; an F-only image is the case
        // that clears.
        QTest::newRow("count FFFE") << 5 << u"FEFF"_s + Default8.mid(4) << false << 3 << 5;
        // The refused numbers have no slot of their own to look at, so the test checks that
        // scenario 5 kept its three steps.
        QTest::newRow("number 0") << 0 << Default8 << false << 3 << 5;
        QTest::newRow("number 21") << 21 << Default8 << false << 3 << 5;
        QTest::newRow("two steps") << 5 << Default8 << true << 2 << 0;
    }
    void setLightStr()
    {
        QFETCH(int, n);
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QFETCH(int, stepCount);
        QFETCH(int, repeats);
        TScenStore store;
        // Filled beforehand, so that both a clear and a refusal can be told from a store that was
        // empty all along.
        store.Light(5) = ThreeSteps();
        QCOMPARE(store.SetLightStr(n, text), accepted);
        QCOMPARE(store.Light(5).StepCount, stepCount);
        QCOMPARE(store.Light(5).Repeats, repeats);
        if (!accepted)
            QCOMPARE(store.Light(5), ThreeSteps());
    }

    void stepsBeyondTheCountKeepTheirWords()
    {
        TScenStore store;
        store.Light(5) = ThreeSteps();
        QVERIFY(store.SetLightStr(5, Default8));
        // The image holds two steps and overwrites just those; step 3 keeps 70, 80, 90, 300 from
        // before, although the count no longer reaches it.
        QCOMPARE(store.Light(5).Step(3), ThreeSteps().Step(3));
        // Step words are taken without range checks; the image carries them unchanged.
        const QString odd = u"0100"_s + u"FFFF6500C8000100"_s + u"0700"_s + Fill(14);
        QVERIFY(store.SetLightStr(6, odd));
        QCOMPARE(store.Light(6).Step(1), (TLightStep{0xFFFF, 101, 200, 1}));
        QCOMPARE(store.Light(6).Repeats, 7);
        QCOMPARE(store.GetLightStr(6), odd);
        QVERIFY(!IsValidLightScen(store.Light(6)));
        // Text that is not hex is refused, and the scenario stays as it was (a typo must
        // not become zeros in the reader).
        const TLightScen before = store.Light(7);
        // Replacing four digits keeps the length at 248, so it is the characters zz that cause the
        // refusal.
        QVERIFY(!store.SetLightStr(7, u"01zz"_s + Default8.mid(4)));
        QCOMPARE(store.Light(7), before);
        QVERIFY(!store.SetSoundStr(2, u"GGXX"_s, false));
    }

    // The counts are set through the mutable references, past the checks of the string setters.
    // The getters must then not walk beyond the 15 steps; they give an image of F at full length,
    // for sound even when no padding is asked for. SetLightStr reads such an image as a clear.
    void damagedCountGivesAllFF()
    {
        TScenStore store;
        store.Light(1).StepCount = 16;
        QCOMPARE(store.GetLightStr(1), QString(248, u'F'));
        store.Sound(1).StepCount = 200;
        QCOMPARE(store.GetSoundStr(1, false), QString(96, u'F'));
    }

    void setSoundStr_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("exact");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("unpadded"); // sound scenario 2 afterwards
        // Count 02, parameter 11, steps AABBCC and 010203, end byte EE: 18 digits, which 78 F
        // bring up to 96.
        const QString two = u"0211AABBCC010203EE"_s;
        const QString twoPadded = two + QString(96 - two.size(), u'F');
        QTest::newRow("000000 padded") << u"000000"_s << false << true << u"000000"_s;
        // In exact mode the text must have all 96 digits or be empty. The same six zeros pass in
        // the row above, where a short text is allowed.
        QTest::newRow("000000 exact") << u"000000"_s << true << false << u"0107A1A2A3E0"_s;
        QTest::newRow("97 characters") << twoPadded + u"F"_s << false << false << u"0107A1A2A3E0"_s;
        QTest::newRow("empty exact clears") << QString() << true << true << u"000000"_s;
        // An empty text padded to full length is all F, which clears, so both modes end with an
        // empty scenario.
        QTest::newRow("empty padded is all F") << QString() << false << true << u"000000"_s;
        QTest::newRow("two steps exact") << twoPadded << true << true << two;
        QTest::newRow("two steps short") << two << false << true << two;
        // Only the count byte is exchanged: 0x10 is 16, again one too many.
        QTest::newRow("count 16") << u"10"_s + twoPadded.mid(2) << true << false << u"0107A1A2A3E0"_s;
        QTest::newRow("count FE") << u"FE"_s + twoPadded.mid(2) << true << false << u"0107A1A2A3E0"_s;
    }
    void setSoundStr()
    {
        QFETCH(QString, text);
        QFETCH(bool, exact);
        QFETCH(bool, accepted);
        QFETCH(QString, unpadded);
        TScenStore store;
        // Gives scenario 2 a known step first; the refused rows expect exactly this text back.
        QVERIFY(store.SetSoundStr(2, u"0107A1A2A3E0"_s, false));
        QCOMPARE(store.SetSoundStr(2, text, exact), accepted);
        QCOMPARE(store.GetSoundStr(2, false), unpadded);
        // The padded form has a fixed length, whatever the setter did before.
        QCOMPARE(store.GetSoundStr(2, true).size(), SoundScenHexLength);
    }

    void soundEndByteFollowsLastStep()
    {
        TScenStore store;
        // The end byte has no fixed place: it comes right after the last used step, here after the
        // third. With fewer steps it would stand further forward.
        QVERIFY(store.SetSoundStr(3, u"0311"_s + u"010203"_s + u"040506"_s + u"070809"_s + u"5A"_s, false));
        QCOMPARE(store.Sound(3).StepCount, 3);
        QCOMPARE(store.Sound(3).Param, 0x11);
        QCOMPARE(store.Sound(3).EndByte, 0x5A);
        QCOMPARE(store.Sound(3).Step(2), (std::array<quint8, 3>{4, 5, 6}));
        store.SetStandardSoundStr(u"0100ABCDEF77"_s);
        QCOMPARE(store.GetStandardSoundStr(), u"0100ABCDEF77"_s);
        // The standard sound is scenario 1 under another name, so setting one changes the other.
        QCOMPARE(store.GetSoundStr(1, true), u"0100ABCDEF77"_s + QString(84, u'F'));
    }

    void simpleColorsOnEmptyStore()
    {
        TScenStore store;
        const TColor green = HSVToColor(120, 100, 100);
        const TColor red = HSVToColor(0, 100, 100);
        store.SetAcceptColor(green);
        // Scenario 12 got one step from its first pair; its step 2 is not in use.
        QCOMPARE(store.Light(12).StepCount, 1);
        QCOMPARE(store.GetColorScen(12, 2), TColor(0));
        // Step 1 now counts as used, but its words are still zero, which is black. It belongs to
        // the refusal colour, set below.
        QCOMPARE(store.GetColorScen(12, 1), TColor(0));
        QCOMPARE(store.GetAcceptColor(), green);
        store.SetNotAcceptColor(red);
        // Scenario 12 serves two colours: refusal writes its step 1 and acceptance its step 2.
        QCOMPARE(store.GetColorScen(12, 1), red);
        QCOMPARE(store.GetNotAcceptColor(), red);
        QCOMPARE(store.GetWaitColor(), TColor(0)); // never set: scenario 6 is empty
        QCOMPARE(store.Light(6).StepCount, 0);
    }

    void simpleColorsWriteEveryPair_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("pairs");
        // Each pair is scenario.step. The test compares the joined text, so the order of the pairs
        // counts too.
        QTest::newRow("accept") << int(TSimpleColor::Accept) << u"3.1 7.1 9.1 11.1 12.2 13.2 15.1 16.1 17.1"_s;
        QTest::newRow("refusal") << int(TSimpleColor::NotAccept) << u"4.1 8.1 10.1 12.1 13.1"_s;
        QTest::newRow("waiting") << int(TSimpleColor::Wait) << u"6.1 5.1"_s;
        QTest::newRow("wiegand") << int(TSimpleColor::WRG) << u"2.1"_s;
        QTest::newRow("auto") << int(TSimpleColor::VertoAuto) << u"14.1"_s;
    }
    void simpleColorsWriteEveryPair()
    {
        QFETCH(int, which);
        QFETCH(QString, pairs);
        const auto color = TSimpleColor(which);
        QStringList got;
        for (const TScenStepRef &p : SimpleColorPairs(color))
            got << u"%1.%2"_s.arg(p.Scen).arg(p.Step);
        QCOMPARE(got.join(u' '), pairs);

        TScenStore store;
        // The defaults are needed here because a step beyond a scenario's count is not written; on
        // an empty store some pairs would be skipped.
        store.LoadDefaultLightScens();
        const TScenStore before = store;
        // A value of 80 is exactly 204 of 255, so the colour converts back to 240, 100, 80 without
        // a rounding difference.
        const TColor blue = HSVToColor(240, 100, 80);
        store.SetSimpleColor(color, blue);
        // Goes through all steps of all scenarios, not just the bound ones, so a stray write
        // anywhere is found. Bound steps take the new colour but keep their duration.
        for (int n = 1; n <= ScenCount; ++n) {
            for (int k = 1; k <= MaxScenSteps; ++k) {
                const bool bound = got.contains(u"%1.%2"_s.arg(n).arg(k));
                const TLightStep was = before.Light(n).Step(k);
                const TLightStep now = store.Light(n).Step(k);
                if (bound)
                    QCOMPARE(now, (TLightStep{240, 100, 80, was.Duration}));
                else
                    QCOMPARE(now, was);
            }
            QCOMPARE(store.Light(n).Repeats, before.Light(n).Repeats);
            QCOMPARE(store.Light(n).StepCount, before.Light(n).StepCount);
        }
        QCOMPARE(store.GetSimpleColor(color), blue);
    }

    void colorScenOutOfRangeIsLogged()
    {
        // Created before the store calls so that it can record the messages they cause.
        test::TRecordingLog log;
        TScenStore store;
        store.SetColorScen(21, 0xFF, 1);
        QCOMPARE(store.GetColorScen(0, 1), TColor(0));
        QCOMPARE(log.Starting(u"SetColorScen: "_s).size(), 1);
        QCOMPARE(log.Starting(u"GetColorScen: "_s).size(), 1);
        // A step number beyond the count changes nothing but the empty scenario's count.
        store.SetColorScen(9, 0xFF, 3);
        // Scenario 9 was empty: the call raises its count to 1, but step 3 still lies beyond that
        // and stays zero.
        QCOMPARE(store.Light(9).StepCount, 1);
        QCOMPARE(store.Light(9).Step(3), TLightStep{});
    }

    void parseScenStep_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QString>("color");
        QTest::addColumn<int>("duration");
        QTest::addColumn<QString>("rest");
        // The text is consumed up to and including the semicolon; the blank after it stays in the
        // rest, to be trimmed with the next step.
        QTest::newRow("two steps") << u"%0,100,100:270; %0,0,0:270"_s << true << u"%0,100,100"_s << 270
                                   << u" %0,0,0:270"_s;
        QTest::newRow("last step") << u" #FF0000 : 5 "_s << true << u"#FF0000"_s << 5 << QString();
        QTest::newRow("final ;") << u"#FF0000:5;"_s << true << u"#FF0000"_s << 5 << QString();
        QTest::newRow("empty item") << u";#FF0000:5"_s << false << QString() << 0 << u"#FF0000:5"_s;
        // The colon of the next item is not borrowed: the search ends at the semicolon. The text
        // still moves on past the refused item.
        QTest::newRow("no colon") << u"#FF0000;x:1"_s << false << QString() << 0 << u"x:1"_s;
        // A duration that is not a whole number gives -1, while the colour is still handed out.
        QTest::newRow("bad duration") << u"#FF0000:1.5"_s << false << u"#FF0000"_s << -1 << QString();
        QTest::newRow("no colour") << u" :100"_s << false << QString() << 100 << QString();
        QTest::newRow("empty") << QString() << false << QString() << 0 << QString();
    }
    void parseScenStep()
    {
        QFETCH(QString, text);
        QFETCH(bool, taken);
        QFETCH(QString, color);
        QFETCH(int, duration);
        QFETCH(QString, rest);
        // Junk values show that both outputs are overwritten even when nothing is parsed.
        QString colorText = u"junk"_s;
        int d = 99;
        QCOMPARE(ParseScenStep(text, colorText, d), taken);
        QCOMPARE(colorText, color);
        QCOMPARE(d, duration);
        QCOMPARE(text, rest);
    }

    void scenText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("steps");
        QTest::addColumn<bool>("complete");
        // Hues run from 0 to 300 and durations from 1 to 16, so all sixteen steps are valid by
        // themselves and only their number is too high.
        QString sixteen;
        for (int i = 0; i < 16; ++i)
            sixteen += u"%"_s + QString::number(i * 20) + u",100,100:"_s + QString::number(i + 1) + u";"_s;
        QTest::newRow("sixteen keeps fifteen") << sixteen << 15 << false;
        // Sections 0 to 14 are the first fifteen steps. A closing semicolon followed by a blank
        // does not start another step.
        QTest::newRow("fifteen and a final ;") << sixteen.section(u';', 0, 14) + u"; "_s << 15 << true;
        // Parsing stops at the first fault: the good step before it is kept, the good one after it
        // is not read.
        QTest::newRow("bad colour ends there") << u"#FF0000:1; #GG0000:2; #00FF00:3"_s << 1 << false;
        QTest::newRow("invalid hsv ends there") << u"%0,0,0:1; %361,0,0:2"_s << 1 << false;
        // The duration has to fit a 16-bit word, so 65535 is the highest value.
        QTest::newRow("duration too long") << u"#FF0000:70000"_s << 0 << false;
        QTest::newRow("negative duration") << u"#FF0000:-2"_s << 0 << false;
        QTest::newRow("empty step in the middle") << u"#FF0000:1;;#FF0000:1"_s << 1 << false;
        QTest::newRow("all forms") << u"#FF0000:1; $00FF00:2; %240,100,100:3"_s << 3 << true;
        QTest::newRow("empty") << u"  "_s << 0 << true;
    }
    void scenText()
    {
        QFETCH(QString, text);
        QFETCH(int, steps);
        QFETCH(bool, complete);
        test::TRecordingLog log;
        TLightScen scen;
        // The text has no place for repeats, so the value already in the scenario must survive the
        // parsing.
        scen.Repeats = 9;
        QString error;
        QCOMPARE(LightScenFromText(text, scen, &error), steps);
        QCOMPARE(int(scen.StepCount), steps);
        QCOMPARE(scen.Repeats, 9);
        QCOMPARE(error.isEmpty(), complete);
        // An incomplete text is reported twice, through the error string and as one log entry; a
        // complete one leaves both empty.
        QCOMPARE(log.Texts(2).size(), complete ? 0 : 1);
        if (!complete)
            QVERIFY(log.Texts(2).first().startsWith(u"LightScenFromText: "_s));
    }

    void scenTextColours()
    {
        TLightScen scen;
        // The error pointer may be left out.
        QCOMPARE(LightScenFromText(u"#FF0000:1; $00FF00:2; %240,100,100:3"_s, scen), 3);
        QCOMPARE(scen.Step(1), (TLightStep{0, 100, 100, 1}));
        QCOMPARE(scen.Step(2), (TLightStep{120, 100, 100, 2})); // $ is the value itself: 0x00FF00 is green
        QCOMPARE(scen.Step(3), (TLightStep{240, 100, 100, 3}));
    }

    void repair_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("badStep"); // 0: none
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("countAfter");
        QTest::newRow("valid three") << 3 << 0 << true << 3;
        QTest::newRow("step 2 bad") << 3 << 2 << false << 1;
        QTest::newRow("step 3 bad") << 3 << 3 << false << 2;
        // A scenario must have at least one step to be valid, so a bad first step is zeroed and
        // kept rather than removed.
        QTest::newRow("step 1 bad") << 3 << 1 << false << 1;
        QTest::newRow("empty") << 0 << 0 << false << 1;
        // With a count out of range the count becomes 1 and step 1 is kept.
        QTest::newRow("count 16") << 16 << 0 << false << 1;
    }
    void repair()
    {
        QFETCH(int, count);
        QFETCH(int, badStep);
        QFETCH(bool, valid);
        QFETCH(int, countAfter);
        TLightScen s = ThreeSteps();
        // Puts non-zero words into the steps beyond the first three, so that it shows whether the
        // repair clears them.
        for (int i = 4; i <= 15; ++i)
            s.Step(i) = {1, 2, 3, 4};
        s.StepCount = quint16(count);
        // Saturation ends at 100, so 101 is the smallest value that spoils the step.
        if (badStep)
            s.Step(badStep).S = 101;
        QCOMPARE(IsValidLightScen(s), valid);
        const TLightScen before = s;
        RepairLightScen(s);
        QCOMPARE(int(s.StepCount), countAfter);
        QCOMPARE(s.Repeats, before.Repeats);
        QVERIFY(IsValidLightScen(s));
        // First step that must be zero after the repair. A valid count of 3 gives 4, so unused
        // steps are cleared even then; a bad step gives its own number; a bad count alone gives 2,
        // since step 1 stays.
        const int firstZeroed = valid ? count + 1 : (badStep ? badStep : 2);
        for (int i = 1; i <= 15; ++i)
            QCOMPARE(s.Step(i), i < firstZeroed ? before.Step(i) : TLightStep{});
    }

    void names()
    {
        QCOMPARE(LightScenNames(1), Str(TStr::LightScenName1));
        QCOMPARE(LightScenNames(9), Str(TStr::LightScenName9));
        QCOMPARE(LightScenNames(18), Str(TStr::LightScenName18));
        QCOMPARE(LightScenNames(20), Str(TStr::LightScenName20));
        QCOMPARE(LightScenNames(0), QString());
        QCOMPARE(LightScenNames(21), QString());
        // Names are found by counting on from LightScenName1, so scenario 3 is that identifier
        // plus 2 and the identifiers must stay in sequence. The changed string is shared state and
        // remains for whatever runs after this.
        SetString(int(TStr::LightScenName1) + 2, u"Green"_s);
        QCOMPARE(LightScenNames(3), u"Green"_s);
    }
};

QTEST_GUILESS_MAIN(TestScenStore)
#include "tst_scenstore.moc"
