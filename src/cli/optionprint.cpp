/*
 * Renders a reader's options as numbered text lines or as a JSON object, walking the option table
 * in index order for both. Each value passes through one lookup that gives its settings page
 * wording or unit, so the two forms agree. The JSON form also takes colours and the standard sound
 * from the scenario store. Nothing is kept between calls except constant lookup tables.
 */
#include "optionprint.h"

#include "clitext.h"

#include "indication/rgbhsv.h"
#include "indication/scenstore.h"
#include "settings/optiontable.h"
#include "settings/settingsfile.h"

#include <QHash>
#include <QJsonDocument>
#include <QSet>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace tl::cli {

namespace {

// What the settings page shows for a value, for the options that are a choice, in the
// language of the run.
QString Meaning(const QString &key, qint32 value)
{
    // A text's position in its list is the option value it stands for, so the order matters:
    // TypeOfCard 1 gives HID. Texts are stored untranslated and go through Tr at each lookup.
    static const QHash<QString, QStringList> items = {
        {u"InterfaceType"_s, {u"VERTO"_s, u"WIEGAND"_s}},
        {u"ZVBFormatForHID"_s, {u"3+0"_s, u"0+3"_s, u"00+2"_s}},
        {u"TypeOfCard"_s, {u"EM-Marine"_s, u"HID"_s, u"HID+EMM"_s}},
        {u"CardReaderMode"_s, {u"Single"_s, u"Auto repeat"_s}},
    };
    static const QSet<QString> onOff = {
        u"USB"_s,      u"ReversibleWiegand"_s,      u"TransparentModeWiegand"_s, u"HashingTheSerialNumber"_s,
        u"IRSensor"_s, u"AutoDisplayModeByLight"_s, u"AutoDisplayModeBySound"_s};
    // A value beyond the list has no meaning and gives an empty string instead of indexing past
    // the end, as ZVBFormatForHID 3 would.
    if (const auto it = items.constFind(key); it != items.constEnd())
        return value >= 0 && value < it->size() ? Tr(it->at(value)) : QString();
    if (onOff.contains(key))
        return value == 1 ? Tr(u"on"_s) : value == 0 ? Tr(u"off"_s) : QString();
    // Only the unit is returned, since the caller has already printed the number: "= 50 %".
    if (key == u"Volume"_s || key == u"Brightness"_s)
        return u"%"_s;
    if (key == u"AutoRepeatPeriod"_s)
        return Tr(u"ms"_s);
    if (key == u"LengthOfSendingWiegand"_s)
        return Tr(u"bits"_s);
    return QString();
}

} // namespace

int PrintOptions(QTextStream &out, const TOptionTable &options)
{
    out << options.GetOptionsStr() << "\n";
    int outOfRange = 0;
    for (int i = 0; i < options.Count(); ++i) {
        const TOptRecord &opt = options.At(i);
        const qint32 value = opt.IntValue();
        out << i << " " << opt.Name << " \"" << opt.Caption << "\" " << opt.Value << " = " << value;
        if (const QString meaning = Meaning(opt.Name, value); !meaning.isEmpty())
            out << " " << meaning;
        // An option out of range is still listed in full, with the limits after it.
        if (!opt.InRange()) {
            out << "  " << Tr(u"OUT OF RANGE %1..%2"_s).arg(opt.IntMin()).arg(opt.IntMax());
            ++outOfRange;
        }
        out << "\n";
    }
    return outOfRange;
}

QJsonObject SettingsJson(const TOptionTable &options, const TScenStore &store)
{
    QJsonArray items;
    for (int i = 0; i < options.Count(); ++i) {
        const TOptRecord &opt = options.At(i);
        const qint32 value = opt.IntValue();
        // Unlike the text form, "meaning" is present even when empty, so every item has the same
        // keys.
        items.append(QJsonObject{{u"index"_s, i},
                                 {u"key"_s, opt.Name},
                                 {u"caption"_s, opt.Caption},
                                 {u"value"_s, opt.Value},
                                 {u"decimal"_s, value},
                                 {u"meaning"_s, Meaning(opt.Name, value)},
                                 {u"inRange"_s, opt.InRange()}});
    }
    QJsonObject colors;
    for (const TSettingsFileColor &light : SettingsFileColors)
        colors.insert(light.Id.toString(), ColorToRGBText(store.GetSimpleColor(light.Color)));
    return {{u"options"_s, options.GetOptionsStr()},
            {u"items"_s, items},
            {u"colors"_s, colors},
            {u"standardSound"_s, store.GetStandardSoundStr()}};
}

void PrintJson(QTextStream &out, const QJsonObject &object)
{
    // The indented form already ends with a line end, so none is added.
    out << QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Indented));
}

void PrintJson(QTextStream &out, const QJsonArray &array)
{
    out << QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Indented));
}

} // namespace tl::cli
