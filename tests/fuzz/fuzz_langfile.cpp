// Language files: the INI reader in the files' form, the value decoders, and the
// property paths a file sets on objects.
#include "fuzzinput.h"

#include "lang/inifile.h"
#include "lang/lngtext.h"
#include "lang/propertypath.h"

#include <QObject>

namespace {

// An object with a property of every kind a language file may set, and a child.
class TTarget : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int Number MEMBER Number)
    Q_PROPERTY(bool Flag MEMBER Flag)
    Q_PROPERTY(double Ratio MEMBER Ratio)
    Q_PROPERTY(QString Caption MEMBER Caption)
    Q_PROPERTY(QStringList Strings MEMBER Strings)
    Q_PROPERTY(Qt::Alignment Alignment MEMBER Alignment)
    Q_PROPERTY(QObject *Inner MEMBER Inner)

public:
    int Number = 0;
    bool Flag = false;
    double Ratio = 0;
    QString Caption;
    QStringList Strings;
    Qt::Alignment Alignment;
    QObject *Inner = nullptr;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace tl;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    TbsINIFile ini{QString()};
    ini.SetWriteBack(false);
    ini.SetBytes(bytes);

    TTarget target;
    TTarget child;
    child.setObjectName(QStringLiteral("child"));
    child.setParent(&target);
    target.Inner = &child;
    const TLngPropertyAccess access;
    // One applier for the input as the window has one for its section, and each key
    // looked up once: the run stays linear in the input up to the language-file limit.
    TLngPathApplier applier(access);

    for (const QString &section : ini.ReadSections()) {
        fuzz::Check(ini.SectionExists(section), "a listed section exists");
        const auto values = ini.ReadSectionValues(section);
        // Looked up by name for the first key only: a section's name may be as long as
        // the input, and its look-up for every key would make the run quadratic.
        if (!values.empty())
            fuzz::Check(ini.ReadString(section, values.front().first) == values.front().second,
                        "a listed key has its value");
        for (const auto &[key, value] : values) {
            DecodeLngString(value);
            ParseLngStringList(value);
            LngStrToInt(value);
            LngStrToFloat(value);
            TextBefore(u'_', key);
            TextAfter(u'_', key);
            try {
                applier.Apply(&target, key, value);
            } catch (const TLngError &e) {
                fuzz::Check(!e.Text().isEmpty(), "a refused line says why");
            }
        }
    }

    const TLngFileText text = DecodeLngFile(bytes);
    SplitLngLines(text.Text);
    // A byte order mark right after the file's own is taken by Qt's decoder as another
    // mark; any other text reads back as it was.
    if (text.Utf8 && !text.Text.startsWith(QChar(0xFEFF)))
        fuzz::Check(DecodeLngFile(EncodeLngFile(text.Text, true)).Text == text.Text, "UTF-8 text reads back");
    return 0;
}

#include "fuzz_langfile.moc"
