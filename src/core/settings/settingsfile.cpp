#include "settings/settingsfile.h"

#include "indication/scenstore.h"
#include "log/logging.h"
#include "settings/optiontable.h"

#include <QFile>
#include <QList>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

using namespace Qt::StringLiterals;

namespace tl {

namespace {

struct TElement
{
    QString Tag;
    QString Id;
    bool HasId = false;
    QString Text;
};

// Decimal as written; "$" + hex is accepted as well. Anything else fails.
bool ParseColor(const QString &text, TColor &color)
{
    const QString t = text.trimmed();
    bool ok = false;
    const qint64 v = t.startsWith(u'$') ? t.mid(1).toLongLong(&ok, 16) : t.toLongLong(&ok, 10);
    if (!ok || v < -2147483648LL || v > 0xFFFFFFFFLL)
        return false;
    color = TColor(quint32(v));
    return true;
}

} // namespace

QByteArray SettingsXml(const TOptionTable &options, const TScenStore &store)
{
    QByteArray body;
    QXmlStreamWriter xml(&body);
    xml.setAutoFormatting(true);
    xml.writeStartElement(u"Config"_s);
    for (int i = 0; i < options.Count(); ++i) {
        xml.writeStartElement(u"Option"_s);
        xml.writeAttribute(u"ID"_s, options.At(i).Name);
        xml.writeCharacters(options.At(i).Value);
        xml.writeEndElement();
    }
    xml.writeStartElement(u"Sound"_s);
    xml.writeAttribute(u"ID"_s, u"StandartSound"_s);
    xml.writeCharacters(store.GetStandardSoundStr());
    xml.writeEndElement();
    const std::pair<QString, TColor> lights[] = {
        {u"AcceptColor"_s, store.GetAcceptColor()},
        {u"NotAcceptColor"_s, store.GetNotAcceptColor()},
        {u"WaitColor"_s, store.GetWaitColor()},
        {u"WG_RGColor"_s, store.GetWRGColor()},
    };
    for (const auto &[id, color] : lights) {
        xml.writeStartElement(u"Light"_s);
        xml.writeAttribute(u"ID"_s, id);
        xml.writeCharacters(QString::number(color));
        xml.writeEndElement();
    }
    xml.writeEndElement();
    // The declaration is written by hand: the stream writer spells the encoding "UTF-8",
    // and the files have always said "utf-8".
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>" + body + '\n';
}

bool WriteToXMLFile(const QString &fileName, const TOptionTable &options, const TScenStore &store)
{
    const QByteArray doc = SettingsXml(options, store);
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(doc) != doc.size() || !file.commit()) {
        Log(2, u"WriteToXMLFile: "_s + fileName + u": "_s + file.errorString());
        return false;
    }
    return true;
}

bool ReadFromXMLFile(const QString &fileName, TOptionTable &options, TScenStore &store)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        Log(2, u"ReadFromXMLFile: "_s + fileName + u": "_s + file.errorString());
        return false;
    }

    // The whole document is parsed before anything is applied, so a file that breaks off
    // or is not XML at all changes nothing.
    QList<TElement> children;
    bool haveRoot = false;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (!haveRoot) {
            if (xml.name() != u"Config"_s) {
                // Some other document: nothing in it is ours.
                Log(2, u"ReadFromXMLFile: "_s + fileName + u": no \"Config\" root element"_s);
                return false;
            }
            haveRoot = true;
            continue;
        }
        TElement el;
        el.Tag = xml.name().toString();
        const QXmlStreamAttributes attrs = xml.attributes();
        el.HasId = attrs.hasAttribute(u"ID"_s);
        el.Id = attrs.value(u"ID"_s).toString();
        el.Text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        children << el;
    }
    if (xml.hasError()) {
        Log(2, u"ReadFromXMLFile: "_s + fileName + u": "_s + xml.errorString() + u" (line "_s +
                   QString::number(xml.lineNumber()) + u")"_s);
        return false;
    }

    bool whole = true;
    for (const TElement &el : children) {
        if (el.Tag == u"Option"_s) {
            if (!el.HasId)
                continue;
            const int i = options.IndexOf(el.Id);
            if (i < 0)
                continue;
            TOptRecord &opt = options.At(i);
            const QString value = el.Text.trimmed();
            if (!opt.IsWellFormed(value)) {
                // Another width would shift every later option in the string sent to
                // the reader: keep the value the option has.
                Log(2, u"ReadFromXMLFile: option \""_s + el.Id + u"\" needs "_s + QString::number(2 * opt.Size) +
                           u" hex digits, not \""_s + el.Text + u"\"; skipped"_s);
                whole = false;
                continue;
            }
            // Upper case like every value the tool holds: the option string sent to the
            // reader is compared with the one it gives back.
            opt.Value = value.toUpper();
        } else if (el.Tag == u"Light"_s) {
            void (TScenStore::*setter)(TColor) = nullptr;
            if (el.Id == u"AcceptColor"_s)
                setter = &TScenStore::SetAcceptColor;
            else if (el.Id == u"NotAcceptColor"_s)
                setter = &TScenStore::SetNotAcceptColor;
            else if (el.Id == u"WaitColor"_s)
                setter = &TScenStore::SetWaitColor;
            else if (el.Id == u"WG_RGColor"_s)
                setter = &TScenStore::SetWRGColor;
            if (!setter)
                continue;
            TColor color = 0;
            if (!ParseColor(el.Text, color)) {
                Log(2, u"ReadFromXMLFile: \""_s + el.Text + u"\" is not a valid integer value ("_s + el.Id + u")"_s);
                return false;
            }
            (store.*setter)(color);
        } else if (el.Tag == u"Sound"_s) {
            if (el.Id == u"StandartSound"_s)
                store.SetStandardSoundStr(el.Text.trimmed());
        }
    }
    return whole;
}

} // namespace tl
