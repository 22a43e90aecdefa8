#pragma once

#include <QByteArray>
#include <QString>

#include "util/hextext.h"

namespace tl {

// Hex text: two upper-case digits per byte, no separators. None of these throw.

// 0..15 for a hex digit of either case; every other character (and '0') gives 0.
int HexDigitValue(QChar c);
// Trims blanks, then value = value * 16 + digit for each character, wrapping at 32 bits.
qint32 HexToInt(const QString &text);
// Two-character groups in reverse order; a last odd character is dropped.
QString ReverseHexStr(const QString &text);
// Upper-case hex of value with at least `digits` digits (negative: 8 digits of the
// 32-bit two's complement), then its groups reversed.
QString ReverseIntToHex(qint64 value, int digits);
// HexToInt(ReverseHexStr(text)): hex text kept low byte first, as the reader does.
qint32 ReverseHexToInt(const QString &text);

// Byte i from characters 2i and 2i+1 (HexDigitValue rules); a last odd character is dropped.
QByteArray HexToBytes(const QString &text);
// Two upper-case digits per byte.
QString BytesToHex(const QByteArray &bytes);
QString BytesToHex(const quint8 *bytes, int count);

// Integer text as edit fields take it: an optional sign and decimal digits, or hex digits
// after "$", "x" or "0x"; blanks around it are ignored. False for any other text.
bool ParseInteger(const QString &text, qint64 &value);
// The field's value, or `fallback` when the text is not an integer or leaves the int range.
int IntFieldValue(const QString &text, int fallback);

} // namespace tl
