/*
 * Runs the settings and decode commands of tlctl as a separate program and checks exit codes,
 * output and written files. Several tests let settings defaults write an XML file and read it back
 * with show or diff, sometimes after editing it; others write small damaged files themselves.
 * Expected messages are built with Str and Tr, so initTestCase must have set the language before
 * the tables are filled. The meaning of an exit code depends on the command: diff gives 1 when the
 * two sides differ and 2 or 3 when it fails, while show and defaults give 1 for a file or model
 * they cannot use.
 */
#include "clitext.h"
#include "lang/strings.h"
#include "link/frame.h"
#include "tlctlrun.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace Qt::StringLiterals;
using tl::Str;
using tl::TStr;
using tl::cli::Tr;
using tl::test::RunProgram;
using tl::test::Tlctl;
using tl::test::TRun;

namespace {

// Appends the checksum that CrcHexStr gives for the hex text, so the rows below can state a
// frame's content alone. A row that needs a wrong checksum writes it out by hand.
QString WithCrc(const QString &frame)
{
    return frame + tl::CrcHexStr(frame);
}

} // namespace

class TestTlctlSettings : public QObject
{
    Q_OBJECT
private:
    // One folder for the whole run, shared by all tests of the class, so a file stays there after
    // its test. Tests use their own file names or overwrite what an earlier row left.
    QTemporaryDir Dir;

private Q_SLOTS:
    // The texts tlctl gives under the tests' Russian locale.
    void initTestCase() { tl::cli::SetTextLanguage(tl::TTextLanguage::Russian); }
    void defaultsThenShow_data()
    {
        QTest::addColumn<QStringList>("modelArgs");
        QTest::addColumn<QString>("optionString");
        // The option string is 16 bytes as 32 hex digits. The tenth byte, index 9, is the volume:
        // 1E hex = 30 in this row, 64 hex = 100 in the two rows with a model.
        QTest::newRow("table defaults") << QStringList() << u"0001180001010201001E640100018813"_s;
        QTest::newRow("TL-5410") << QStringList{u"--model"_s, u"TL-5410"_s} << u"0001180001000201016464000001B80B"_s;
        QTest::newRow("raw HID_EM") << QStringList{u"--model"_s, u"HID_EM"_s} << u"0000180000000201016464010101B80B"_s;
    }
    void defaultsThenShow()
    {
        QFETCH(QStringList, modelArgs);
        QFETCH(QString, optionString);
        const QString path = Dir.filePath(u"defaults.xml"_s);
        // With the empty modelArgs of the first row no --model is passed, and tlctl falls back to
        // its table defaults.
        const TRun made = Tlctl(QStringList{u"settings"_s, u"defaults"_s} + modelArgs + QStringList{u"-o"_s, path});
        QCOMPARE(made.Code, 0);
        const TRun shown = Tlctl({u"settings"_s, u"show"_s, path});
        QCOMPARE(shown.Code, 0);
        const QStringList lines = shown.Out.split(u'\n');
        // The first line of show is the bare option string; the lines for single options, colours
        // and the sound come after it.
        QCOMPARE(lines.first(), optionString);
        QVERIFY(shown.Out.contains(u"9 Volume \""_s + Str(TStr::OptVolume) + u"\" "_s));
        QVERIFY(shown.Out.contains(u"AcceptColor #008000\n"_s));
        QVERIFY(shown.Out.contains(u"NotAcceptColor #FF0000\n"_s));
        QVERIFY(shown.Out.contains(u"WaitColor #FF0000\n"_s));
        QVERIFY(shown.Out.contains(u"WG_RGColor #008000\n"_s));
        QVERIFY(shown.Out.contains(u"StandartSound 000000\n"_s));
        // Cuts off the last word, which holds %1..%2, and searches for the fixed words before it.
        // With the place marks left in, the text could never be found and this check would pass
        // whatever show printed.
        QVERIFY(!shown.Out.contains(Tr(u"OUT OF RANGE %1..%2"_s).section(u' ', 0, -2)));
    }

