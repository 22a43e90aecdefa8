/*
 * Runs the tlctl program with its scen and color commands and compares the exit code, stdout and
 * stderr with texts written out here. Qt Test calls initTestCase first, then a _data slot to build
 * a table, then the slot of the same name once per row, which fetches the row and starts tlctl.
 * Scenarios travel as hex text, so the tables also spell out the layout that make produces and
 * show reads. One temporary folder serves the tests that need files. In these tables exit code 1
 * goes with content that cannot be used and 2 with a wrong command line.
 */
#include "clitext.h"
#include "files.h"
#include "lang/strings.h"
#include "tlctlrun.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using tl::Str;
using tl::TStr;
using tl::cli::Tr;
using tl::test::FileBytes;
using tl::test::Tlctl;
using tl::test::TRun;

namespace {

// Thirteen unused step slots of 16 digits each. A light scenario has room for 15 steps: 4 digits
// of count, 15 * 16 of steps and 4 of repeats make 248. With two steps used, 13 slots remain,
// filled with F.
const QString Fill13 = QString(13 * 16, u'F');
// Words have their low byte first: 0200 is two steps, then 0000 6400 6400 0E01 is hue 0,
// saturation 100, value 100 and 010E hex = 270 ms, then black for 270 ms, then a repeats word of
// 0. The repeats word comes straight after the last used step, so its place moves with the step
// count.
const QString Default8 = u"02000000640064000E010000000000000E010000"_s + Fill13;

} // namespace

class TestTlctlScen : public QObject
{
    Q_OBJECT

