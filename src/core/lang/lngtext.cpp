/*
 * Converts language file bytes to text and back, cuts text into lines and reads the value forms
 * found in them: chained strings, string lists, integers and floating point numbers. A file passes
 * through LoadLngFile, DecodeLngFile and SplitLngLines in that order, and single values then go to
 * the parsers. The functions share no changing state. A failed load throws, while a number that
 * does not read gives zero.
 */
#include "lang/lngtext.h"

#include "lang/strings.h"
#include "util/cp1251.h"
#include "util/savefile.h"

#include <QLocale>

using namespace Qt::StringLiterals;

namespace tl {

namespace {

const QByteArray Utf8Bom("\xEF\xBB\xBF", 3);

bool Blank(QChar c)
{
    return c.unicode() <= u' ' && c.unicode() != 0;
}

} // namespace

// The UTF-8 copy is made here and kept as a member, so the pointer that what() returns lives as
// long as the exception.
TLngError::TLngError(const QString &text) : Message(text), Utf8(text.toUtf8())
{
}

TLngFileText DecodeLngFile(const QByteArray &bytes)
{
    if (bytes.startsWith(Utf8Bom))
        return {QString::fromUtf8(bytes.mid(Utf8Bom.size())), true};
    return {FromCp1251(bytes), false};
}

QByteArray EncodeLngFile(const QString &text, bool utf8)
{
    return utf8 ? Utf8Bom + text.toUtf8() : ToCp1251(text);
}

QByteArray LoadLngFile(const QString &path)
{
    QByteArray bytes;
    QString error;
    if (!LoadFile(path, LngFileLimit, bytes, error))
        throw TLngError(Str(TStr::LngFileReadError).arg(path, error));
    return bytes;
}

QStringList SplitLngLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        lines << text.mid(start, i - start);
        // Skips the LF of a CR LF pair, which would otherwise count as a second line end and add
        // an empty line. Real blank lines stay in the list, but a line end at the very end of the
        // text adds nothing.
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines << text.mid(start);
    return lines;
}

QString TextBefore(QChar sep, const QString &text)
{
    const qsizetype at = text.indexOf(sep);
    return at < 0 ? text : text.left(at);
}

QString TextAfter(QChar sep, const QString &text)
{
    const qsizetype at = text.indexOf(sep);
    return at < 0 ? QString() : text.mid(at + 1);
}

QString DecodeLngString(const QString &value)
{
    if (value.size() < 2)
        return QString();
    QString out;
    // For 'It''s'#33 the doubled quote adds a single one, the quote before # closes the part, and
    // #33 then adds the character with code 33.
    bool quoted = false;
    const qsizetype n = value.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = value[i];
        if (quoted) {
            if (c != u'\'') {
                out += c;
            } else if (i + 1 < n && value[i + 1] == u'\'') {
                out += u'\'';
                ++i;
            } else if (i + 1 == n || value[i + 1] == u'#') {
                quoted = false;
            } else {
                return QString(); // text after a closing quote
            }
        } else if (c == u'\'') {
            quoted = true;
        } else if (c == u'#') {
            // The code is taken modulo 256, digit by digit, so no count of digits overflows.
            unsigned code = 0;
            // The digits of #300 run 3, 30, 300 % 256 = 44. A # with no digits after it counts as
            // code 255.
            qsizetype j = i + 1;
            while (j < n && value[j] >= u'0' && value[j] <= u'9')
                code = (code * 10 + (value[j++].unicode() - u'0')) % 256;
            out += Cp1251Char(j == i + 1 ? 255 : code);
            // Stops on the last digit, since the loop's own ++i moves past it.
            i = j - 1;
        } else {
            out += c;
        }
    }
    // A quote still open at the end makes the whole value unreadable, whatever was gathered so
    // far.
    return quoted ? QString() : out;
}

QStringList ParseLngStringList(const QString &value)
{
    QStringList items;
    // A NUL character ends the list, as it ends the text the list was written from;
    // taking it as neither a blank nor part of an item would leave the parse standing.
    const qsizetype nul = value.indexOf(QChar(0));
    const qsizetype n = nul < 0 ? value.size() : nul;
    qsizetype p = 0;
    auto skipBlanks = [&] {
        while (p < n && Blank(value[p]))
            ++p;
    };
    skipBlanks();
    // Each round moves p forward, by an item, a comma or both. Two commas in a row give an empty
    // item: a,,b reads as a, an empty text and b.
    while (p < n) {
        QString item;
        if (value[p] == u'\'') {
            ++p;
            while (p < n) {
                if (value[p] == u'\'') {
                    ++p;
                    if (p >= n || value[p] != u'\'')
                        break; // the closing quote
                }
                item += value[p++];
            }
        } else {
            const qsizetype start = p;
            while (p < n && value[p].unicode() > u' ' && value[p] != u',')
                ++p;
            item = value.mid(start, p - start);
        }
        items << item;
        skipBlanks();
        if (p < n && value[p] == u',') {
            // Only a comma that is the last character adds the empty item; one followed by blanks
            // up to the end does not.
            if (p + 1 == n)
                items << QString();
            ++p;
            skipBlanks();
        }
    }
    return items;
}

qsizetype IndexOfCaseless(const QStringList &list, const QString &text)
{
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list.at(i).compare(text, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int LngStrToInt(const QString &value)
{
    QString text = value.trimmed();
    bool negative = false;
    if (text.startsWith(u'-') || text.startsWith(u'+')) {
        negative = text.startsWith(u'-');
        text.remove(0, 1);
    }
    int base = 10;
    if (text.startsWith(u'$')) {
        base = 16;
        text.remove(0, 1);
    } else if (text.startsWith(u"0x"_s, Qt::CaseInsensitive)) {
        base = 16;
        text.remove(0, 2);
    }
    // toLongLong accepts a sign of its own, so a second one is refused here; otherwise --5 would
    // read as 5.
    if (text.isEmpty() || text.startsWith(u'-') || text.startsWith(u'+'))
        return 0;
    bool ok = false;
    const qlonglong number = text.toLongLong(&ok, base);
    if (!ok)
        return 0;
    // The sign was taken off before the conversion, so number is not negative here and negating it
    // cannot overflow. For example -$10 gives -16.
    const qlonglong signedNumber = negative ? -number : number;
    if (signedNumber < std::numeric_limits<int>::min() || signedNumber > std::numeric_limits<int>::max())
        return 0;
    return int(signedNumber);
}

double LngStrToFloat(const QString &value)
{
    bool ok = false;
    // The result depends on the system locale: 1,5 reads as one and a half only where the comma is
    // the decimal separator.
    const double number = QLocale::system().toDouble(value.trimmed(), &ok);
    return ok ? number : 0.0;
}

} // namespace tl
