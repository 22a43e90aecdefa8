/*
 * Checks TbsINIFile, the reader and writer of sectioned key=value files, first on bytes given by
 * SetBytes with no file behind them, then on files in a temporary folder. The file tests put the
 * object in an inner block: its destructor is what saves, so the bytes on disk are compared only
 * after the block has closed. Names match without regard to case, values keep their quotes, and a
 * save happens when something was changed or the file has gone, unless write-back is switched off.
 */
#include "files.h"
#include "lang/inifile.h"
#include "lang/lngtext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using tl::test::FileBytes;
using tl::test::WriteFileBytes;
using namespace tl;

class TstIniFile : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void Parse();
    void ManySectionsAndKeys();
    void CodePageAndBom();
    void ChangesWrittenBack();
    void ReadOnlyNotice();
    void GoneFileRecreated();
    void NoWriteBack();
    void UnreadableFile();
};

void TstIniFile::Parse()
{
    // The empty path means there is no file to load or save. The braces matter: with round
    // brackets the line would declare a function.
    TbsINIFile ini{QString()};
    // One text holds the awkward cases together: a key before the first section, blanks around
    // names, CR LF, LF and lone CR line ends, a line without "=", a repeated key and a section
    // that returns in another case.
    ini.SetBytes("before=ignored\r\n"
                 "  [ TMainForm ]  \r\n"
                 "; a comment\r\n"
                 "\r\n"
                 "  Caption = 'Main' \n"
                 "Button1.Caption='a=b'\n"
                 "no value here\n"
                 "caption='again'\r"
                 "[ResourceStrings]\n"
                 "65200_x=1\n"
                 "[tmainform]\n"
                 "Late=1\n");
    QCOMPARE(ini.ReadSections(), (QStringList{u"TMainForm"_s, u"ResourceStrings"_s}));
    // Keys come in file order with their own spelling, so Caption and caption are both listed.
    // Late joins them from the second [tmainform], and the line without "=" gives no key.
    QCOMPARE(ini.ReadSection(u"TMAINFORM"_s),
             (QStringList{u"Caption"_s, u"Button1.Caption"_s, u"caption"_s, u"Late"_s}));
    // Of two lines for one key the first is read, hence 'Main' and not 'again'. The quotes are
    // still there: removing them is not this class's work.
    QCOMPARE(ini.ReadString(u"tmainform"_s, u"CAPTION"_s), u"'Main'"_s);
    // Only the first "=" divides key from value; the second stays in the value.
    QCOMPARE(ini.ReadString(u"TMainForm"_s, u"Button1.Caption"_s), u"'a=b'"_s);
    QCOMPARE(ini.ReadString(u"TMainForm"_s, u"before"_s, u"none"_s), u"none"_s);
    QVERIFY(ini.ValueExists(u"resourcestrings"_s, u"65200_X"_s));
    QVERIFY(!ini.SectionExists(u"Other"_s));
    QVERIFY(ini.ReadSection(u"Other"_s).isEmpty());
    // Loading bytes does not count as a change, or each file merely read would be saved again.
    QVERIFY(!ini.Modified());
}

