#include "indication/rgbhsv.h"

#include "util/hexutil.h"
#include "util/rounding.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

// The rounding of these conversions decides real colours, so the evaluation order and
// the precision of every intermediate step are kept exactly as the reader's tools have
// always computed them: the hue through 32-bit float storage points, ScaleValue and the
// HSV-to-RGB levels in 80-bit extended precision (long double with a 64-bit significand
// on x86 and x86-64 with g++ and clang). Where long double is only a 64-bit double
// (MSVC, or 64-bit ARM under Apple's ABI) or a 128-bit quad (AArch64 Linux), a level that
// lies within an ulp of an exact half can round the other way: a rare colour may differ
// by one step in one channel. The tests hold the cases that show it.

namespace tl {

TConvertError::TConvertError(const QString &text) : Message(text), Utf8(text.toUtf8())
{
}

namespace {

QString TrimControl(const QString &text)
{
    qsizetype b = 0;
    qsizetype e = text.size();
    while (b < e && text[b].unicode() <= u' ')
        ++b;
    while (e > b && text[e - 1].unicode() <= u' ')
        --e;
    return text.mid(b, e - b);
}

[[noreturn]] void NotAnInteger(const QString &text)
{
    throw TConvertError(u"'%1' is not a valid integer value"_s.arg(text));
}

// Hex digits only, as many as the user likes as long as the value fits in 32 bits.
quint32 HexTextToUInt(const QString &text)
{
    if (!IsHexText(text))
        NotAnInteger(text);
    quint32 value = 0;
    for (QChar c : text) {
        if (value > 0x0FFFFFFFu)
            NotAnInteger(text);
        value = value * 16 + quint32(HexDigitValue(c));
    }
    return value;
}

int DecimalTextToInt(const QString &text)
{
    const QString t = TrimControl(text);
    bool ok = false;
    const int value = t.toInt(&ok, 10);
    if (!ok || t.contains(u' '))
        NotAnInteger(t);
    return value;
}

TColor MakeColor(qint64 r, qint64 g, qint64 b)
{
    return TColor(r & 0xFF) | (TColor(g & 0xFF) << 8) | (TColor(b & 0xFF) << 16);
}

} // namespace

THSV ColorToHSV255(TColor color)
{
    const int r = int(color & 0xFF);
    const int g = int((color >> 8) & 0xFF);
    const int b = int((color >> 16) & 0xFF);
    const int mx = std::max({r, g, b});
    const int mn = std::min({r, g, b});
    THSV hsv;
    hsv.V = mx;
    // Halves up here: (max - min) * 255 / max, 127.5 becomes 128.
    hsv.S = mx == 0 ? 0 : ((mx - mn) * 255 * 2 + mx) / (2 * mx);
    if (hsv.S == 0)
        return hsv;
    const double d = mx - mn;
    // Each ratio and each hue step is stored as a 32-bit float: where the exact hue ends
    // in .5, the float falls just above or below it and decides the rounding.
    const float rc = float((mx - r) / d);
    const float gc = float((mx - g) / d);
    const float bc = float((mx - b) / d);
    float h;
    if (r == mx)
        h = float(double(bc) - double(gc));
    else if (g == mx)
        h = float(2.0 + double(rc) - double(bc));
    else
        h = float(4.0 + double(gc) - double(rc));
    h = float(double(h) * 60.0);
    if (h < 0)
        h = float(double(h) + 360.0);
    hsv.H = int(RoundHalfEven(h));
    return hsv;
}

int ScaleValue(qint64 a, qint64 from, qint64 to)
{
    if (from <= 0 || to <= 0)
        return 0;
    const long double q = static_cast<long double>(a) / static_cast<long double>(from);
    const long double x = q * static_cast<long double>(to);
    return int(RoundHalfEven(x) % (to + 1));
}

THSV ColorToHSV(TColor color)
{
    THSV hsv = ColorToHSV255(color);
    hsv.S = ScaleValue(hsv.S, 255, 100);
    hsv.V = ScaleValue(hsv.V, 255, 100);
    return hsv;
}

TColor HSV255ToColor(int h, int s, int v)
{
    if (s == 0)
        return MakeColor(v, v, v);
    const qint64 t = 6 * qint64(h);
    qint64 f = t % 360;
    qint64 sector = t / 360;
    if (h == 360) {
        sector = 0; // the same angle as 0
        f = 0;
    } else if (sector >= 6) {
        sector = 5; // only from words read back; keeps its own f
    } else if (sector < 0) {
        sector = 0;
    }
    // Evaluated in extended precision in exactly this order, as the levels always were:
    // it decides some exact halves differently from exact arithmetic.
    const long double S = s;
    const long double V = v;
    const long double F = static_cast<long double>(f);
    const long double p = (255.0L - S) * V / 255.0L;
    const long double q = (255.0L - (S * F) / 360.0L) * V / 255.0L;
    const long double u = (255.0L - ((360.0L - F) * S) / 360.0L) * V / 255.0L;
    const qint64 P = RoundHalfEven(p);
    const qint64 Q = RoundHalfEven(q);
    const qint64 U = RoundHalfEven(u);
    switch (sector) {
    case 0:
        return MakeColor(v, U, P);
    case 1:
        return MakeColor(Q, v, P);
    case 2:
        return MakeColor(P, v, U);
    case 3:
        return MakeColor(P, Q, v);
    case 4:
        return MakeColor(U, P, v);
    default:
        return MakeColor(v, P, Q);
    }
}

TColor HSVToColor(int h, int s, int v)
{
    return HSV255ToColor(h, ScaleValue(s, 100, 255), ScaleValue(v, 100, 255));
}

bool IsValidHSV(int h, int s, int v)
{
    return h >= 0 && h <= 360 && s >= 0 && s <= 100 && v >= 0 && v <= 100;
}

QString HSVToText(int h, int s, int v)
{
    return u"%1,%2,%3"_s.arg(h).arg(s).arg(v);
}

QString ColorToHSVText(TColor color)
{
    const THSV hsv = ColorToHSV(color);
    return HSVToText(hsv.H, hsv.S, hsv.V);
}

QString ColorToRGBText(TColor color)
{
    return u"#"_s + IntToHex(color & 0xFF, 2) + IntToHex((color >> 8) & 0xFF, 2) + IntToHex((color >> 16) & 0xFF, 2);
}

TColor RGBTextToColor(const QString &text)
{
    QString t = TrimControl(text);
    if (t.isEmpty())
        throw TConvertError(u"Invalid RGB"_s);
    if (t.startsWith(u'#'))
        t.remove(0, 1);
    if (t.size() != 6)
        throw TConvertError(u"Invalid RGB"_s);
    const quint32 rgb = HexTextToUInt(t);
    return MakeColor(rgb >> 16, rgb >> 8, rgb);
}

TColor HSVTextToColor(const QString &text)
{
    return HSVToColor(HSVTextToHSV(text));
}

THSV HSVTextToHSV(const QString &text)
{
    QString t = TrimControl(text);
    if (t.isEmpty())
        throw TConvertError(u"Invalid HSV"_s);
    if (t.startsWith(u'%'))
        t.remove(0, 1);
    const qsizetype c1 = t.indexOf(u',');
    if (c1 < 0)
        NotAnInteger(t);
    const QString rest = t.mid(c1 + 1);
    const qsizetype c2 = rest.indexOf(u',');
    if (c2 < 0)
        NotAnInteger(rest);
    const int h = DecimalTextToInt(t.left(c1));
    const int s = DecimalTextToInt(rest.left(c2));
    const int v = DecimalTextToInt(rest.mid(c2 + 1));
    if (!IsValidHSV(h, s, v))
        throw TConvertError(u"Invalid HSV"_s);
    return {h, s, v};
}

TColor ColorTextToColor(const QString &text)
{
    const QString t = TrimControl(text);
    if (t.size() < 2)
        throw TConvertError(u"Invalid Color string"_s);
    switch (t[0].unicode()) {
    case u'#':
        return RGBTextToColor(t);
    case u'$':
        return HexTextToUInt(t.mid(1));
    case u'%':
        return HSVTextToColor(t);
    default:
        throw TConvertError(u"Invalid Color string"_s);
    }
}

} // namespace tl
