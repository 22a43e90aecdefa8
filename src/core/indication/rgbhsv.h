#pragma once

#include <QString>

#include <exception>

namespace tl {

// A colour value laid out as 0x00BBGGRR: red in the low byte. The #RRGGBB text names red
// first, so every conversion between the two swaps red and blue.
using TColor = quint32;

// An HSV triple. On the percent scale H is 0..360, S and V 0..100 (the form the reader
// stores); on the byte scale S and V are 0..255 (used inside the conversions only).
struct THSV
{
    int H = 0;
    int S = 0;
    int V = 0;
    friend bool operator==(const THSV &, const THSV &) = default;
};

// Raised by the colour text parsers; callers catch it and react by themselves.
class TConvertError : public std::exception
{
public:
    explicit TConvertError(const QString &text);
    const QString &Text() const { return Message; }
    const char *what() const noexcept override { return Utf8.constData(); }

private:
    QString Message;
    QByteArray Utf8;
};

// Conversions. None of them fail: values outside their ranges follow the arithmetic
// (ScaleValue reduces modulo to + 1, HSV255ToColor keeps the low byte of each component),
// so words read back from the reader always give some colour.
THSV ColorToHSV255(TColor color);
THSV ColorToHSV(TColor color);
TColor HSV255ToColor(int h, int s, int v);
TColor HSVToColor(int h, int s, int v);
inline TColor HSVToColor(const THSV &hsv)
{
    return HSVToColor(hsv.H, hsv.S, hsv.V);
}
// round(a / from * to) with halves to even, modulo to + 1; 0 when from or to is not positive.
int ScaleValue(qint64 a, qint64 from, qint64 to);
bool IsValidHSV(int h, int s, int v);

// Text forms: "#RRGGBB", "%H,S,V" and "$" + the colour value in hex.
QString HSVToText(int h, int s, int v); // "120,100,100": no prefix
QString ColorToHSVText(TColor color);
QString ColorToRGBText(TColor color); // "#00FF00"
// The parsers throw TConvertError ("Invalid RGB", "Invalid HSV", "Invalid Color string",
// or the text of a number that is not an integer).
TColor RGBTextToColor(const QString &text);
TColor HSVTextToColor(const QString &text);
// The triple an HSV text names, checked as HSVTextToColor checks it; throws as it does.
THSV HSVTextToHSV(const QString &text);
TColor ColorTextToColor(const QString &text);

} // namespace tl
