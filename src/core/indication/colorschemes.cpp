/*
 * Keeps the ready-made colour schemes as text and parses each row afresh on every ColorSchemes()
 * call, so a malformed text would surface there as a TConvertError.
 */
#include "indication/colorschemes.h"

#include <QList>

using namespace Qt::StringLiterals;

namespace tl {

const std::array<TSimpleLightScheme, 6> SimpleLightSchemes = {{
    {u"#FF0000", u"#00FF00", u"#FF0000", u"Классическая \"красный-зелёный\""},
    {u"#FF0000", u"#00FF00", u"%240,100,80", u"Классическая + дежурный синий 80%"},
    {u"%5,100,90", u"%130,100,70", u"%290,100,40", u"Схема 1"},
    {u"%30,100,98", u"%160,100,86", u"%323,100,90", u"Схема 2"},
    {u"%11,100,98", u"%88,100,100", u"%215,100,100", u"Схема 3"},
    {u"%16,100,100", u"%249,100,100", u"%340,100,95", u"Схема 4"},
}};

QList<TSchemRec> ColorSchemes()
{
    QList<TSchemRec> schemes;
    // The table rows start with the refusal colour but TSchemRec takes Accept before NotAccept,
    // hence the reordering here.
    for (const TSimpleLightScheme &s : SimpleLightSchemes)
        schemes.append({s.Name.toString(), ColorTextToColor(s.Accept.toString()),
                        ColorTextToColor(s.NotAccept.toString()), ColorTextToColor(s.Wait.toString())});
    return schemes;
}

} // namespace tl