// Sections and keys are looked up by name through an index: it has to give what a
// search in file order gave, and keep doing so as the file is changed.
void TstIniFile::ManySectionsAndKeys()
{
    QByteArray text;
    for (int i = 0; i < 2000; ++i)
        text += "[S" + QByteArray::number(i) + "]\r\nk=" + QByteArray::number(i) + "\r\n";
    // A section named again in another case goes on where it was; a key given twice
    // reads as its first line.
    text += "[s7]\r\nK=again\r\nExtra=1\r\nextra=2\r\n";
    TbsINIFile ini{QString()};
    ini.SetBytes(text);
    // 2000 and not 2001: the later [s7] was merged into S7.
    QCOMPARE(ini.ReadSections().size(), 2000);
    QCOMPARE(ini.ReadSections().at(1999), u"S1999"_s);
    QVERIFY(ini.SectionExists(u"s1999"_s));
    QCOMPARE(ini.ReadString(u"S1234"_s, u"K"_s), u"1234"_s);
    QCOMPARE(ini.ReadSection(u"S7"_s), (QStringList{u"k"_s, u"K"_s, u"Extra"_s, u"extra"_s}));
    QCOMPARE(ini.ReadString(u"S7"_s, u"k"_s), u"7"_s);
    QCOMPARE(ini.ReadString(u"S7"_s, u"EXTRA"_s), u"1"_s);
    // Both spellings of a key carry the value of the first line: K gives 7, although its own line
    // says "again".
    const std::vector<std::pair<QString, QString>> values{
        {u"k"_s, u"7"_s}, {u"K"_s, u"7"_s}, {u"Extra"_s, u"1"_s}, {u"extra"_s, u"1"_s}};
    QCOMPARE(ini.ReadSectionValues(u"s7"_s), values);
    QVERIFY(ini.ReadSectionValues(u"none"_s).empty());

    // Writing a key given twice changes its first line; deleting it takes every line.
    ini.WriteString(u"S7"_s, u"extra"_s, u"3"_s);
    QCOMPARE(ini.ReadString(u"S7"_s, u"Extra"_s), u"3"_s);
    ini.WriteString(u"S7"_s, u"New"_s, u"4"_s);
    QCOMPARE(ini.ReadString(u"s7"_s, u"new"_s), u"4"_s);
    // If only the first line were deleted, the second would show through and k would still exist
    // with the value "again".
    ini.DeleteKey(u"S7"_s, u"K"_s);
    QVERIFY(!ini.ValueExists(u"S7"_s, u"k"_s));
    QCOMPARE(ini.ReadString(u"S7"_s, u"Extra"_s), u"3"_s);
    // Erasing a section leaves the others found where they are.
    ini.EraseSection(u"s0"_s);
    QVERIFY(!ini.SectionExists(u"S0"_s));
    QCOMPARE(ini.ReadString(u"S1999"_s, u"k"_s), u"1999"_s);
    // An erased section that is written again is a new one and goes to the end, not back to its
    // first place.
    ini.WriteString(u"S0"_s, u"k"_s, u"back"_s);
    QCOMPARE(ini.ReadSections().last(), u"S0"_s);
    QCOMPARE(ini.ReadString(u"s0"_s, u"K"_s), u"back"_s);
}

void TstIniFile::CodePageAndBom()
{
    TbsINIFile cp{QString()};
    // Without a byte order mark the bytes are read as Windows-1251, where CF F3 F1 EA spell
    // "Пуск".
    cp.SetBytes("[S]\r\nk='\xCF\xF3\xF1\xEA'\r\n");
    QCOMPARE(cp.ReadString(u"S"_s, u"k"_s), u"'Пуск'"_s);
    TbsINIFile utf{QString()};
    utf.SetBytes(QByteArray("\xEF\xBB\xBF[S]\nk='") + u"Пуск"_s.toUtf8() + "'\n");
    // The mark must be dropped before parsing; left in front of "[", it would keep the first line
    // from being a section heading.
    QCOMPARE(utf.ReadSections(), QStringList{u"S"_s});
    QCOMPARE(utf.ReadString(u"S"_s, u"k"_s), u"'Пуск'"_s);
}

