#pragma once

#include <QString>

namespace tl {

// Sizes in bytes of the identity block's fields, in order; 58 bytes in all.
constexpr int DevInfoFieldBytes[7] = {2, 10, 4, 4, 16, 12, 10};
constexpr int DevInfoBlockBytes = 58;

// The reader's identity, its bytes read as Windows-1251 text. Every field has exactly as many characters as its bytes
// in the block: the characters before the first zero byte, then NUL characters up to the field's length. Show and
// compare a field through FieldText.
struct TDeviceInfo
{
    QString Prefix;
    QString Name;  // device type: "MIFARE", "HID_EM" or a model name such as "TL-5420"
    QString HwVer; // firmware identifier
    QString SwVer; // firmware version
    QString Uid;   // device identifier
    QString Extra1;
    QString Extra2;

    // Fills all seven fields from the block's hex text (the identity answer's payload).
    // A short text leaves the field it runs out in, and all later ones, as NULs.
    void SetDevInfoStr(const QString &text);

    // The next field of n bytes from the hex text at character `pos` (0-based); moves
    // `pos` on by 2 * n characters, also when the field ended early.
    static QString GetNPar(int n, const QString &text, int &pos);
};

// A field's text up to its first NUL character.
QString FieldText(const QString &field);

} // namespace tl
