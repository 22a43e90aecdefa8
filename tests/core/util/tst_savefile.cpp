/*
 * Checks saving and loading whole files on a real file system. The save tests put something at the
 * path, call SaveFile and then look at the result, the error text and the path's content; save
 * also looks for files left beside it. The load tests do the same for LoadFile with its size limit
 * and its separate flag for files that are too large. An error text is expected when a call fails.
 */
#include "files.h"
#include "util/savefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#if defined(Q_OS_UNIX)
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;
using tl::test::FileBytes;
using tl::test::WriteFileBytes;
using namespace tl;

class TestSaveFile : public QObject
{
    Q_OBJECT

    QTemporaryDir Dir;

    QString Put(const QString &name, const QByteArray &data)
    {
        const QString path = Dir.filePath(name);
        // This helper returns a path, so it cannot use QVERIFY, which returns without a value.
        if (!WriteFileBytes(path, data))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }
private Q_SLOTS:
    void save_data()
    {
        QTest::addColumn<QString>("setup"); // what stands at the path before
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QByteArray>("after"); // the path's content afterwards
        QTest::newRow("new file") << u"none"_s << true << QByteArray("new\r\n");
        QTest::newRow("replaces a longer file") << u"file"_s << true << QByteArray("new\r\n");
        QTest::newRow("a folder in its place") << u"folder"_s << false << QByteArray("<missing>");
        QTest::newRow("folder missing") << u"no folder"_s << false << QByteArray("<missing>");
    }
    void save()
    {
        QFETCH(QString, setup);
        QFETCH(bool, ok);
        QFETCH(QByteArray, after);
        QTemporaryDir dir;
        QString path = dir.filePath(u"out.txt"_s);
        if (setup == u"file"_s) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The old text is longer on purpose: if it were overwritten without being cut, its
            // tail would show in the comparison. The file is closed at the end of this block,
            // before SaveFile runs.
            f.write("old content, longer than the new one\r\n");
        } else if (setup == u"folder"_s) {
            QVERIFY(QDir().mkpath(path));
        } else if (setup == u"no folder"_s) {
            path = dir.filePath(u"no/such/out.txt"_s);
        }
        QString error;
        QCOMPARE(SaveFile(path, "new\r\n", error), ok);
        QCOMPARE(error.isEmpty(), ok);
        QCOMPARE(FileBytes(path), after);
        // Nothing is left beside the file, whatever happened.
        const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
        // Only files are listed, hidden ones included, so a leftover temporary file would show up
        // while the folder standing at out.txt does not.
        QCOMPARE(left, ok ? QStringList{u"out.txt"_s} : QStringList());
    }

    // Where we may not create the temporary file, a file we may write is rewritten in
    // place. (Root may create files anywhere; the tlctl test covers it as another user.)
    void folderWithoutWriteAccess()
    {
#if defined(Q_OS_UNIX)
        if (::geteuid() == 0)
            QSKIP("root may write in any folder");
#else
        QSKIP("folder permissions are a Unix matter");
#endif
        QTemporaryDir dir;
        const QString path = dir.filePath(u"settings.xml"_s);
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("old content\n");
        }
        // Without write permission on the folder no entry can be created, renamed or removed in
        // it, but the existing file can still be opened for writing.
        QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        QString error;
        // Both results are kept and checked only after the permissions are restored: a failed
        // check returns at once, and the temporary folder could then not be emptied.
        const bool saved = SaveFile(path, "new\n", error);
        const bool refused = SaveFile(dir.filePath(u"other.xml"_s), "x", error);
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QVERIFY2(saved, qPrintable(error));
        QCOMPARE(FileBytes(path), QByteArray("new\n"));
        QVERIFY(!refused);
        QVERIFY(!error.isEmpty());
    }

    // Special files are written straight, not replaced.
    void specialFile()
    {
#if !defined(Q_OS_UNIX)
        QSKIP("/dev/null is a Unix device");
#endif
        QString error;
        QVERIFY2(SaveFile(u"/dev/null"_s, "anything", error), qPrintable(error));
        // Still there but not a regular file, so the device was written to and not replaced.
        QVERIFY(QFileInfo(u"/dev/null"_s).exists() && !QFileInfo(u"/dev/null"_s).isFile());
    }

    void load_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("tooLarge");
        // The limit is inclusive: five bytes pass with a limit of 5, six do not.
        QTest::newRow("within") << QByteArray("12345") << qint64(5) << true << false;
        QTest::newRow("empty") << QByteArray() << qint64(5) << true << false;
        QTest::newRow("one byte over") << QByteArray("123456") << qint64(5) << false << true;
    }
    void load()
    {
        QFETCH(QByteArray, data);
        QFETCH(qint64, limit);
        QFETCH(bool, ok);
        QFETCH(bool, tooLarge);
        const QString path = Put(u"in"_s, data);
        // The content and the flag both start out wrong, so the test fails if LoadFile leaves
        // either untouched; a failed load must empty the content.
        QByteArray got = "stale";
        QString error;
        bool large = !tooLarge;
        QCOMPARE(LoadFile(path, limit, got, error, &large), ok);
        QCOMPARE(large, tooLarge);
        QCOMPARE(got, ok ? data : QByteArray());
        QCOMPARE(error.isEmpty(), ok);
    }

    void loadMissing()
    {
        QByteArray got;
        QString error;
        bool large = true;
        QVERIFY(!LoadFile(Dir.filePath(u"nothing"_s), 10, got, error, &large));
        // The flag starts as true and must be cleared, as this failure has nothing to do with
        // size.
        QVERIFY(!large);
        QVERIFY(!error.isEmpty());
        QVERIFY(FileErrorText(u"/x/y"_s, error).startsWith(u"/x/y: "_s));
    }
};

QTEST_GUILESS_MAIN(TestSaveFile)
#include "tst_savefile.moc"
