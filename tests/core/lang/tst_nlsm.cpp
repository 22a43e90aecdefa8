/*
 * Checks how TNLSM finds a language file and applies it to forms and to the program's string
 * table, and how TNLSResursStringCollection handles the lines on the way. A line is parsed into
 * module, name and value, OnLink names the table entry, and the linked text replaces what Str
 * returns until the links are restored. The string table is shared by the tests in this process,
 * so those that change it check that the old text returns. The current directory is shared as
 * well; init and cleanup give each test its own.
 */
#include "lang/lngtext.h"
#include "lang/nlsm.h"
#include "lang/nlsresurs.h"
#include "lang/polyglot.h"
#include "lang/strings.h"
#include "lngfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace tl;

// Stands in for a form to be translated. Its class name and its Caption property match the
// [TMainForm] section and the key in the test files, so renaming either breaks that match.
class TMainForm : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString Caption MEMBER Caption)
public:
    QString Caption;
};

class TstNlsm : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void LineForm_data();
    void LineForm();
    void CollectionWithoutOnLink();
    void CollectionLinks();
    void FindStrings();
    void CurrentDirectoryWins();
    void ProgramFolder();
    void NoFile();
    void UnreadableFile();

private:
    std::unique_ptr<QTemporaryDir> Dir;
    QString OldCwd;
    QString ProgramDir;
};

// Runs before each test. The current directory and the program folder are made separate, so that a
// test can put a file in one, both or neither.
void TstNlsm::init()
{
    Dir = std::make_unique<QTemporaryDir>();
    OldCwd = QDir::currentPath();
    QDir(Dir->path()).mkdir(u"cwd"_s);
    QDir(Dir->path()).mkdir(u"program"_s);
    ProgramDir = Dir->filePath(u"program"_s);
    QDir::setCurrent(Dir->filePath(u"cwd"_s));
}

void TstNlsm::cleanup()
{
    // The directory is left before it is removed: Windows does not delete a process's current
    // directory, and the next init would otherwise record a path that is gone.
    QDir::setCurrent(OldCwd);
    Dir.reset();
}

void TstNlsm::LineForm_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("wellFormed");
    QTest::addColumn<QString>("module");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::newRow("whole") << u"65001_Main_SHello=Hi"_s << true << u"Main"_s << u"SHello"_s << u"Hi"_s;
    QTest::newRow("= in value") << u"65001_Main_S=a=b"_s << true << u"Main"_s << u"S"_s << u"a=b"_s;
    // A line without "=" is still well formed: the module is known, while name and value stay
    // empty. A four-digit number or a missing second underscore refuses the line altogether.
    QTest::newRow("no =") << u"65001_Main_SHello"_s << true << u"Main"_s << QString() << QString();
    QTest::newRow("short number") << u"6500_Main_S=x"_s << false << QString() << QString() << QString();
    QTest::newRow("one underscore") << u"65001_Main=x"_s << false << QString() << QString() << QString();
}

void TstNlsm::LineForm()
{
    QFETCH(QString, line);
    QFETCH(bool, wellFormed);
    const auto parts = TNLSResursStringCollection::ParseLine(line);
    QCOMPARE(parts.has_value(), wellFormed);
    // A refused row has no parts to compare, and reading them from the empty optional would be
    // undefined.
    if (!parts)
        return;
    QFETCH(QString, module);
    QFETCH(QString, name);
    QFETCH(QString, value);
    QCOMPARE(parts->Module, module);
    QCOMPARE(parts->Name, name);
    QCOMPARE(parts->Value, value);
}

void TstNlsm::CollectionWithoutOnLink()
{
    TNLSResursStringCollection rs;
    rs.setObjectName(u"RS"_s);
    const QStringList lines{u"65001_Main_SHello=Hi"_s, u"65002_Dlg_SBye=Bye"_s, u"bad line"_s,
                            u"65003_Main_SNoValue="_s, u"65004_My Mod_SX=x"_s};
    rs.setProperty("RSC_LngList", lines);
    rs.setProperty("RSN_Names", QStringList{u"SHello"_s});
    // With no OnLink set there is nobody to name the entries, so the lines are kept and no items
    // are made.
    rs.LinkStrings();
    QCOMPARE(rs.RSC_LngList(), lines);
    QVERIFY(rs.Items().empty());
    // SHello was given beforehand and is not added twice; the other names are gathered from the
    // lines, and "bad line" gives none.
    QCOMPARE(rs.RSC_Names(), (QStringList{u"SHello"_s, u"SBye"_s, u"SNoValue"_s, u"SX"_s}));
    QCOMPARE(rs.RSC_Moduls(), u"Main,Dlg,\"My Mod\""_s);
    const QStringList links = rs.RSC_QLinks();
    QVERIFY(links.contains(u"    case 0: entry = int(TStr::SHello); break;"_s));
    // The case number counts lines, not names: SX is the fourth name but stands at line index 4,
    // since the malformed line at index 2 is counted too.
    QVERIFY(links.contains(u"    case 4: entry = int(TStr::SX); break;"_s));
    // Computed properties take no assignment.
    QVERIFY(!rs.setProperty("RSC_Names", QStringList{u"x"_s}));
    QVERIFY(!rs.setProperty("RSS_FindIdx", 5));
    QCOMPARE(rs.RSC_Names().size(), 4);
}

