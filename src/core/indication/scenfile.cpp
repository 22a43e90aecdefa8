#include "indication/scenfile.h"

#include "lang/strings.h"

#include "util/savefile.h"

using namespace Qt::StringLiterals;

namespace tl {

QStringList SplitTextLines(const QByteArray &data)
{
    QStringList lines;
    // A byte order mark is what some editors put in front of a saved text, not content.
    // One character a byte, so every length check counts the bytes the file holds: a
    // letter that takes two bytes is two characters, neither of them a hex digit.
    const QString text = QString::fromLatin1(data.startsWith("\xEF\xBB\xBF") ? data.mid(3) : data);
    qsizetype start = 0;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            lines << text.mid(start, i - start);
            if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
                ++i;
            start = ++i;
        } else {
            ++i;
        }
    }
    if (start < n)
        lines << text.mid(start);
    return lines;
}

QString JoinCommaText(const QStringList &lines)
{
    if (lines.size() == 1 && lines.first().isEmpty())
        return u"\"\""_s;
    QStringList parts;
    parts.reserve(lines.size());
    for (const QString &line : lines) {
        bool quote = false;
        for (QChar c : line) {
            if (c.unicode() <= u' ' || c == u',' || c == u'"') {
                quote = true;
                break;
            }
        }
        if (quote)
            parts << u"\""_s + QString(line).replace(u"\""_s, u"\"\""_s) + u"\""_s;
        else
            parts << line;
    }
    return parts.join(u',');
}

bool ReadScenFileText(const QString &path, QString &text, bool &hasLines, QString &error)
{
    // A scenario file is one line of 248 characters; anything much larger is not one,
    // and reading a stray huge file whole would only waste memory.
    constexpr qint64 Limit = 1 << 20;
    QByteArray data;
    bool tooLarge = false;
    if (!LoadFile(path, Limit, data, error, &tooLarge)) {
        if (!tooLarge)
            return false;
        hasLines = true;
        text = u"?"_s; // no scenario
        return true;
    }
    const QStringList lines = SplitTextLines(data);
    hasLines = !lines.isEmpty();
    text = JoinCommaText(lines);
    return true;
}

TScenFileResult LoadScenFile(TScenStore &store, TScenKind kind, int n, const QString &path, QString &error)
{
    QString text;
    bool hasLines = false;
    if (!ReadScenFileText(path, text, hasLines, error))
        return TScenFileResult::CannotRead;
    if (!hasLines)
        return TScenFileResult::NoLines;
    const bool ok =
        !text.isEmpty() && (kind == TScenKind::Sound ? store.SetSoundStr(n, text, true) : store.SetLightStr(n, text));
    if (!ok) {
        error = Str(TStr::BadScenFile);
        // A line of the right length fails only for its characters: name the first bad one.
        if (text.size() == (kind == TScenKind::Sound ? SoundScenHexLength : LightScenHexLength))
            error += NotHexDigitText(text);
        return TScenFileResult::BadFormat;
    }
    return TScenFileResult::Loaded;
}

bool WriteScenLine(const QString &path, const QString &hexText, QString &error)
{
    return SaveFile(path, hexText.toLatin1() + "\r\n", error);
}

bool SaveScenFile(const TScenStore &store, TScenKind kind, int n, const QString &path, QString &error)
{
    const QString text = kind == TScenKind::Sound ? store.GetSoundStr(n, true) : store.GetLightStr(n);
    if (text.isEmpty()) {
        error = u"no scenario %1"_s.arg(n);
        return false;
    }
    return WriteScenLine(path, text, error);
}

} // namespace tl
