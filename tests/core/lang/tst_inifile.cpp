#include "lang/inifile.h"
#include "lang/lngtext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace tl;

namespace {

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

class TstIniFile : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void Parse();
    void CodePageAndBom();
    void ChangesWrittenBack();
    void ReadOnlyNotice();
    void GoneFileRecreated();
    void NoWriteBack();
    void UnreadableFile();
};

void TstIniFile::Parse()
{
    TbsINIFile ini{QString()};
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
    QCOMPARE(ini.ReadSection(u"TMAINFORM"_s),
             (QStringList{u"Caption"_s, u"Button1.Caption"_s, u"caption"_s, u"Late"_s}));
    QCOMPARE(ini.ReadString(u"tmainform"_s, u"CAPTION"_s), u"'Main'"_s);
    QCOMPARE(ini.ReadString(u"TMainForm"_s, u"Button1.Caption"_s), u"'a=b'"_s);
    QCOMPARE(ini.ReadString(u"TMainForm"_s, u"before"_s, u"none"_s), u"none"_s);
    QVERIFY(ini.ValueExists(u"resourcestrings"_s, u"65200_X"_s));
    QVERIFY(!ini.SectionExists(u"Other"_s));
    QVERIFY(ini.ReadSection(u"Other"_s).isEmpty());
    QVERIFY(!ini.Modified());
}

void TstIniFile::CodePageAndBom()
{
    TbsINIFile cp{QString()};
    cp.SetBytes("[S]\r\nk='\xCF\xF3\xF1\xEA'\r\n");
    QCOMPARE(cp.ReadString(u"S"_s, u"k"_s), u"'Пуск'"_s);
    TbsINIFile utf{QString()};
    utf.SetBytes(QByteArray("\xEF\xBB\xBF[S]\nk='") + u"Пуск"_s.toUtf8() + "'\n");
    QCOMPARE(utf.ReadSections(), QStringList{u"S"_s});
    QCOMPARE(utf.ReadString(u"S"_s, u"k"_s), u"'Пуск'"_s);
}

void TstIniFile::ChangesWrittenBack()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"a.ini"_s);
    WriteAll(path, "[A]\r\nx=1\r\ny=\xCF\r\n[B]\r\nz=3\r\n");
    {
        TbsINIFile ini(path);
        ini.WriteString(u"a"_s, u"X"_s, u"2"_s);
        ini.WriteString(u"C"_s, u"n"_s, u"Ж"_s);
        ini.EraseSection(u"b"_s);
        QVERIFY(ini.Modified());
    }
    QCOMPARE(ReadAll(path), QByteArray("[A]\r\nx=2\r\ny=\xCF\r\n\r\n[C]\r\nn=\xC6\r\n"));
    {
        TbsINIFile ini(path);
        ini.DeleteKey(u"A"_s, u"y"_s);
        ini.UpdateFile();
        QVERIFY(!ini.Modified());
    }
    QCOMPARE(ReadAll(path), QByteArray("[A]\r\nx=2\r\n\r\n[C]\r\nn=\xC6\r\n"));
    // Unchanged: left alone.
    WriteAll(path, "[A]\nx = 1\n");
    {
        TbsINIFile ini(path);
    }
    QCOMPARE(ReadAll(path), QByteArray("[A]\nx = 1\n"));
}

void TstIniFile::ReadOnlyNotice()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"ro.ini"_s);
    WriteAll(path, "[A]\nx=1\n");
    QFile::setPermissions(path, QFile::ReadOwner);
    if (QFileInfo(path).isWritable())
        QSKIP("running with rights that write read-only files");
    QStringList notices;
    {
        TbsINIFile ini(path);
        ini.OnNotice = [&](const QString &text) { notices << text; };
        ini.WriteString(u"A"_s, u"x"_s, u"2"_s);
    }
    QCOMPARE(notices, QStringList{u"File \"%1\" is read-only"_s.arg(path)});
    QCOMPARE(ReadAll(path), QByteArray("[A]\nx=1\n"));
}

void TstIniFile::GoneFileRecreated()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"gone.ini"_s);
    WriteAll(path, "[A]\nx=1\n");
    {
        TbsINIFile ini(path);
        QFile::remove(path);
    }
    QCOMPARE(ReadAll(path), QByteArray("[A]\r\nx=1\r\n"));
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
    WriteAll(path, "[A]\nx=1\n");
    {
        TbsINIFile ini(path);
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
    WriteAll(path, "[A]\nx=1\n");
    QFile::setPermissions(path, QFileDevice::Permissions());
    QFile probe(path);
    if (probe.open(QIODevice::ReadOnly))
        QSKIP("running with rights that read any file");
    QVERIFY_THROWS_EXCEPTION(TLngError, TbsINIFile{path});
}

QTEST_GUILESS_MAIN(TstIniFile)
#include "tst_inifile.moc"
