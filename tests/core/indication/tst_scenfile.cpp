/*
 * Checks that light and sound scenarios survive the trip between a scenario store and a text file,
 * and that an unsuitable file leaves the store as it was. Data goes from the store to a hex image,
 * to one line in a file, and back into a slot that the caller picks. The splitting and joining of
 * text lines is checked separately on raw bytes. Tests that need a store build their own; the
 * temporary directory is shared, so their file names are kept apart.
 */
#include "files.h"
#include "indication/scenfile.h"
#include "lang/strings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using tl::test::FileBytes;
using tl::test::WriteFileBytes;
using namespace tl;

class TestScenFile : public QObject
{
    Q_OBJECT

    QTemporaryDir Dir;

    // Uses qFatal because QVERIFY returns without a value and so cannot stand in a function that
    // returns the path. A failed write therefore stops the whole run.
    QString Write(const QString &name, const QByteArray &data)
    {
        const QString path = Dir.filePath(name);
        if (!WriteFileBytes(path, data))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }
private Q_SLOTS:
    void joinedLines_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("text");
        QTest::newRow("one line CR LF") << QByteArray("0200AB\r\n") << 1 << u"0200AB"_s;
        QTest::newRow("no final break") << QByteArray("0200AB") << 1 << u"0200AB"_s;
        QTest::newRow("empty file") << QByteArray() << 0 << QString();
        // A lone empty line joins to a quoted pair, which keeps it apart from a file with no
        // lines. Next to another line it needs no quotes, as the following row shows.
        QTest::newRow("one empty line") << QByteArray("\r\n") << 1 << u"\"\""_s;
        QTest::newRow("then an empty line") << QByteArray("AB\r\n\r\n") << 2 << u"AB,"_s;
        // CR LF counts as one break, so the three breaks give four lines and not five.
        QTest::newRow("CR, LF and CR LF") << QByteArray("A\rB\nC\r\nD") << 4 << u"A,B,C,D"_s;
        QTest::newRow("blank after") << QByteArray("AB \r\n") << 1 << u"\"AB \""_s;
        QTest::newRow("comma and quote") << QByteArray("A,B\r\nC\"D\r\n") << 2 << u"\"A,B\",\"C\"\"D\""_s;
        QTest::newRow("tab") << QByteArray("A\tB") << 1 << u"\"A\tB\""_s;
        // The literal is split after the mark because a hex escape takes in all hex digits that
        // follow it: \xBF0200AB would be one oversized character.
        QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF"
                                                       "0200AB\r\n")
                                         << 1 << u"0200AB"_s;
    }
    void joinedLines()
    {
        QFETCH(QByteArray, data);
        QFETCH(int, lines);
        QFETCH(QString, text);
        const QStringList split = SplitTextLines(data);
        QCOMPARE(split.size(), lines);
        QCOMPARE(JoinCommaText(split), lines ? text : QString());
    }

    void saveAndLoadLight()
    {
        TScenStore store;
        store.LoadDefaultLightScens();
        QString error;
        const QString path = Dir.filePath(u"light8"_s);
        QVERIFY(SaveScenFile(store, TScenKind::Light, 8, path, error));
        const QByteArray saved = FileBytes(path);
        // 248 hex digits and CR LF: 4 for the count, 15 steps of 16, and 4 for the repeats.
        QCOMPARE(saved.size(), 250);
        QVERIFY(saved.startsWith("0200"));
        QVERIFY(saved.endsWith("FF\r\n"));
        QCOMPARE(QString::fromLatin1(saved.left(248)), store.GetLightStr(8));

        // The image carries no scenario number, so what was saved from 8 can be loaded into 19.
        QCOMPARE(LoadScenFile(store, TScenKind::Light, 19, path, error), TScenFileResult::Loaded);
        QCOMPARE(store.Light(19), store.Light(8));

        // Saving again replaces the old content.
        store.SetLightStr(8, QString());
        QVERIFY(SaveScenFile(store, TScenKind::Light, 8, path, error));
        // A cleared scenario still fills the line: count and repeats are 0000 each, followed by 15
        // unused steps of 16 F.
        QCOMPARE(FileBytes(path), QByteArray("00000000") + QByteArray(240, 'F') + "\r\n");
    }

    void saveAndLoadSound()
    {
        TScenStore store;
        QVERIFY(store.SetSoundStr(4, u"0133112233AA"_s, false));
        QString error;
        const QString path = Dir.filePath(u"sound4.txt"_s);
        QVERIFY(SaveScenFile(store, TScenKind::Sound, 4, path, error));
        // Count 01, parameter 33, step 112233 and end byte AA make 12 digits; 14 unused steps of 6
        // F bring the line to 96.
        QCOMPARE(FileBytes(path), QByteArray("0133112233AA") + QByteArray(84, 'F') + "\r\n");
        QCOMPARE(LoadScenFile(store, TScenKind::Sound, 5, path, error), TScenFileResult::Loaded);
        QCOMPARE(store.Sound(5), store.Sound(4));
        // Scenario numbers run from 1 to 20, so 21 is refused.
        QVERIFY(!SaveScenFile(store, TScenKind::Sound, 21, path, error));
    }

    void refusedFiles_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("result");
        // Both images have full length and one step: 4 + 16 + 4 + 224 = 248 digits for light, 12 +
        // 84 = 96 for sound.
        const QByteArray light = QByteArray("0100") + "0000640064000E01" + "0000" + QByteArray(14 * 16, 'F');
        const QByteArray sound = QByteArray("0100AABBCC00") + QByteArray(84, 'F');
        QTest::newRow("sound file into light") << int(TScenKind::Light) << sound + "\r\n"
                                               << int(TScenFileResult::BadFormat);
        QTest::newRow("light file into sound") << int(TScenKind::Sound) << light + "\r\n"
                                               << int(TScenFileResult::BadFormat);
        QTest::newRow("then an empty line") << int(TScenKind::Light) << light + "\r\n\r\n"
                                            << int(TScenFileResult::BadFormat);
        QTest::newRow("blanks after") << int(TScenKind::Light) << light + "  \r\n" << int(TScenFileResult::BadFormat);
        // SetSoundStr can accept a short text, but a file has to hold all 96 digits.
        QTest::newRow("short sound") << int(TScenKind::Sound) << QByteArray("0100AABBCC00\r\n")
                                     << int(TScenFileResult::BadFormat);
        // The count is little-endian: 1000 is 0x0010, or 16, one more than a scenario can hold.
        QTest::newRow("count 16") << int(TScenKind::Light) << "1000" + light.mid(4) << int(TScenFileResult::BadFormat);
        QTest::newRow("one empty line") << int(TScenKind::Light) << QByteArray("\r\n")
                                        << int(TScenFileResult::BadFormat);
        QTest::newRow("empty file") << int(TScenKind::Light) << QByteArray() << int(TScenFileResult::NoLines);
        QTest::newRow("light fits") << int(TScenKind::Light) << light + "\r\n" << int(TScenFileResult::Loaded);
        QTest::newRow("sound fits") << int(TScenKind::Sound) << sound << int(TScenFileResult::Loaded);
    }
    void refusedFiles()
    {
        QFETCH(int, kind);
        QFETCH(QByteArray, data);
        QFETCH(int, result);
        TScenStore store;
        store.LoadDefaultLightScens();
        // Slot 7 gets content of both kinds before the copy is made, so a refused load that
        // touched either kind would show.
        QVERIFY(store.SetSoundStr(7, u"020011223344556677"_s, false));
        const TScenStore before = store;
        const QString path = Write(u"case"_s, data);
        QString error;
        const auto got = LoadScenFile(store, TScenKind(kind), 7, path, error);
        QCOMPARE(int(got), result);
        if (got == TScenFileResult::BadFormat)
            QCOMPARE(error, Str(TStr::BadScenFile));
        if (got != TScenFileResult::Loaded) {
            QCOMPARE(store.Light(7), before.Light(7));
            QCOMPARE(store.Sound(7), before.Sound(7));
        } else {
            // Both fitting images have one step, while the sound in slot 7 had two before, so a
            // load that did nothing would be noticed there.
            QCOMPARE(TScenKind(kind) == TScenKind::Light ? store.Light(7).StepCount : store.Sound(7).StepCount, 1);
        }
    }

    void missingFile()
    {
        TScenStore store;
        QString error;
        QCOMPARE(LoadScenFile(store, TScenKind::Light, 1, Dir.filePath(u"nope"_s), error), TScenFileResult::CannotRead);
        QVERIFY(!error.isEmpty());
        QVERIFY(!SaveScenFile(store, TScenKind::Light, 1, Dir.filePath(u"no/such/dir/x"_s), error));
    }
};

QTEST_GUILESS_MAIN(TestScenFile)
#include "tst_scenfile.moc"
