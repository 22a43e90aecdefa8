#include "settings/settingsfile.h"

#include "lang/strings.h"
#include "log/logging.h"
#include "settings/optiontable.h"
#include "util/savefile.h"

#include <QList>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <optional>
#include <string_view>

using namespace Qt::StringLiterals;

namespace tl {

const std::array<TSettingsFileColor, 4> SettingsFileColors = {{
    {u"AcceptColor", TSimpleColor::Accept},
    {u"NotAcceptColor", TSimpleColor::NotAccept},
    {u"WaitColor", TSimpleColor::Wait},
    {u"WG_RGColor", TSimpleColor::WRG},
}};

namespace {

// One child of the root, with the text of everything inside it.
struct TElement
{
    QString Tag;
    QString Id;
    bool HasId = false;
    QString Text;
    qint64 Line = 0;
    qint64 Ordinal = 0; // its place among the root's children
};

// An element skipped, for the report in the file's order.
struct TSkip
{
    qint64 Ordinal = 0;
    QString Text;
};

// Keeps the first MaxListed skips of one pass (they come in the file's order) and counts
// them all, so a file of a million stray elements costs no more than a few.
struct TSkips
{
    QList<TSkip> Listed;
    qint64 Count = 0;
    void Add(const TElement &el, const QString &why);
};

// Decimal as written; "$" + hex is accepted as well. Anything else fails.
// `inRange` tells whether the number is a colour (0..$FFFFFF).
bool ParseColor(const QString &text, TColor &color, bool &inRange)
{
    const QString t = text.trimmed();
    bool ok = false;
    const qint64 v = t.startsWith(u'$') ? t.mid(1).toLongLong(&ok, 16) : t.toLongLong(&ok, 10);
    if (!ok || v < -2147483648LL || v > 0xFFFFFFFFLL)
        return false;
    color = TColor(quint32(v));
    inRange = v >= 0 && v <= 0xFFFFFF;
    return true;
}

// Names and IDs are cut short: a report line has to fit in a message box.
QString Described(const TElement &el)
{
    const QString tag = el.Tag.left(64);
    // One pass: an ID may hold a "%" of its own.
    const QString line = QString::number(el.Line);
    return el.HasId ? Str(TStr::SetFileElementIdAt).arg(tag, el.Id.left(64), line)
                    : Str(TStr::SetFileElementAt).arg(tag, line);
}

void TSkips::Add(const TElement &el, const QString &why)
{
    if (Listed.size() < TSettingsFileReport::MaxListed)
        Listed << TSkip{el.Ordinal, Described(el) + u": "_s + why};
    ++Count;
}

bool IsSettingsElement(QStringView tag)
{
    return tag == u"Option"_s || tag == u"Light"_s || tag == u"Sound"_s;
}

// What the stream reader must not be given, found in one pass over the markup: an
// element of more than SettingsFileMaxAttributes attributes (the reader's check of each
// name against the earlier ones grows with the square of their count), and a document
// type declaration (its entities can make a file of under a megabyte read as gigabytes;
// a settings file never has one).
// Attributes are counted by their "=" outside quoted values; comments, CDATA sections
// and processing instructions are passed over whole. Works on bytes, or on the text of
// a document in UTF-16 or UTF-32, where markup characters are not single bytes.
template <typename TUnit> QString UnsafeMarkup(const TUnit *text, qsizetype size)
{
    qint64 line = 1;
    qsizetype i = 0;
    const auto at = [&](qsizetype pos, std::string_view what) {
        if (size - pos < qsizetype(what.size()))
            return false;
        for (size_t k = 0; k < what.size(); ++k) {
            if (text[pos + qsizetype(k)] != TUnit(what[k]))
                return false;
        }
        return true;
    };
    // Moves i past the next `end`, or to the end of the text.
    const auto skipPast = [&](std::string_view end) {
        for (; i < size; ++i) {
            if (at(i, end)) {
                i += qsizetype(end.size());
                return;
            }
            if (text[i] == TUnit('\n'))
                ++line;
        }
    };
    while (i < size) {
        const TUnit c = text[i];
        if (c == TUnit('\n'))
            ++line;
        if (c != TUnit('<')) {
            ++i;
            continue;
        }
        if (at(i, "<!--")) {
            i += 4;
            skipPast("-->");
        } else if (at(i, "<![CDATA[")) {
            i += 9;
            skipPast("]]>");
        } else if (at(i, "<!DOCTYPE")) {
            return Str(TStr::SetFileDoctype).arg(line);
        } else if (at(i, "<?")) {
            i += 2;
            skipPast("?>");
        } else if (at(i, "</")) {
            i += 2;
            skipPast(">");
        } else {
            const qint64 tagLine = line;
            int attributes = 0;
            TUnit quote = 0;
            for (++i; i < size; ++i) {
                const TUnit u = text[i];
                if (u == TUnit('\n'))
                    ++line;
                if (quote) {
                    if (u == quote)
                        quote = 0;
                } else if (u == TUnit('"') || u == TUnit('\'')) {
                    quote = u;
                } else if (u == TUnit('=') && ++attributes > SettingsFileMaxAttributes) {
                    return Str(TStr::SetFileTooManyAttributes).arg(SettingsFileMaxAttributes).arg(tagLine);
                } else if (u == TUnit('>')) {
                    ++i;
                    break;
                }
            }
        }
    }
    return QString();
}

QString UnsafeMarkup(const QByteArray &document)
{
    const std::optional<QStringConverter::Encoding> encoding = QStringConverter::encodingForData(document, u'<');
    if (encoding && *encoding != QStringConverter::Utf8) {
        const QString text = QStringDecoder(*encoding).decode(document);
        return UnsafeMarkup(text.utf16(), text.size());
    }
    return UnsafeMarkup(reinterpret_cast<const uchar *>(document.constData()), document.size());
}

// Parses the whole document into the root's children before anything is applied, so a
// file that breaks off, is not XML or nests without end changes nothing. A flat loop with
// a depth count: the nesting of the file never reaches the stack.
// Elements that are none of ours are counted as skipped here and not kept.
bool ParseChildren(const QByteArray &document, QList<TElement> &children, TSkips &skips, QString &error)
{
    error = UnsafeMarkup(document);
    if (!error.isEmpty())
        return false;
    QXmlStreamReader xml(document);
    int depth = 0;
    bool haveRoot = false;
    TElement current;
    bool keep = false;
    qint64 ordinal = 0;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            if (++depth > SettingsFileMaxDepth) {
                error = Str(TStr::SetFileTooDeep).arg(SettingsFileMaxDepth).arg(xml.lineNumber());
                return false;
            }
            if (depth == 1) {
                if (haveRoot || xml.name() != u"Config"_s) {
                    error = Str(TStr::SetFileWrongRoot).arg(xml.name());
                    return false;
                }
                haveRoot = true;
            } else if (depth == 2) {
                const QXmlStreamAttributes attrs = xml.attributes();
                current = TElement{};
                current.Tag = xml.name().toString();
                current.HasId = attrs.hasAttribute(u"ID"_s);
                current.Id = attrs.value(u"ID"_s).toString();
                current.Line = xml.lineNumber();
                current.Ordinal = ordinal++;
                keep = IsSettingsElement(current.Tag);
                if (!keep)
                    skips.Add(current, Str(TStr::SetFileNotSettingsElement));
            }
            break;
        case QXmlStreamReader::EndElement:
            if (depth == 2 && keep)
                children << current;
            --depth;
            break;
        case QXmlStreamReader::Characters:
            // The text of an element includes the text of the elements inside it.
            if (depth >= 2 && keep)
                current.Text += xml.text();
            break;
        default:
            break;
        }
    }
    if (xml.hasError()) {
        error = Str(TStr::SetFileElementAt).arg(xml.errorString(), QString::number(xml.lineNumber()));
        return false;
    }
    if (!haveRoot) {
        error = Str(TStr::SetFileNoRoot);
        return false;
    }
    return true;
}

} // namespace

