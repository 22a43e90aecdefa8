#pragma once

#include <QList>
#include <QString>

namespace tl {

// What a model's set-up does to one control or group of the settings page.
enum class TVisibility { Unchanged, Shown, Hidden };

// One row of the model table: the page changes and the default option string that a
// reader model gets when its identity arrives. The page applies them; this is data.
struct TModelSetup
{
    QString Model;
    TVisibility Opt5 = TVisibility::Unchanged;
    TVisibility Weigard = TVisibility::Unchanged; // the Wiegand group box
    TVisibility Opt6 = TVisibility::Unchanged;
    TVisibility Opt7 = TVisibility::Unchanged;
    bool DisableOpt0 = false;
    QString DefaultOptions; // 32 hex digits, option order
};

// The supported models in the order they are matched: TL-5410, TL-5420, TL-5310, TL-5320.
const QList<TModelSetup> &ModelSetups();

// The device type to show and to set the page up by: the field's text up to its first
// NUL, with the raw types "MIFARE" and "HID_EM" replaced by "TL-5410" and "TL-5310".
QString NormaliseDeviceType(const QString &deviceType);

// The row for a model name (compared up to its first NUL, exactly); nullptr when the
// model is not supported, with `error` (if given) set to the message the user sees.
const TModelSetup *FindModelSetup(const QString &model, QString *error = nullptr);

} // namespace tl