void TstIniFile::ChangesWrittenBack()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"a.ini"_s);
    QVERIFY(WriteFileBytes(path, "[A]\r\nx=1\r\ny=\xCF\r\n[B]\r\nz=3\r\n"));
    {
        TbsINIFile ini(path);
        ini.WriteString(u"a"_s, u"X"_s, u"2"_s);
        ini.WriteString(u"C"_s, u"n"_s, u"Ж"_s);
        ini.EraseSection(u"b"_s);
        QVERIFY(ini.Modified());
    }
    // The key keeps the file's spelling, x, though it was written as X. The new section is set off
    // by a blank line, Ж is saved as the single byte C6, and the CF of the untouched y comes
    // through unchanged.
    QCOMPARE(FileBytes(path), QByteArray("[A]\r\nx=2\r\ny=\xCF\r\n\r\n[C]\r\nn=\xC6\r\n"));
    {
        TbsINIFile ini(path);
        ini.DeleteKey(u"A"_s, u"y"_s);
        // Saves at once, without waiting for the destructor, and clears the changed mark.
        ini.UpdateFile();
        QVERIFY(!ini.Modified());
    }
    QCOMPARE(FileBytes(path), QByteArray("[A]\r\nx=2\r\n\r\n[C]\r\nn=\xC6\r\n"));
    // Unchanged: left alone.
    QVERIFY(WriteFileBytes(path, "[A]\nx = 1\n"));
    {
        TbsINIFile ini(path);
    }
    // A rewrite would have turned the LF ends into CR LF, so equal bytes show that nothing was
    // written.
    QCOMPARE(FileBytes(path), QByteArray("[A]\nx = 1\n"));
}

void TstIniFile::ReadOnlyNotice()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"ro.ini"_s);
    QVERIFY(WriteFileBytes(path, "[A]\nx=1\n"));
    QFile::setPermissions(path, QFile::ReadOwner);
    // An account such as root may write despite the permissions, and then no notice would come.
    if (QFileInfo(path).isWritable())
        QSKIP("running with rights that write read-only files");
    QStringList notices;
    {
        TbsINIFile ini(path);
        // The notice comes when the object is destroyed, so the list it captures is declared
        // outside the block and outlives it.
        ini.OnNotice = [&](const QString &text) { notices << text; };
        ini.WriteString(u"A"_s, u"x"_s, u"2"_s);
    }
    QCOMPARE(notices, QStringList{u"File \"%1\" is read-only"_s.arg(path)});
    QCOMPARE(FileBytes(path), QByteArray("[A]\nx=1\n"));
}

void TstIniFile::GoneFileRecreated()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"gone.ini"_s);
    QVERIFY(WriteFileBytes(path, "[A]\nx=1\n"));
    {
        TbsINIFile ini(path);
        QFile::remove(path);
    }
    // Nothing was changed, yet the missing file is written again from memory; the CR LF ends show
    // that it is a new copy.
    QCOMPARE(FileBytes(path), QByteArray("[A]\r\nx=1\r\n"));
    // Nothing to write: no file made.
    const QString empty = dir.filePath(u"empty.ini"_s);
    {
        TbsINIFile ini(empty);
    }
    QVERIFY(!QFile::exists(empty));
}

void TstIniFile::NoWriteBack()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"lang.lng"_s);
    QVERIFY(WriteFileBytes(path, "[A]\nx=1\n"));
    {
        TbsINIFile ini(path);
        // Both reasons to save are set up below, a changed value and a missing file, and neither
        // may bring the file back.
        ini.SetWriteBack(false);
        ini.WriteString(u"A"_s, u"x"_s, u"2"_s);
        QFile::remove(path);
    }
    QVERIFY(!QFile::exists(path));
}

void TstIniFile::UnreadableFile()
{
    QTemporaryDir dir;
    // A folder where the file should be cannot be read.
    QDir(dir.path()).mkdir(u"folder.lng"_s);
    QVERIFY_THROWS_EXCEPTION(TLngError, TbsINIFile{dir.filePath(u"folder.lng"_s)});
    const QString path = dir.filePath(u"locked.lng"_s);
    QVERIFY(WriteFileBytes(path, "[A]\nx=1\n"));
    QFile::setPermissions(path, QFileDevice::Permissions());
    QFile probe(path);
    // The probe finds out whether the permissions bind this account; if the file opens anyway, the
    // expected exception cannot occur.
    if (probe.open(QIODevice::ReadOnly))
        QSKIP("running with rights that read any file");
    QVERIFY_THROWS_EXCEPTION(TLngError, TbsINIFile{path});
}

QTEST_GUILESS_MAIN(TstIniFile)
#include "tst_inifile.moc"
