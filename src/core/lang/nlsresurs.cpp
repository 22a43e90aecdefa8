/*
 * Replaces string table texts with values from a language file and can switch back to the old
 * ones. LinkStrings parses the stored lines, asks the OnLink callback which entry a name belongs
 * to, and makes an item that saves the entry before overwriting it. The items stay in ItemList,
 * which RestoreLinks and ApplyLinks walk to undo and redo the replacement. Names and OnLink must
 * be set before LinkStrings runs, because the callback receives a position in Names. The remaining
 * methods build name lists and source text from the stored lists.
 */
#include "lang/nlsresurs.h"

#include "lang/lngtext.h"
#include "lang/strings.h"

using namespace Qt::StringLiterals;

namespace tl {

TNLSRSItem::TNLSRSItem(int entry, const QString &name) : Entry(entry), Saved(StringEntry(entry)), Name(name)
{
}

TNLSRSItem::~TNLSRSItem()
{
    Restore();
}

void TNLSRSItem::SetReplacement(const QString &value)
{
    QString text = value;
    text.replace(u"#13"_s, u"\r"_s).replace(u"#10"_s, u"\n"_s).replace(u"#9"_s, u"\t"_s);
    Text = text;
    Apply();
}

void TNLSRSItem::Restore()
{
    // Text is left alone, so a later Apply can put the replacement back.
    SetStringEntry(Entry, Saved);
}

void TNLSRSItem::Apply()
{
    SetStringEntry(Entry, Text);
}

TNLSResursStringCollection::TNLSResursStringCollection(QObject *parent) : QObject(parent)
{
    SetRSS_FindStr(QString());
}

TNLSResursStringCollection::~TNLSResursStringCollection()
{
    // A vector does not promise the order in which it destroys its elements, so they are popped
    // one by one. If two items replaced entry 7, the second saved the first one's text; undoing
    // the second before the first ends with the original.
    while (!ItemList.empty())
        ItemList.pop_back();
}

std::optional<TNLSResursStringCollection::TLine> TNLSResursStringCollection::ParseLine(const QString &line)
{
    if (line.indexOf(u'_') != 5)
        return std::nullopt;
    // For "00012_Main_SHello=Hi" the underscores are at 5 and 10 and the "=" at 17, which gives
    // "Main", "SHello" and "Hi". The five leading characters are not checked for being digits.
    const qsizetype second = line.indexOf(u'_', 6);
    if (second < 0)
        return std::nullopt;
    TLine parts;
    parts.Module = line.mid(6, second - 6);
    // The search starts after the second underscore and stops at the first "=", so the name may
    // hold more underscores and the value more "=" signs.
    const qsizetype eq = line.indexOf(u'=', second + 1);
    if (eq >= 0) {
        parts.Name = line.mid(second + 1, eq - second - 1);
        parts.Value = line.mid(eq + 1);
    }
    return parts;
}

QStringList TNLSResursStringCollection::RSC_Names() const
{
    QStringList names;
    for (const QString &line : LngList) {
        const auto parts = ParseLine(line);
        if (parts && !parts->Name.isEmpty())
            names << parts->Name;
    }
    return names;
}

QString TNLSResursStringCollection::RSC_Moduls() const
{
    QStringList modules;
    for (const QString &line : LngList) {
        const auto parts = ParseLine(line);
        if (parts && !modules.contains(parts->Module))
            modules << parts->Module;
    }
    // Comma text: an item with blanks, commas or quotes goes in double quotes.
    QStringList items;
    for (const QString &module : modules) {
        // An empty module is quoted too, so that it still shows as an item between the commas.
        const bool quote = module.isEmpty() || std::any_of(module.begin(), module.end(), [](QChar c) {
                               return c.unicode() <= u' ' || c == u',' || c == u'"';
                           });
        items << (quote ? u'"' + QString(module).replace(u"\""_s, u"\"\""_s) + u'"' : module);
    }
    return items.join(u',');
}

QStringList TNLSResursStringCollection::RSC_QLinks() const
{
    if (LngList.isEmpty())
        return {};
    const QString owner = parent() ? parent()->objectName() : objectName();
    QStringList source{u"// OnLink of %1.%2"_s.arg(owner, objectName()),
                       u"[](std::optional<int> &entry, int index) {"_s, u"    switch (index) {"_s};
    for (int i = 0; i < LngList.size(); ++i) {
        const auto parts = ParseLine(LngList.at(i));
        if (parts && !parts->Name.isEmpty())
            source << u"    case %1: entry = int(TStr::%2); break;"_s.arg(i).arg(parts->Name);
    }
    source << u"    default: entry.reset(); break;"_s << u"    }"_s << u"}"_s;
    return source;
}

QStringList TNLSResursStringCollection::RSS__Sours() const
{
    QStringList source;
    for (int i = 0; i < SList.size(); ++i)
        source << u"  %1[%2]='%3'"_s.arg(objectName()).arg(i).arg(SList.at(i));
    return source;
}

void TNLSResursStringCollection::SetRSS_FindStr(const QString &text)
{
    FindStr = text;
    qsizetype at = IndexOfCaseless(SList, text);
    // Unknown text is added to the list, so the index reported afterwards refers to an existing
    // element.
    if (at < 0) {
        at = SList.size();
        SList << text;
    }
    FindIdx = int(at);
    SrcStr0 = u"%1[%2]"_s.arg(objectName()).arg(at);
    // The text is filled in last, so a "%1" inside it is not taken for a placeholder.
    SrcStr1 = u"%1[%2]{%3}"_s.arg(objectName()).arg(at).arg(text);
}

void TNLSResursStringCollection::RestoreLinks()
{
    for (const auto &item : ItemList)
        item->Restore();
}

void TNLSResursStringCollection::LinkStrings()
{
    if (!OnLink || Names.isEmpty() || LngList.isEmpty())
        return;
    for (const QString &line : LngList) {
        const auto parts = ParseLine(line);
        if (!parts || parts->Value.isEmpty())
            continue;
        if (const std::optional<int> entry = FindLinkedEntry(parts->Name)) {
            auto item = std::make_unique<TNLSRSItem>(*entry, parts->Name);
            // The item saved the old entry when it was constructed, so overwriting it now loses
            // nothing.
            item->SetReplacement(parts->Value);
            ItemList.push_back(std::move(item));
        }
    }
    // The lines are used up: linking them again would make items that save the replacements as if
    // they were the originals.
    LngList.clear();
}

void TNLSResursStringCollection::ApplyLinks()
{
    for (const auto &item : ItemList)
        item->Apply();
}

std::optional<int> TNLSResursStringCollection::FindLinkedEntry(const QString &name) const
{
    if (!OnLink || Names.isEmpty())
        return std::nullopt;
    const qsizetype index = IndexOfCaseless(Names, name);
    if (index < 0)
        return std::nullopt;
    std::optional<int> entry;
    // The callback may leave the entry empty for an index it does not know; the caller then skips
    // that line.
    OnLink(entry, int(index));
    return entry;
}

} // namespace tl