    void showJson()
    {
        const QString path = Dir.filePath(u"json.xml"_s);
        QCOMPARE(Tlctl({u"settings"_s, u"defaults"_s, u"--model"_s, u"TL-5410"_s, u"-o"_s, path}).Code, 0);
        const TRun shown = Tlctl({u"settings"_s, u"show"_s, path, u"--json"_s});
        QCOMPARE(shown.Code, 0);
        QJsonParseError error;
        // The parser expects UTF-8 bytes, so it gets the raw output and not the decoded text.
        const QJsonObject doc = QJsonDocument::fromJson(shown.RawOut, &error).object();
        QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString() + shown.Out));
        QCOMPARE(doc[u"options"_s].toString(), u"0001180001000201016464000001B80B"_s);
        // The position in items is the option's number, the same 9 that show prints before Volume.
        const QJsonObject volume = doc[u"items"_s].toArray().at(9).toObject();
        QCOMPARE(volume[u"key"_s].toString(), u"Volume"_s);
        // The XML and the option string hold 64 in hex; decimal is the converted value, 6 * 16 + 4
        // = 100.
        QCOMPARE(volume[u"decimal"_s].toInt(), 100);
        QCOMPARE(doc[u"colors"_s].toObject()[u"AcceptColor"_s].toString(), u"#008000"_s);
        QCOMPARE(doc[u"standardSound"_s].toString(), u"000000"_s);
    }

    // Two files: the options, colours and sound that differ, each with both values.
    void diffFiles()
    {
        const QString a = Dir.filePath(u"a.xml"_s), b = Dir.filePath(u"b.xml"_s);
        QCOMPARE(Tlctl({u"settings"_s, u"defaults"_s, u"--model"_s, u"TL-5410"_s, u"-o"_s, a}).Code, 0);
        QFile f(a);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QString xml = QString::fromUtf8(f.readAll());
        f.close();
        // A replace that finds nothing changes nothing and reports nothing, so the text to be
        // replaced is checked first.
        QVERIFY(xml.contains(uR"(<Option ID="Volume">64</Option>)"_s));
        // Option values are hex: 32 is 50, as the diff below prints it.
        xml.replace(uR"(<Option ID="Volume">64</Option>)"_s, uR"(<Option ID="Volume">32</Option>)"_s);
        // Colours are decimal numbers with red in the lowest byte: 255 is #FF0000, and 16711680 =
        // FF0000 hex is blue, #0000FF.
        xml.replace(uR"(<Light ID="WaitColor">255</Light>)"_s, uR"(<Light ID="WaitColor">16711680</Light>)"_s);
        xml.replace(uR"(<Sound ID="StandartSound">000000</Sound>)"_s, uR"(<Sound ID="StandartSound">0102</Sound>)"_s);
        QFile g(b);
        QVERIFY(g.open(QIODevice::WriteOnly));
        g.write(xml.toUtf8());
        g.close();

        // A file compared with itself gives code 0 and no output, so a script can go by the exit
        // code alone.
        TRun r = Tlctl({u"settings"_s, u"diff"_s, a, a});
        QCOMPARE(r.Code, 0);
        QCOMPARE(r.Out, QString());
        r = Tlctl({u"settings"_s, u"diff"_s, a, b});
        QCOMPARE(r.Code, 1);
        // Three changes must give exactly three lines, in the order options, colours, sound, with
        // tabs between name, first value and second value. The short sound 0102 is shown filled up
        // with F to twelve digits.
        QCOMPARE(r.Out.split(u'\n', Qt::SkipEmptyParts),
                 QStringList({u"9 Volume \""_s + Str(TStr::OptVolume) + u"\"\t64 = 100\t32 = 50"_s,
                              u"WaitColor\t#FF0000\t#0000FF"_s, u"StandartSound\t000000\t0102FFFFFFFF"_s}));
    }

    void diffErrors_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        // diffErrors changes the arguments A and BAD into the paths of a valid settings file and
        // of one that is not XML. Failures of diff start at 2, because 1 already means that the
        // sides differ.
        QTest::newRow("one side") << QStringList{u"settings"_s, u"diff"_s, u"A"_s} << 2;
        QTest::newRow("missing file") << QStringList{u"settings"_s, u"diff"_s, u"A"_s, u"/nonexistent.xml"_s} << 2;
        QTest::newRow("not a settings file") << QStringList{u"settings"_s, u"diff"_s, u"A"_s, u"BAD"_s} << 2;
        QTest::newRow("reader without --port") << QStringList{u"settings"_s, u"diff"_s, u"reader"_s, u"A"_s} << 2;
        // A port that cannot be opened has its own code, 3, apart from the 2 for a missing --port.
        QTest::newRow("reader not there")
            << QStringList{u"--port"_s, u"/nonexistent/tty"_s, u"settings"_s, u"diff"_s, u"reader"_s, u"A"_s} << 3;
    }
    void diffErrors()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        const QString a = Dir.filePath(u"e.xml"_s), bad = Dir.filePath(u"bad.xml"_s);
        QCOMPARE(Tlctl({u"settings"_s, u"defaults"_s, u"-o"_s, a}).Code, 0);
        QFile f(bad);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not xml");
        f.close();
        // The pattern matches a whole argument. Without ^ and $ the A inside BAD would be replaced
        // too, and the next line would no longer find its word.
        args.replaceInStrings(QRegularExpression(u"^A$"_s), a);
        args.replaceInStrings(QRegularExpression(u"^BAD$"_s), bad);
        const TRun r = Tlctl(args);
        QVERIFY2(r.Code == code, qPrintable(QString::number(r.Code) + u" "_s + r.Err));
        QVERIFY(!r.Err.isEmpty());
    }

    void defaultsToStdout()
    {
        const TRun r = Tlctl({u"settings"_s, u"defaults"_s});
        QCOMPARE(r.Code, 0);
        QVERIFY(r.Out.startsWith(u"<?xml version=\"1.0\" encoding=\"utf-8\"?>"_s));
        // The file holds the volume in hex as well: 1E is the 30 of the table defaults.
        QVERIFY(r.Out.contains(u"<Option ID=\"Volume\">1E</Option>"_s));
    }

    // Where the output goes: special files are written straight; a file in a folder we
    // may not create files in is rewritten in place.
    void outputFiles_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("code");
        QTest::newRow("/dev/stdout, a pipe") << u"stdout pipe"_s << 0;
        QTest::newRow("/dev/stdout, a file") << u"stdout file"_s << 0;
        QTest::newRow("locked folder, writable file") << u"locked file"_s << 0;
        QTest::newRow("locked folder, new file") << u"locked new"_s << 1;
    }
    void outputFiles()
    {
        QFETCH(QString, how);
        QFETCH(int, code);
        // The shell and setpriv start the program themselves in the cases below, so its path is
        // needed here.
        const QString tlctl = qEnvironmentVariable("TLCTL");
        QTemporaryDir dir;
        // QTemporaryDir makes a folder that its owner alone can enter. The run as another user
        // further down has to pass through it to reach the locked folder.
        QVERIFY(QFile::setPermissions(dir.path(),
                                      QFile::permissions(dir.path()) | QFileDevice::ExeOther | QFileDevice::ReadOther));
        const QString locked = dir.filePath(u"locked"_s);
        QVERIFY(QDir().mkpath(locked));
        QString target;
        TRun r;
        if (how == u"stdout pipe"_s) {
            // Tlctl collects the output itself here. The target stays empty, which skips the file
            // checks at the end.
            r = Tlctl({u"settings"_s, u"defaults"_s, u"-o"_s, u"/dev/stdout"_s});
            QVERIFY(r.Out.startsWith(u"<?xml"_s));
        } else if (how == u"stdout file"_s) {
            target = dir.filePath(u"out.xml"_s);
            // The shell opens the target and hands it over as stdout, so /dev/stdout is a regular
            // file in this case. The two arguments after the script become $0 and $1; passed this
            // way and quoted, the paths need no escaping.
            r = RunProgram(u"sh"_s, {u"-c"_s, u"\"$0\" settings defaults -o /dev/stdout > \"$1\""_s, tlctl, target});
        } else {
            target = QDir(locked).filePath(u"s.xml"_s);
            if (how == u"locked file"_s) {
                // The file has to exist before the folder is locked, since nothing can be created
                // there afterwards. Others get write permission so that the unprivileged user may
                // rewrite it.
                QFile f(target);
                QVERIFY(f.open(QIODevice::WriteOnly));
                f.write("old content, longer than nothing at all");
                f.close();
                QVERIFY(f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther |
                                         QFileDevice::WriteOther));
            }
            // Without write permission on the folder no file in it can be created, renamed or
            // removed. The execute permission stays, so an existing file can still be opened by
            // its path.
            QVERIFY(QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                                      QFileDevice::ReadOther | QFileDevice::ExeOther));
            const QStringList args{u"settings"_s, u"defaults"_s, u"-o"_s, target};
            // Root may create files anywhere: run as nobody there.
            r = ::geteuid() == 0
                    ? RunProgram(u"setpriv"_s,
                                 QStringList{u"--reuid=65534"_s, u"--regid=65534"_s, u"--clear-groups"_s, tlctl} + args)
                    : Tlctl(args);
            // Gives back write permission so that the temporary folder can be deleted with its
            // content. It comes before the checks because a failing QVERIFY leaves the function at
            // once.
            QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
        QVERIFY2(r.Code == code, qPrintable(r.Err));
        // On failure the message names the target and goes on with a reason after the colon, and
        // no partly written file may be left behind.
        if (code != 0) {
            QVERIFY2(r.Err.contains(Tr(u"cannot write %1"_s).arg(target) + u": "_s), qPrintable(r.Err));
            QVERIFY(!QFileInfo::exists(target));
        } else if (!target.isEmpty()) {
            QFile f(target);
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QByteArray saved = f.readAll();
            // Start and end are both checked, so a file that was cut short, or that has anything
            // after the closing tag, fails.
            QVERIFY(saved.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?>"));
            QVERIFY(saved.endsWith("</Config>\n"));
        }
    }

    // Every file tlctl writes may be /dev/stdout: the same bytes as the file would hold.
    void everyWriterTakesStdout_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("settings") << QStringList{u"settings"_s, u"defaults"_s};
        QTest::newRow("scenario") << QStringList{u"scen"_s, u"make"_s, u"#00FF00:1000"_s};
        // A count is given because sound sine without one produces no levels, and two empty
        // outputs would be equal without proving anything.
        QTest::newRow("sound levels") << QStringList{u"sound"_s, u"sine"_s, u"--count"_s, u"9"_s};
    }
    void everyWriterTakesStdout()
    {
        QFETCH(QStringList, args);
        const QString path = Dir.filePath(u"written"_s);
        // The rows share one path. Without the removal, a row that wrote nothing could be compared
        // with the file of the row before.
        QFile::remove(path);
        QCOMPARE(Tlctl(args + QStringList{u"-o"_s, path}).Code, 0);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const TRun r = Tlctl(args + QStringList{u"-o"_s, u"/dev/stdout"_s});
        QVERIFY2(r.Code == 0, qPrintable(r.Err));
        // Bytes are compared, not decoded text: scenario and sound files end their lines with CR
        // LF, and that must come through stdout unchanged.
        QCOMPARE(r.RawOut, f.readAll());
    }

    // Files made to cost memory or time are refused with their reason, not a crash or a
    // long wait.
    void showRefusedFile_data()
    {
        QTest::addColumn<QByteArray>("doc");
        QTest::addColumn<QString>("reason");
        QTest::newRow("nested without end")
            << "<Config><a>" + QByteArray("<a>").repeated(100000) << tl::Str(tl::TStr::SetFileTooDeep).arg(32).arg(1);
        QByteArray crowded = "<Config>\n<Option ID=\"Volume\"";
        // Each attribute gets a name of its own, a0, a1 and so on. XML forbids the same name twice
        // in one element, and a repeated name would be an error of another kind.
        for (int i = 0; i < 100000; ++i)
            crowded += " a" + QByteArray::number(i) + "=''";
        QTest::newRow("100 000 attributes")
            << crowded + ">32</Option></Config>" << tl::Str(tl::TStr::SetFileTooManyAttributes).arg(32).arg(2);
    }
    void showRefusedFile()
    {
        QFETCH(QByteArray, doc);
        QFETCH(QString, reason);
        const QString path = Dir.filePath(u"refused.xml"_s);
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(doc);
        f.close();
        const TRun r = Tlctl({u"settings"_s, u"show"_s, path});
        QCOMPARE(r.Code, 1);
        // The reason is the string table's, as in the window.
        QVERIFY2(r.Err.contains(Tr(u"cannot read %1"_s).arg(path) + u": "_s + reason), qPrintable(r.Err));
        // A refused file prints nothing on stdout, unlike a file with one bad element, which is
        // shown without it.
        QVERIFY(r.Out.isEmpty());
    }

    void showFlagsOutOfRange()
    {
        const QString path = Dir.filePath(u"loud.xml"_s);
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // FF is a readable hex byte, 255, so it is kept and flagged against the range 0..100. 123
        // has three digits and does not fit a byte, so that element is dropped.
        f.write("<Config><Option ID=\"Volume\">FF</Option><Option ID=\"Brightness\">123</Option></Config>");
        f.close();
        const TRun r = Tlctl({u"settings"_s, u"show"_s, path});
        QCOMPARE(r.Code, 1); // the brightness element was skipped
        // Apart from the volume byte FF at index 9, the string equals the table defaults: options
        // that are absent from the file or skipped keep their default.
        QVERIFY(r.Out.startsWith(u"000118000101020100FF640100018813\n"_s));
        QVERIFY(r.Out.contains(u"9 Volume \""_s + Str(TStr::OptVolume) + u"\" FF = 255 %  "_s +
                               Tr(u"OUT OF RANGE %1..%2"_s).arg(0).arg(100) + u"\n"_s));
        QVERIFY(r.Err.contains(u"Brightness"_s));
    }

    void errors_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("err");
        QTest::newRow("unknown model") << QStringList{u"settings"_s, u"defaults"_s, u"--model"_s, u"TL-9"_s} << 1
                                       << Str(TStr::UnsupportedDevice);
        QTest::newRow("no such file") << QStringList{u"settings"_s, u"show"_s, u"/nonexistent/x.xml"_s} << 1
                                      << Tr(u"cannot read %1"_s).arg(u"/nonexistent/x.xml"_s) + u": "_s +
                                             Tr(u"no such file"_s);
        QTest::newRow("a folder") << QStringList{u"settings"_s, u"show"_s, Dir.path()} << 1
                                  << Tr(u"cannot read %1"_s).arg(Dir.path()) + u": "_s + Tr(u"a folder, not a file"_s);
        // Reading /dev/zero would never come to an end, so show has to refuse it for its kind
        // before reading the content.
        QTest::newRow("a device") << QStringList{u"settings"_s, u"show"_s, u"/dev/zero"_s} << 1
                                  << Tr(u"cannot read %1"_s).arg(u"/dev/zero"_s) + u": "_s +
                                         Tr(u"not a regular file"_s);
        // Both sides are unusable here, and the message is about the first. The reason is the same
        // as for show, but the code is 2 because this is diff.
        QTest::newRow("diff with a folder")
            << QStringList{u"settings"_s, u"diff"_s, Dir.path(), u"/dev/zero"_s} << 2
            << Tr(u"cannot read %1"_s).arg(Dir.path()) + u": "_s + Tr(u"a folder, not a file"_s);
        // The expected text ends at the colon, so the reason that follows it is left open.
        QTest::newRow("unwritable output")
            << QStringList{u"settings"_s, u"defaults"_s, u"-o"_s, u"/nonexistent/dir/x.xml"_s} << 1
            << Tr(u"cannot write %1"_s).arg(u"/nonexistent/dir/x.xml"_s) + u": "_s;
        QTest::newRow("no sub-command") << QStringList{u"settings"_s} << 2 << u"usage:"_s;
        QTest::newRow("show without file") << QStringList{u"settings"_s, u"show"_s} << 2 << u"usage:"_s;
        QTest::newRow("decode without frame") << QStringList{u"decode"_s} << 2 << u"usage:"_s;
        // A bad option value is a usage error, code 2, while text that is no frame, in the next
        // row, is bad content, code 1.
        QTest::newRow("decode bad kind") << QStringList{u"decode"_s, u"C0"_s, u"--kind"_s, u"300"_s} << 2
                                         << u"tlctl decode: --kind"_s;
        QTest::newRow("decode not hex") << QStringList{u"decode"_s, u"C0ZZ"_s} << 1 << u"tlctl decode: not a frame"_s;
    }
    void errors()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, err);
        const TRun r = Tlctl(args);
        QCOMPARE(r.Code, code);
        // The text may stand anywhere in stderr, so a row can leave out what tlctl prints before
        // it.
        QVERIFY2(r.Err.contains(err), qPrintable(r.Err));
    }

    void decode_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("out");
        // The fourth byte of these frames counts the bytes between it and the checksum: in
        // C002040101 it is 01, for the single byte 01 that follows.
        const QString opened = WithCrc(u"C002040101"_s);
        QTest::newRow("file opened") << QStringList{u"decode"_s, opened} << 0
                                     << u"accepted\n"_s + Str(TStr::AnsFileOpened) + opened + u",\n"_s;
        // The count is 12 hex = 18: the bytes 04 00 and then 16 option bytes, the same string as
        // in the TL-5410 row of defaultsThenShow.
        const QString options = u"C002041204000001180001000201016464000001B80B"_s;
        QTest::newRow("options read") << QStringList{u"decode"_s, WithCrc(options), u"--kind"_s, u"0"_s} << 0
                                      << u"accepted\n"_s + Str(TStr::AnsDataRead) + u"options: "_s + options +
                                             u", \n"_s;
        // The same frame as in the row before. Nothing in it says what was read, so without --kind
        // the data is called undefined, yet the frame is still accepted.
        QTest::newRow("default kind stores nothing") << QStringList{u"decode"_s, WithCrc(options)} << 0
                                                     << u"accepted\n"_s + Str(TStr::AnsDataRead) + u"undefined, \n"_s;
        // The count 06 fits this frame, so the frame is accepted with code 0. It is the data, four
        // bytes, that is too short for a light scenario, and the text says so.
        const QString light = u"C002040604000100FFFF"_s;
        QTest::newRow("light of wrong length")
            << QStringList{u"decode"_s, WithCrc(light), u"--kind"_s, u"1"_s, u"--index"_s, u"7"_s} << 0
            << u"accepted\n"_s + Str(TStr::AnsBadDataRead) + u"light 7:"_s + light + u", \n"_s;
        // Also a well-formed frame, but with 86 as its content byte it is reported as an error
        // answer: not accepted, code 1.
        const QString devInfoError = WithCrc(u"C002040186"_s);
        QTest::newRow("device info error") << QStringList{u"decode"_s, devInfoError} << 1
                                           << u"not accepted\n"_s + Str(TStr::AnsDevInfoError) + u"\n"_s;
        // The content of the first row with FFFF in place of its checksum.
        QTest::newRow("bad CRC") << QStringList{u"decode"_s, u"C002040101FFFF"_s} << 1
                                 << u"not accepted\n"_s + Str(TStr::AnsBadCrcOrLength) + u"C002040101FFFF,\n"_s;
    }
    void decode()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, out);
        const TRun r = Tlctl(args);
        QCOMPARE(r.Code, code);
        // The verdict and the text go to stdout for refused frames too.
        QCOMPARE(r.Out, out);
    }
};

QTEST_GUILESS_MAIN(TestTlctlSettings)
#include "tst_tlctl_settings.moc"
