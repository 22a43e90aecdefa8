#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>

#include <exception>

namespace tl {

// What goes wrong with a language file or a translation: a file that cannot be read, a
// value that names no identifier, a manager without its core.
class TLngError : public std::exception
{
public:
    explicit TLngError(const QString &text);
    const QString &Text() const { return Message; }
    const char *what() const noexcept override { return Utf8.constData(); }

private:
    QString Message;
    QByteArray Utf8;
};

// Language files are written in the Windows Cyrillic code page; one that starts with a
// UTF-8 byte order mark is UTF-8. The byte order mark is not part of the text.
struct TLngFileText
{
    QString Text;
    bool Utf8 = false;
};
TLngFileText DecodeLngFile(const QByteArray &bytes);
QByteArray EncodeLngFile(const QString &text, bool utf8);
// Reads a language file whole (at most LngFileLimit bytes); throws TLngError naming the
// file and the reason when it cannot.
QByteArray LoadLngFile(const QString &path);
constexpr qint64 LngFileLimit = 4 * 1024 * 1024;

// The file's lines, split at CR LF, LF or CR.
QStringList SplitLngLines(const QString &text);

// The text before the first `sep` (all of it without one), and the text after it (empty
// without one).
QString TextBefore(QChar sep, const QString &text);
QString TextAfter(QChar sep, const QString &text);

// A text value: quoted parts ('It''s') and character codes (#13, in the code page)
// chained together. Anything that does not read whole gives the empty text.
QString DecodeLngString(const QString &value);

// A string list value: items separated by commas or blanks, an item may be quoted with
// single quotes (a doubled quote stands for one); a comma at the very end adds an empty
// item.
QStringList ParseLngStringList(const QString &value);

// The first item equal to `text` without regard to case, or -1.
qsizetype IndexOfCaseless(const QStringList &list, const QString &text);

// An integer value: decimal, or hexadecimal after "$" or "0x"; 0 when it does not read.
int LngStrToInt(const QString &value);
// A number with the system's decimal separator; 0 when it does not read.
double LngStrToFloat(const QString &value);

} // namespace tl
