#include "indication/scenfile.h"

#include "lang/strings.h"

#include <QFile>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace tl {

QStringList SplitTextLines(const QByteArray &data)
{
    QStringList lines;
    // A byte order mark is what some editors put in front of a saved text, not content.
    const QString text = QString::fromUtf8(data.startsWith("\xEF\xBB\xBF") ? data.mid(3) : data);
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
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return false;
    }
    // A scenario file is one line of 248 characters; anything much larger is not one,
    // and reading a stray huge file whole would only waste memory.
    constexpr qint64 Limit = 1 << 20;
    const QByteArray data = file.read(Limit + 1);
    if (file.error() != QFileDevice::NoError) {
        error = file.errorString();
        return false;
    }
    const QStringList lines = SplitTextLines(data.left(Limit));
    hasLines = !lines.isEmpty();
    text = data.size() > Limit ? u"?"_s : JoinCommaText(lines);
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
        return TScenFileResult::BadFormat;
    }
    return TScenFileResult::Loaded;
}

bool WriteScenLine(const QString &path, const QString &hexText, QString &error)
{
    QSaveFile file(path);
    const QByteArray data = hexText.toLatin1() + "\r\n";
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        error = file.errorString();
        return false;
    }
    return true;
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
