/*
 * Holds the table of supported models and finds a model in it by exact name. The lookup does not
 * know the types "MIFARE" and "HID_EM", so a device type has to pass through NormaliseDeviceType
 * first.
 */
#include "settings/modelsetup.h"

#include "lang/strings.h"
#include "settings/deviceinfo.h"

using namespace Qt::StringLiterals;

namespace tl {

const QList<TModelSetup> &ModelSetups()
{
    using V = TVisibility;
    // Built on the first call and kept until the program ends, so the pointers FindModelSetup
    // returns stay valid.
    static const QList<TModelSetup> setups = {
        {u"TL-5410"_s, V::Hidden, V::Unchanged, V::Hidden, V::Shown, false, u"0001180001000201016464000001B80B"_s},
        {u"TL-5420"_s, V::Hidden, V::Hidden, V::Hidden, V::Shown, true, u"0001180001000201006464000001B80B"_s},
        {u"TL-5310"_s, V::Unchanged, V::Unchanged, V::Shown, V::Hidden, false, u"0000180000000201016464010101B80B"_s},
        {u"TL-5320"_s, V::Hidden, V::Hidden, V::Shown, V::Hidden, true, u"0000180000000201006464010001B80B"_s},
    };
    return setups;
}

QString NormaliseDeviceType(const QString &deviceType)
{
    // Identity fields are padded with NULs, which would make the comparisons below fail.
    const QString type = FieldText(deviceType);
    if (type == u"MIFARE"_s)
        return u"TL-5410"_s;
    if (type == u"HID_EM"_s)
        return u"TL-5310"_s;
    return type;
}

const TModelSetup *FindModelSetup(const QString &model, QString *error)
{
    const QString name = FieldText(model);
    for (const TModelSetup &setup : ModelSetups()) {
        if (setup.Model == name)
            return &setup;
    }
    // Written on failure alone; a successful lookup leaves the caller's text as it was.
    if (error)
        *error = Str(TStr::UnsupportedDevice);
    return nullptr;
}

} // namespace tl
