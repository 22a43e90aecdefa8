/*
 * Cuts the identity block's hex text into fixed-width fields of Windows-1251 characters.
 * SetDevInfoStr makes one GetNPar call per field with a shared position, so the calls must keep
 * the order of the block. FieldText takes the NUL padding off again.
 */
#include "settings/deviceinfo.h"

#include "log/logging.h"
#include "util/cp1251.h"
#include "util/hexutil.h"

#include <exception>

using namespace Qt::StringLiterals;

namespace tl {

QString TDeviceInfo::GetNPar(int n, const QString &text, int &pos)
{
    QString result;
    try {
        result.reserve(qMax(n, 0));
        bool ended = false;
        for (int k = 0; k < n; ++k) {
            // Bytes after the first zero are not looked at: 31 00 32 33 becomes "1" and three
            // NULs.
            if (ended) {
                result += QChar(0);
                continue;
            }
            // Past the end of the text counts as an empty pair, which reads as 0.
            const qsizetype at = qsizetype(pos) + 2 * k;
            const QString pair = at < text.size() ? text.mid(at, 2) : QString();
            const int code = HexToInt(pair);
            if (code != 0) {
                result += Cp1251Char(quint8(code));
            } else {
                result += QChar(0);
                ended = true;
            }
        }
        // Moves by the full width even if the field ended early, or the next field would start
        // inside this one. After the 2-byte prefix, the 10-byte name runs from digit 4 to 24.
        pos += 2 * n;
    } catch (const std::exception &e) {
        LogError(u" GetNPar, n="_s + QString::number(n) + u":"_s, e);
    }
    return result;
}

void TDeviceInfo::SetDevInfoStr(const QString &text)
{
    try {
        int pos = 0;
        Prefix = GetNPar(DevInfoFieldBytes[0], text, pos);
        Name = GetNPar(DevInfoFieldBytes[1], text, pos);
        HwVer = GetNPar(DevInfoFieldBytes[2], text, pos);
        SwVer = GetNPar(DevInfoFieldBytes[3], text, pos);
        Uid = GetNPar(DevInfoFieldBytes[4], text, pos);
        Extra1 = GetNPar(DevInfoFieldBytes[5], text, pos);
        Extra2 = GetNPar(DevInfoFieldBytes[6], text, pos);
    } catch (const std::exception &e) {
        LogError(u"SetDevInfoStr: "_s, e);
    }
}

QString FieldText(const QString &field)
{
    const qsizetype nul = field.indexOf(QChar(0));
    return nul < 0 ? field : field.left(nul);
}

} // namespace tl