void TstNlsm::CollectionLinks()
{
    const QString connect = Str(TStr::Connect);
    const QString caption = Str(TStr::AppCaption);
    {
        TNLSResursStringCollection rs;
        rs.SetRSN_Names({u"Connect"_s, u"AppCaption"_s, u"Unknown"_s});
        int calls = 0;
        // The entry stays empty for index 2, which is how the handler says that it knows no such
        // string; that line makes no item.
        rs.OnLink = [&](std::optional<int> &entry, int index) {
            ++calls;
            if (index == 0)
                entry = int(TStr::Connect);
            else if (index == 1)
                entry = int(TStr::AppCaption);
        };
        // "connect" finds the name Connect in spite of its case, and the codes #13#10 become a
        // line break. The line with an empty value must leave the caption alone.
        rs.SetRSC_LngList({u"00101_Strings_connect=Join#13#10now"_s, u"00100_Strings_AppCaption="_s,
                           u"00102_Strings_Unknown=x"_s, u"00100_Strings_NotListed=y"_s});
        rs.LinkStrings();
        QVERIFY(rs.RSC_LngList().isEmpty());
        QCOMPARE(rs.Items().size(), size_t(1));
        QCOMPARE(calls, 2);
        QCOMPARE(Str(TStr::Connect), u"Join\r\nnow"_s);
        QCOMPARE(Str(TStr::AppCaption), caption);
        // Restoring puts the earlier text back but keeps the items, so ApplyLinks can set the new
        // text again.
        rs.RestoreLinks();
        QCOMPARE(Str(TStr::Connect), connect);
        rs.ApplyLinks();
        QCOMPARE(Str(TStr::Connect), u"Join\r\nnow"_s);
    }
    // The links were applied when the block ended, so the old text here shows that the destructor
    // restores it.
    QCOMPARE(Str(TStr::Connect), connect);
}

void TstNlsm::FindStrings()
{
    TNLSResursStringCollection rs;
    rs.setObjectName(u"RS"_s);
    // The list begins with one empty string at index 0, so the first text searched for gets index
    // 1.
    QCOMPARE(rs.RSS__List(), QStringList{QString()});
    QCOMPARE(rs.RSS_FindIdx(), 0);
    rs.SetRSS_FindStr(u"Hello"_s);
    QCOMPARE(rs.RSS_FindIdx(), 1);
    QCOMPARE(rs.RSS_SrcStr0(), u"RS[1]"_s);
    QCOMPARE(rs.RSS_SrcStr1(), u"RS[1]{Hello}"_s);
    // The search ignores case: hello finds the stored Hello, and the list does not grow.
    rs.SetRSS_FindStr(u"hello"_s);
    QCOMPARE(rs.RSS_FindIdx(), 1);
    QCOMPARE(rs.RSS__Sours(), (QStringList{u"  RS[0]=''"_s, u"  RS[1]='Hello'"_s}));
}