QString TSettingsFileReport::Text() const
{
    QStringList lines;
    if (!Error.isEmpty())
        lines << Error;
    if (!Skipped.isEmpty()) {
        lines << Str(TStr::SetFileSkipped);
        lines << Skipped;
        if (SkippedCount > Skipped.size())
            lines << Str(TStr::SetFileMoreSkipped).arg(SkippedCount - Skipped.size());
    }
    return lines.join(u"\r\n"_s);
}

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
    for (const TSettingsFileColor &light : SettingsFileColors) {
        xml.writeStartElement(u"Light"_s);
        xml.writeAttribute(u"ID"_s, light.Id.toString());
        xml.writeCharacters(QString::number(store.GetSimpleColor(light.Color)));
        xml.writeEndElement();
    }
    xml.writeEndElement();
    // The declaration is written by hand: the stream writer spells the encoding "UTF-8",
    // and the files have always said "utf-8".
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>" + body + '\n';
}

bool WriteToXMLFile(const QString &fileName, const TOptionTable &options, const TScenStore &store, QString *error)
{
    QString why;
    if (!SaveFile(fileName, SettingsXml(options, store), why)) {
        Log(2, u"WriteToXMLFile: "_s + FileErrorText(fileName, why));
        if (error)
            *error = why;
        return false;
    }
    return true;
}