    QTemporaryDir Dir;

private Q_SLOTS:
    // The texts tlctl gives under the tests' Russian locale.
    void initTestCase() { tl::cli::SetTextLanguage(tl::TTextLanguage::Russian); }
    void color_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        // Green is 2 / 60 * 255 = 8.5, which goes to the even 8 and not to 9. The value line holds
        // the same bytes with blue first, so FF0800 becomes 0008FF.
        QTest::newRow("hsv half to even")
            << u"%2,100,100"_s << 0 << u"RGB   #FF0800\nHSV   %2,100,100\nvalue $0008FF\n"_s << QString();
        // The channels span 24 and green exceeds blue by 1, so the hue is 60 * 1 / 24 = 2.5; 3 is
        // expected here, not the even 2. Saturation is 24 / 255 = 9.4 %, shown as 9.
        QTest::newRow("rgb float hue") << u"#FFE8E7"_s << 0 << u"RGB   #FFE8E7\nHSV   %3,9,100\nvalue $E7E8FF\n"_s
                                       << QString();
        QTest::newRow("value is red") << u"$0000FF"_s << 0 << u"RGB   #FF0000\nHSV   %0,100,100\nvalue $0000FF\n"_s
                                      << QString();
        QTest::newRow("negative hue") << u"%-1,0,0"_s << 1 << QString() << u"Invalid HSV\n"_s;
        QTest::newRow("short rgb") << u"#FF000"_s << 1 << QString() << u"Invalid RGB\n"_s;
        QTest::newRow("no prefix") << u"120,100,100"_s << 1 << QString() << u"Invalid Color string\n"_s;
        QTest::newRow("not a number") << u"%1,x,3"_s << 1 << QString() << u"'x' is not a valid integer value\n"_s;
    }
    void color()
    {
        QFETCH(QString, text);
        QFETCH(int, code);
        QFETCH(QString, out);
        QFETCH(QString, err);
        const TRun r = Tlctl({u"color"_s, text});
        QCOMPARE(r.Code, code);
        QCOMPARE(r.Out, out);
        QCOMPARE(r.Err, err);
    }

    void make_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        QTest::newRow("default 8") << QStringList{u"%0,100,100:270; %0,0,0:270"_s} << 0 << Default8 + u"\n"_s
                                   << QString();
        // The word endless is stored as FE00, that is 254, and 1000 ms is 03E8 hex, written E803.
        QTest::newRow("endless") << QStringList{u"#00FF00:1000"_s, u"--repeats"_s, u"endless"_s} << 0
                                 << u"0100780064006400E803FE00"_s + QString(14 * 16, u'F') + u"\n"_s << QString();
        // Options may stand before the text, and a semicolon after the last step does not add an
        // empty one.
        QTest::newRow("repeats 3") << QStringList{u"--repeats"_s, u"3"_s, u"%0,0,0:100;"_s} << 0
                                   << u"01000000000000006400"_s + u"0300"_s + QString(14 * 16, u'F') + u"\n"_s
                                   << QString();
        // Steps are counted from 1 in the message.
        QTest::newRow("bad colour") << QStringList{u"#FF0000:1; #GG0000:2"_s} << 1 << QString()
                                    << u"tlctl scen make: step 2"_s;
        // The sixteen steps are joined into one argument, because a whole scenario is one text.
        QTest::newRow("sixteen steps") << QStringList{QStringList(16, u"%0,0,0:1"_s).join(u';')} << 1 << QString()
                                       << u"tlctl scen make: more than 15 steps"_s;
        // A blank text is an argument without steps and gives code 1; leaving the argument out, as
        // in the last row, gives code 2.
        QTest::newRow("no steps") << QStringList{u" "_s} << 1 << QString()
                                  << u"tlctl scen make: "_s + Tr(u"no steps (write them as COLOUR:MS; COLOUR:MS)"_s);
        // The repeats field is one word of four hex digits, which cannot hold more than 65535.
        QTest::newRow("bad repeats") << QStringList{u"%0,0,0:1"_s, u"--repeats"_s, u"70000"_s} << 2 << QString()
                                     << u"tlctl scen make: --repeats"_s;
        QTest::newRow("no text") << QStringList{} << 2 << QString() << u"usage:"_s;
    }
    void make()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, out);
        QFETCH(QString, err);
        const TRun r = Tlctl(QStringList{u"scen"_s, u"make"_s} + args);
        QCOMPARE(r.Code, code);
        QCOMPARE(r.Out, out);
        // Just the start of stderr is compared, so more text may follow the reason. Rows without a
        // message leave stderr unchecked.
        QVERIFY2(r.Err.startsWith(err), qPrintable(r.Err));
    }

    void makeToFileThenShow()
    {
        const QString path = Dir.filePath(u"blink.scn"_s);
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("something longer than the new content, to be replaced whole\r\n");
        old.close();
        // The number 254 is given here instead of the word endless; show must read it back as
        // endless.
        TRun r =
            Tlctl({u"scen"_s, u"make"_s, u"%0,100,100:270; %0,0,0:270"_s, u"--repeats"_s, u"254"_s, u"-o"_s, path});
        QCOMPARE(r.Code, 0);
        QCOMPARE(r.Out, QString());
        const QByteArray saved = FileBytes(path);
        // The 248 digits and a CR LF.
        QCOMPARE(saved.size(), 250);
        QVERIFY(saved.endsWith("FE00" + QByteArray(13 * 16, 'F') + "\r\n"));
        r = Tlctl({u"scen"_s, u"show"_s, path});
        QCOMPARE(r.Code, 0);
        QCOMPARE(r.Out, u"light scenario: 2 steps, repeats endless\n"
                        "   1: 0,100,100  #FF0000  270 ms\n"
                        "   2: 0,0,0  #000000  270 ms\n"_s);
    }

    void show_data()
    {
        QTest::addColumn<QString>("arg");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("out");
        const QString bad = Str(TStr::BadScenFile).trimmed() + u"\n"_s;
        // Filler alone is a valid light scenario: a count of F digits reads as no steps and
        // missing repeats as 0.
        QTest::newRow("empty light") << QString(248, u'F') << 0 << u"light scenario: 0 steps, repeats 0\n"_s;
        // FFFF, 6500 and C800 are 65535, 101 and 200, beyond the HSV ranges. Such a step is still
        // printed, with a mark, and the exit code stays 0.
        QTest::newRow("out-of-range words") << u"0100FFFF6500C80001000700"_s + QString(14 * 16, u'F') << 0
                                            << u"light scenario: 1 step, repeats 7\n"
                                               "   1: 65535,101,200  #FEFCFE  1 ms  (HSV out of range)\n"_s;
        // The length tells the kinds apart: 96 digits are a sound, 248 a light. A sound has a
        // count byte, a param byte, three bytes per step and an end byte right after the last used
        // step; with 15 steps that is 2 + 2 + 15 * 6 + 2 = 96 digits.
        QTest::newRow("sound") << u"0211AABBCC010203EE"_s + QString(78, u'F') << 0
                               << u"sound scenario: 2 steps, param 11\n   1: AA BB CC\n   2: 01 02 03\nend byte EE\n"_s;
        QTest::newRow("empty sound") << QString(96, u'F') << 0 << u"sound scenario: 0 steps, param 00\nend byte 00\n"_s;
        QTest::newRow("short") << u"0200"_s << 1 << bad;
        // 10 hex is 16, one more than the 15 slots. The length is still right, so the count alone
        // makes the text bad.
        QTest::newRow("light count 16") << u"1000"_s + Default8.mid(4) << 1 << bad;
        QTest::newRow("sound count 16") << u"10"_s + QString(94, u'F') << 1 << bad;
        QTest::newRow("not hex") << u"02ZZ"_s + Default8.mid(4) << 1 << bad;
    }
    void show()
    {
        QFETCH(QString, arg);
        QFETCH(int, code);
        QFETCH(QString, out);
        const TRun r = Tlctl({u"scen"_s, u"show"_s, arg});
        QCOMPARE(r.Code, code);
        // The out column holds the expected stdout for code 0 and the expected stderr otherwise.
        if (code == 0)
            QCOMPARE(r.Out, out);
        else
            QCOMPARE(r.Err, out);
    }

    void showFiles()
    {
        // A file whose hex text is followed by an empty line is not a scenario file.
        const QString path = Dir.filePath(u"two-lines.scn"_s);
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // One CR LF is what make itself puts at the end of a file, so the second one is what must
        // be refused.
        f.write(Default8.toLatin1() + "\r\n\r\n");
        f.close();
        TRun r = Tlctl({u"scen"_s, u"show"_s, path});
        QCOMPARE(r.Code, 1);
        QCOMPARE(r.Err, Str(TStr::BadScenFile).trimmed() + u"\n"_s);
    }

    void defaults()
    {
        TRun r = Tlctl({u"scen"_s, u"defaults"_s});
        QCOMPARE(r.Code, 0);
        const QStringList lines = r.Out.split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 20);
        // The list counts from 0 and the file names from 1: index 7 is light08.txt and index 1 is
        // light02.txt below.
        QCOMPARE(lines.at(7), Default8);
        for (const QString &l : lines)
            QCOMPARE(l.size(), 248);
        QCOMPARE(lines.at(1), u"0100780064006400E803FE00"_s + QString(14 * 16, u'F'));

        // Neither of the two folders exists yet, so tlctl has to create the whole path.
        const QString dir = Dir.filePath(u"defaults/sub"_s);
        r = Tlctl({u"scen"_s, u"defaults"_s, u"-o"_s, dir});
        QCOMPARE(r.Code, 0);
        QCOMPARE(QDir(dir).entryList(QDir::Files).size(), 20);
        QCOMPARE(FileBytes(QDir(dir).filePath(u"light08.txt"_s)), Default8.toLatin1() + "\r\n");
        r = Tlctl({u"scen"_s, u"show"_s, QDir(dir).filePath(u"light02.txt"_s)});
        QCOMPARE(r.Out, u"light scenario: 1 step, repeats endless\n   1: 120,100,100  #00FF00  1000 ms\n"_s);
    }

    void usage_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("no sub-command") << QStringList{u"scen"_s};
        QTest::newRow("unknown sub-command") << QStringList{u"scen"_s, u"play"_s};
        QTest::newRow("unknown option") << QStringList{u"scen"_s, u"defaults"_s, u"--x"_s};
        // An option that make accepts is still a usage error for show.
        QTest::newRow("repeats on show") << QStringList{u"scen"_s, u"show"_s, u"FF"_s, u"--repeats"_s, u"1"_s};
        QTest::newRow("color without text") << QStringList{u"color"_s};
    }
    void usage()
    {
        QFETCH(QStringList, args);
        const TRun r = Tlctl(args);
        QCOMPARE(r.Code, 2);
        // The reason, when there is one beyond the words, comes first, in one line.
        const bool option = args.contains(u"--x"_s);
        QVERIFY2(
            r.Err.startsWith(option ? u"tlctl scen: "_s + Tr(u"unknown option %1"_s).arg(u"--x"_s) + u"\nusage: tlctl"_s
                                    : u"usage: tlctl"_s),
            qPrintable(r.Err));
    }
};

// The main function made here sets up a QCoreApplication, so no window system is needed. The moc
// file is included after it because a class with Q_OBJECT is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestTlctlScen)
#include "tst_tlctl_scen.moc"