void TstNlsm::CurrentDirectoryWins()
{
    const QString russianConnect = Str(TStr::Connect);
    // Covers a name with no table entry, blanks around a line and a key under [Other]. Quotes work
    // differently here than in DecodeLngString: #13#10 within them still becomes a line break.
    const QString cwdFile = u"[TMainForm]\n"
                            "Caption='From here'\n"
                            "[ResourceStrings]\n"
                            "00101_Strings_Connect='Connect'\n"
                            "  00102_Strings_Disconnect='a='b' \n"
                            "\n"
                            "00103_Strings_NotConnected='Line1#13#10Line2'\n"
                            "00104_Strings_Nonsense='x'\n"
                            "[Other]\n"
                            "00107_Strings_PortOpenError='not a resource string'\n"_s;
    WriteLngFile(u"Velmora.lng"_s, cwdFile);
    // The second file has another caption, so the form's text tells which of the two was used.
    WriteLngFile(ProgramDir + u"/Velmora.lng"_s, u"[TMainForm]\nCaption='From the program'\n"_s);
    TbsCorePolyglot core;
    TMainForm form;
    {
        TNLSM nlsm;
        nlsm.ProgramDir = ProgramDir;
        QVERIFY(!core.TranslateResourceStrings());
        auto *translator = new TbsPolyglotTranslator(&form);
        translator->SetManager(nlsm.bsPolyglotManager);
        int linked = 0;
        connect(&nlsm, &TNLSM::StringsLinked, this, [&] { ++linked; });
        QVERIFY(nlsm.NLSMCreate());
        QCOMPARE(linked, 1);
        QCOMPARE(nlsm.LngFileName, u"Velmora.lng"_s);
        // An empty folder stands for the current directory, and the language is named after the
        // file without its extension.
        QCOMPARE(core.LangsDir(), QString());
        QCOMPARE(core.CurrentLang(), u"Velmora"_s);
        QCOMPARE(form.Caption, u"From here"_s);
        QCOMPARE(Str(TStr::Connect), u"Connect"_s);
        QCOMPARE(Str(TStr::Disconnect), u"a=b"_s);
        QCOMPARE(Str(TStr::NotConnected), u"Line1\r\nLine2"_s);
        // The line for this entry is under [Other], and only [ResourceStrings] feeds the table.
        QVERIFY(Str(TStr::PortOpenError).startsWith(u"Невозможно"_s));
        // The translator belongs to the form, which outlives the block, but uses the manager
        // inside nlsm. It is deleted first, while that manager still exists.
        delete translator;
    }
    QCOMPARE(Str(TStr::Connect), russianConnect);
}

void TstNlsm::ProgramFolder()
{
    // UTF-8 with a byte order mark reads as well.
    WriteLngFile(ProgramDir + u"/Velmora.lng"_s,
                 QByteArray("\xEF\xBB\xBF") + u"[TMainForm]\nCaption='Программа'\n"_s.toUtf8());
    TbsCorePolyglot core;
    TMainForm form;
    TNLSM nlsm;
    nlsm.ProgramDir = ProgramDir;
    auto *translator = new TbsPolyglotTranslator(&form);
    translator->SetManager(nlsm.bsPolyglotManager);
    QVERIFY(nlsm.NLSMCreate());
    // With no file in the current directory the program folder is used, as an absolute path ending
    // in a slash.
    QCOMPARE(core.LangsDir(), QDir(ProgramDir).absolutePath() + u'/');
    QCOMPARE(form.Caption, u"Программа"_s);
    // No resource strings in this file.
    QCOMPARE(nlsm.RS->RSC_LngList(), QStringList());
}

void TstNlsm::NoFile()
{
    const QString connect = Str(TStr::Connect);
    TbsCorePolyglot core;
    TNLSM nlsm;
    nlsm.ProgramDir = ProgramDir;
    QStringList errors;
    nlsm.OnError = [&](const QString &text) { errors << text; };
    // A missing file is a normal case: the call succeeds without an error and the built-in texts
    // stay.
    QVERIFY(nlsm.NLSMCreate());
    QVERIFY(errors.isEmpty());
    QCOMPARE(nlsm.LngFileName, QString());
    QCOMPARE(core.LangsDir(), u"Language/"_s);
    QCOMPARE(Str(TStr::Connect), connect);
}

void TstNlsm::UnreadableFile()
{
    // A folder by the file's name: it exists but cannot be read.
    QDir().mkdir(u"Velmora.lng"_s);
    TbsCorePolyglot core;
    TNLSM nlsm;
    nlsm.ProgramDir = ProgramDir;
    QStringList errors;
    nlsm.OnError = [&](const QString &text) { errors << text; };
    // A file that is there but cannot be read is a failure, unlike a missing one: the call returns
    // false and reports once, naming the file.
    QVERIFY(!nlsm.NLSMCreate());
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().contains(u"Velmora.lng"_s), qPrintable(errors.first()));
    // The folder was set before the failing step and stays set.
    QCOMPARE(core.LangsDir(), QString());
}

QTEST_GUILESS_MAIN(TstNlsm)
#include "tst_nlsm.moc"