bool ReadSettingsXml(const QByteArray &document, TOptionTable &options, TScenStore &store, TSettingsFileReport &report)
{
    report = TSettingsFileReport{};
    QList<TElement> children;
    TSkips parsed;
    if (!ParseChildren(document, children, parsed, report.Error))
        return false;
    TSkips applied;

    for (const TElement &el : children) {
        if (el.Tag == u"Option"_s) {
            const int i = el.HasId ? options.IndexOf(el.Id) : -1;
            if (i < 0) {
                applied.Add(el, Str(TStr::SetFileNoSuchOption));
                continue;
            }
            TOptRecord &opt = options.At(i);
            const QString value = el.Text.trimmed();
            if (!opt.IsWellFormed(value)) {
                // Another width would shift every later option in the string sent to
                // the reader: keep the value the option has.
                applied.Add(el, Str(TStr::SetFileOptionDigits).arg(2 * opt.Size).arg(el.Text.left(64)));
                continue;
            }
            // Upper case like every value the tool holds: the option string sent to the
            // reader is compared with the one it gives back.
            opt.Value = value.toUpper();
            report.Applied = true;
            if (!opt.InRange())
                report.OutOfRange << Str(TStr::SetFileOptionOutOfRange)
                                         .arg(opt.Name, opt.Caption)
                                         .arg(opt.IntValue())
                                         .arg(opt.IntMin())
                                         .arg(opt.IntMax());
        } else if (el.Tag == u"Light"_s) {
            const TSettingsFileColor *light = nullptr;
            for (const TSettingsFileColor &c : SettingsFileColors) {
                if (el.HasId && el.Id == c.Id)
                    light = &c;
            }
            if (!light) {
                applied.Add(el, Str(TStr::SetFileNoSuchColour));
                continue;
            }
            TColor color = 0;
            bool inRange = true;
            if (!ParseColor(el.Text, color, inRange)) {
                report.Error = Str(TStr::SetFileBadColour).arg(el.Text.left(64), Described(el));
                break;
            }
            store.SetSimpleColor(light->Color, color);
            report.Applied = true;
            if (!inRange)
                report.OutOfRange
                    << Str(TStr::SetFileColourOutOfRange).arg(light->Id.toString(), el.Text.trimmed().left(64));
        } else if (el.Tag == u"Sound"_s && el.HasId && el.Id == u"StandartSound"_s) {
            // SetStandardSoundStr, with its answer: the standard sound is sound scenario 1.
            if (!store.SetSoundStr(1, el.Text.trimmed(), false)) {
                applied.Add(el, Str(TStr::SetFileNotSoundScen));
                continue;
            }
            report.Applied = true;
        } else {
            applied.Add(el, Str(TStr::SetFileNotSettingsElement));
        }
    }

    // Both passes list their first skips in the file's order; together the first of all.
    QList<TSkip> skips = parsed.Listed + applied.Listed;
    std::stable_sort(skips.begin(), skips.end(), [](const TSkip &a, const TSkip &b) { return a.Ordinal < b.Ordinal; });
    for (const TSkip &skip : skips.mid(0, TSettingsFileReport::MaxListed))
        report.Skipped << skip.Text;
    report.SkippedCount = parsed.Count + applied.Count;
    return report.Whole();
}

bool ReadFromXMLFile(const QString &fileName, TOptionTable &options, TScenStore &store, TSettingsFileReport *report)
{
    TSettingsFileReport own;
    TSettingsFileReport &r = report ? *report : own;
    r = TSettingsFileReport{};
    QByteArray document;
    QString error;
    if (!LoadFile(fileName, SettingsFileMaxBytes, document, error)) {
        r.Error = error;
    } else {
        ReadSettingsXml(document, options, store, r);
    }
    if (!r.Error.isEmpty())
        Log(2, u"ReadFromXMLFile: "_s + FileErrorText(fileName, r.Error));
    for (const QString &skipped : r.Skipped)
        Log(2, u"ReadFromXMLFile: "_s + fileName + u": skipped "_s + skipped);
    return r.Whole();
}

} // namespace tl
