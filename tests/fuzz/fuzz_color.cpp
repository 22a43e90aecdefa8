// The colour texts and conversions on any text and any numbers.
#include "fuzzinput.h"

#include "indication/rgbhsv.h"

// Feeds one arbitrary text to the three colour parsers and three arbitrary numbers to the
// converters. A parser may refuse the text with TConvertError, but a colour it accepts must
// survive the trips through HSV and #RRGGBB.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace tl;
    fuzz::TInput in(data, size);
    const int h = qint16(in.Word());
    const int s = qint16(in.Word());
    const int v = qint16(in.Word());
    const QString text = in.RestText();

    for (TColor (*parse)(const QString &) : {&ColorTextToColor, &RGBTextToColor, &HSVTextToColor}) {
        try {
            const TColor c = parse(text);
            const THSV hsv = ColorToHSV(c);
            fuzz::Check(IsValidHSV(hsv.H, hsv.S, hsv.V), "every colour has an HSV triple in range");
            // The mask keeps the low 24 bits, all that #RRGGBB can carry.
            fuzz::Check(RGBTextToColor(ColorToRGBText(c & 0xFFFFFF)) == (c & 0xFFFFFF), "#RRGGBB reads back");
            HSVTextToColor(HSVToText(hsv.H, hsv.S, hsv.V));
        } catch (const TConvertError &e) {
            fuzz::Check(!e.Text().isEmpty(), "a refused text says why");
        }
    }

    // The converters never fail, whatever they get.
    HSVToColor(h, s, v);
    HSV255ToColor(h, s, v);
    ScaleValue(h, s, v);
    // Only the hue makes the round trip, and it need only be in range, not equal to h.
    if (IsValidHSV(h, s, v))
        fuzz::Check(IsValidHSV(ColorToHSV(HSVToColor(h, s, v)).H, s, v), "a valid triple converts");
    return 0;
}
