/*
 * Keeps the reader's options as rows and converts between them and one hex string with two
 * characters per byte. The constructor fills the rows and derives the block size, and both string
 * setters check the text's length against it before they touch a row. A model's default string
 * goes into the defaults alone and reaches the values when ValuesToDefaults runs.
 */
#include "settings/optiontable.h"

#include "lang/strings.h"
#include "log/logging.h"

#include <exception>

using namespace Qt::StringLiterals;

namespace tl {

TOptionTable::TOptionTable()
{
    CreateOptions();
}

void TOptionTable::CreateOptions()
{
    try {
        // The columns after the caption are byte position, size, default, minimum and maximum.
        // Positions must follow on without gaps in row order, because the getters join the rows in
        // sequence while the setters cut the text by position.
        Options = {
            {u"InterfaceType"_s, Str(TStr::OptInterfaceType), 0, 1, u"00"_s, u"00"_s, u"01"_s},
            {u"USB"_s, Str(TStr::OptUSB), 1, 1, u"01"_s, u"00"_s, u"01"_s},
            {u"LengthOfSendingWiegand"_s, Str(TStr::OptLengthOfSendingWiegand), 2, 1, u"18"_s, u"01"_s, u"40"_s},
            {u"ReversibleWiegand"_s, Str(TStr::OptReversibleWiegand), 3, 1, u"00"_s, u"00"_s, u"01"_s},
            {u"TransparentModeWiegand"_s, Str(TStr::OptTransparentModeWiegand), 4, 1, u"01"_s, u"00"_s, u"01"_s},
            {u"ZVBFormatForHID"_s, Str(TStr::OptZVBFormatForHID), 5, 1, u"01"_s, u"00"_s, u"02"_s},
            {u"TypeOfCard"_s, Str(TStr::OptTypeOfCard), 6, 1, u"02"_s, u"00"_s, u"02"_s},
            {u"HashingTheSerialNumber"_s, Str(TStr::OptHashingTheSerialNumber), 7, 1, u"01"_s, u"00"_s, u"01"_s},
            {u"IRSensor"_s, Str(TStr::OptIRSensor), 8, 1, u"00"_s, u"00"_s, u"02"_s},
            {u"Volume"_s, Str(TStr::OptVolume), 9, 1, u"1E"_s, u"00"_s, u"64"_s},
            {u"Brightness"_s, Str(TStr::OptBrightness), 10, 1, u"64"_s, u"00"_s, u"64"_s},
            {u"AutoDisplayModeByLight"_s, Str(TStr::OptAutoDisplayModeByLight), 11, 1, u"01"_s, u"00"_s, u"01"_s},
            {u"AutoDisplayModeBySound"_s, Str(TStr::OptAutoDisplayModeBySound), 12, 1, u"00"_s, u"00"_s, u"01"_s},
            {u"CardReaderMode"_s, Str(TStr::OptCardReaderMode), 13, 1, u"01"_s, u"00"_s, u"01"_s},
            {u"AutoRepeatPeriod"_s, Str(TStr::OptAutoRepeatPeriod), 14, 2, u"8813"_s, u"0000"_s, u"FFFF"_s},
        };
        // The last row has to be the one that ends the block: 14 + 2 gives 16 bytes, so a full
        // option string has 32 characters.
        BlockSize = Options.isEmpty() ? 0 : Options.last().Pos + Options.last().Size;
    } catch (const std::exception &e) {
        LogError(u"CreateOptions: "_s, e);
    }
}

int TOptionTable::IndexOf(const QString &name) const
{
    for (int i = 0; i < Options.size(); ++i) {
        if (Options.at(i).Name == name)
            return i;
    }
    return -1;
}

// Before the values are first filled they are empty and so is the result, which SetOptionsStr
// would refuse for its length.
QString TOptionTable::GetOptionsStr() const
{
    QString text;
    try {
        for (const TOptRecord &opt : Options)
            text += opt.Value;
    } catch (const std::exception &e) {
        LogError(u"GetOptionsStr: "_s, e);
    }
    return text;
}

QString TOptionTable::GetDefaultsStr() const
{
    QString text;
    for (const TOptRecord &opt : Options)
        text += opt.Default;
    return text;
}

bool TOptionTable::SetOptionsStr(const QString &text)
{
    try {
        // Tested before the loop, since mid past the end gives a short or empty text and the rows
        // would be left partly replaced.
        if (text.size() != 2 * BlockSize)
            return false;
        for (TOptRecord &opt : Options) {
            // The row at position 9 takes characters 18 and 19, the two-byte row at 14 takes
            // characters 28 to 31.
            opt.Value = text.mid(2 * opt.Pos, 2 * opt.Size);
            // A value out of range is still what the reader holds: keep it, but say so.
            if (!opt.InRange())
                Log(4, u"SetOptionsStr: Incorrect value of parametr \""_s + opt.Caption + u"\"="_s + opt.Value);
        }
        return true;
    } catch (const std::exception &e) {
        LogError(u"SetOptionsStr: "_s, e);
        return false;
    }
}

void TOptionTable::SetDefaultOptions(const QString &text)
{
    try {
        if (text.size() != 2 * BlockSize)
            return;
        for (TOptRecord &opt : Options)
            opt.Default = text.mid(2 * opt.Pos, 2 * opt.Size);
    } catch (const std::exception &e) {
        LogError(u"SetDefaultOptions: "_s, e);
    }
}

void TOptionTable::ValuesToDefaults()
{
    for (TOptRecord &opt : Options)
        opt.Value = opt.Default;
}

} // namespace tl
