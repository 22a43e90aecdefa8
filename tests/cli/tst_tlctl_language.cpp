// tlctl speaks one language: the locale's (or a --lang file's), in its own lines and in
// the string table's texts alike.
#include "lang/textlanguage.h"
#include "tlctlrun.h"

#include <QHash>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using tl::TTextLanguage;
using tl::test::Tlctl;

namespace {

// The three variables as POSIX reads them for messages, nothing else of ours.
const QStringList Russian{u"LC_ALL="_s, u"LC_MESSAGES="_s, u"LANG=ru_RU.UTF-8"_s};
// LANG stays Russian on purpose: English output then shows that LC_ALL=C wins over it.
const QStringList English{u"LC_ALL=C"_s, u"LC_MESSAGES="_s, u"LANG=ru_RU.UTF-8"_s};

// True on a single character from U+0400 to U+04FF, so one stray Russian word inside an English
// message is enough to fail a test.
bool HasCyrillic(const QString &text)
{
    static const QRegularExpression cyrillic(u"[\\x{0400}-\\x{04FF}]"_s);
    return text.contains(cyrillic);
}

} // namespace

// Works on two levels: localeChoice calls the language choice directly with made-up variables,
// while the other tests run tlctl itself and read its stderr and exit code.
class TestTlctlLanguage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The rows fix the order LC_ALL, then LC_MESSAGES, then LANG: the first one that is not empty
    // decides alone, and with all three empty the answer is not Russian.
    void localeChoice_data()
    {
        QTest::addColumn<QString>("lcAll");
        QTest::addColumn<QString>("lcMessages");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<bool>("russian");
        QTest::newRow("nothing set") << QString() << QString() << QString() << false;
        QTest::newRow("LANG ru") << QString() << QString() << u"ru_RU.UTF-8"_s << true;
        QTest::newRow("LANG bare ru") << QString() << QString() << u"ru"_s << true;
        QTest::newRow("LANG en") << QString() << QString() << u"en_US.UTF-8"_s << false;
        QTest::newRow("LC_MESSAGES over LANG") << QString() << u"en_GB.UTF-8"_s << u"ru_RU.UTF-8"_s << false;
        // The charset after the dot plays no part: KOI8-R counts as Russian just as UTF-8 does.
        QTest::newRow("LC_MESSAGES ru") << QString() << u"ru_RU.KOI8-R"_s << u"C"_s << true;
        QTest::newRow("LC_ALL over both") << u"C"_s << u"ru_RU.UTF-8"_s << u"ru_RU.UTF-8"_s << false;
        // The territory does not matter either: ru_UA is Russian, and the lower-ranked en_US is
        // not consulted.
        QTest::newRow("LC_ALL ru") << u"ru_UA.UTF-8"_s << u"en_US"_s << QString() << true;
        // "rue" is another language code, so comparing just the first two letters would wrongly
        // give Russian here.
        QTest::newRow("ru only as a prefix") << QString() << QString() << u"rue_XX"_s << false;
    }
    void localeChoice()
    {
        QFETCH(QString, lcAll);
        QFETCH(QString, lcMessages);
        QFETCH(QString, lang);
        QFETCH(bool, russian);
        const QHash<QString, QString> env{{u"LC_ALL"_s, lcAll}, {u"LC_MESSAGES"_s, lcMessages}, {u"LANG"_s, lang}};
        // The variables come through a callback, so the test never changes its own process
        // environment. A name missing from the hash reads as an empty string, the same as an unset
        // variable.
        const TTextLanguage got =
            tl::LocaleTextLanguage([&](const char *name) { return env.value(QString::fromLatin1(name)); });
        QCOMPARE(got == TTextLanguage::Russian, russian);
    }

    // Each line comes whole in one language: tlctl's own words and the table's text.
    void oneLanguage_data()
    {
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("err");
        // In "0x" the zero is a valid digit and the x is the second character, so the message
        // counts positions from 1.
        const QStringList raw{u"raw"_s, u"0x"_s, u"06"_s};
        const QStringList wav{u"sound"_s, u"wav"_s, u"/nonexistent/a.wav"_s};
        const QStringList show{u"settings"_s, u"show"_s, u"/nonexistent/x.xml"_s};
        // "nan" can pass as a floating-point number yet lies in no range, so it must be refused
        // explicitly. The rows using it expect exit code 2, where the failing commands above give
        // 1.
        const QStringList timeout{u"--timeout"_s, u"nan"_s, u"info"_s};
        QTest::newRow("en table text")
            << English << raw << 1 << u"tlctl: Invalid command: The character \"x\" at position 2 is not a hex digit"_s;
        // The expected text may be just a part of the message, as here where it stops after the
        // position, because the test body searches for it with contains().
        QTest::newRow("ru table text") << Russian << raw << 1
                                       << u"tlctl: Некорректная команда: Символ «x» в позиции 2"_s;
        QTest::newRow("en table text, file") << English << wav << 1 << u"Cannot open the file: /nonexistent/a.wav"_s;
        QTest::newRow("ru table text, file") << Russian << wav << 1 << u"Невозможно открыть файл: /nonexistent/a.wav"_s;
        QTest::newRow("en own line") << English << show << 1
                                     << u"tlctl settings: cannot read /nonexistent/x.xml: no such file"_s;
        QTest::newRow("ru own line") << Russian << show << 1
                                     << u"tlctl settings: не удаётся прочитать /nonexistent/x.xml: нет такого файла"_s;
        QTest::newRow("en global option")
            << English << timeout << 2 << u"tlctl: --timeout takes a number of seconds from 0.1 to 86400, not nan"_s;
        QTest::newRow("ru global option")
            << Russian << timeout << 2 << u"tlctl: --timeout принимает число секунд от 0.1 до 86400, а не nan"_s;
    }
    void oneLanguage()
    {
        QFETCH(QStringList, environment);
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, err);
        const tl::test::TRun r = Tlctl(args, 10000, environment);
        QCOMPARE(r.Code, code);
        QVERIFY2(r.Err.contains(err), qPrintable(r.Err));
        // Only English runs get this check. A Russian message rightly keeps Latin text such as the
        // program name, --timeout and file paths, so the reverse check would fail on correct
        // output.
        if (environment == English)
            QVERIFY2(!HasCyrillic(r.Err), qPrintable(r.Err));
    }

    // --lang FILE: the file's texts, in the file's language, whatever the locale says; a
    // file that cannot be read is refused in the locale's language.
    void languageFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"mine.lng"_s);
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Replaces a single text and declares English as the file's language. Every other string
        // is left out, which the second run below relies on.
        f.write("[Qt]\nLanguage=en\n\n[ResourceStrings]\n00500_Strings_SoundCannotOpen='No way into the file'\n");
        // Closing flushes the text to disk; tlctl reads the file from another process and could
        // otherwise find it empty.
        f.close();
        // The locale is Russian here, so English output can come only from the language file. The
        // replaced text stands before the path where the built-in one has "Cannot open the file".
        const tl::test::TRun mine =
            Tlctl({u"--lang"_s, path, u"sound"_s, u"wav"_s, u"/nonexistent/a.wav"_s}, 10000, Russian);
        QCOMPARE(mine.Code, 1);
        QVERIFY2(mine.Err.contains(u"No way into the file: /nonexistent/a.wav"_s), qPrintable(mine.Err));
        QVERIFY2(!HasCyrillic(mine.Err), qPrintable(mine.Err));

        // What the file leaves out comes in its language too.
        const tl::test::TRun rest = Tlctl({u"--lang"_s, path, u"raw"_s, u"0x"_s, u"06"_s}, 10000, Russian);
        QVERIFY2(rest.Err.contains(u"is not a hex digit"_s), qPrintable(rest.Err));

        // The file name was never created in the temporary folder. Exit code 2 matches the refused
        // --timeout above: a bad global option ends the run instead of falling back to the
        // built-in texts.
        const tl::test::TRun missing =
            Tlctl({u"--lang"_s, dir.filePath(u"none.lng"_s), u"frame"_s, u"04"_s}, 10000, English);
        QCOMPARE(missing.Code, 2);
        QVERIFY2(missing.Err.startsWith(u"tlctl: "_s) && missing.Err.contains(u"none.lng"_s), qPrintable(missing.Err));
        QVERIFY2(!HasCyrillic(missing.Err), qPrintable(missing.Err));
    }
};

QTEST_GUILESS_MAIN(TestTlctlLanguage)
#include "tst_tlctl_language.moc"
