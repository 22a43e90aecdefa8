// The write journal: one record per reader, left unfinished by a write cut off half way.
#include "control/writejournal.h"
#include "lang/strings.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace tl;

// The calls follow the course of a write: Begin records the planned blocks, Took adds each block
// the reader accepted, and Finish closes the record. Whatever Unfinished still returns belongs to
// a write that did not reach Finish.
class TestWriteJournal : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void recordFollowsTheWrite()
    {
        QTemporaryDir dir;
        TWriteJournal journal(dir.filePath(u"writes"_s));
        const QString id = u"EMU/0000 0001"_s; // any text names a reader
        QVERIFY(!journal.Unfinished(id));

        // The second of slack allows for a start time stored without its milliseconds:
        // 12:00:05.700 kept as 12:00:05 is still later than 12:00:04.700.
        const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
        QVERIFY(journal.Begin(id, u"in.xml"_s, {u"options"_s, u"sound 1"_s, u"light 1"_s}));
        std::optional<TWriteRecord> open = journal.Unfinished(id);
        QVERIFY(open);
        // Begin records the plan alone; nothing counts as taken until Took says so.
        QCOMPARE(open->Taken, QStringList{});
        QVERIFY(open->Started >= before);
        QCOMPARE(open->Source, u"in.xml"_s);

        QVERIFY(journal.Took(id, u"options"_s));
        QVERIFY(journal.Took(id, u"sound 1"_s));
        // A second journal on the same folder (the next program run) sees the same.
        TWriteJournal later(dir.filePath(u"writes"_s));
        // The new object has seen none of the calls above, so what it returns must come from the
        // folder.
        open = later.Unfinished(id);
        QVERIFY(open);
        QCOMPARE(open->Taken, QStringList({u"options"_s, u"sound 1"_s}));
        // The plan stays complete while blocks are taken, so the rest, here light 1, can be worked
        // out from the two lists.
        QCOMPARE(open->Planned.size(), 3);
        // Another reader has its own record.
        QVERIFY(!later.Unfinished(u"EMU0000000000002"_s));
        // One file for the reader, directly in the folder although its id has a slash in it.
        // Asking for the other reader created none.
        QCOMPARE(QDir(dir.filePath(u"writes"_s)).entryList(QDir::Files).size(), 1);

        // Finished through one object and checked through the other, so a journal must not rely on
        // a copy of the record it read earlier. Light 1 was never taken, and Finish accepts that.
        QVERIFY(later.Finish(id));
        QVERIFY(!journal.Unfinished(id));
        // Last returns the record whether finished or not, while Unfinished hides a finished one.
        QVERIFY(journal.Last(id)->Finished);
        // A finished record takes no more blocks; the next write starts a new one.
        QVERIFY(!journal.Took(id, u"light 1"_s));
        QVERIFY(journal.Begin(id, u"other.xml"_s, {u"options"_s}));
        QCOMPARE(journal.Unfinished(id)->Source, u"other.xml"_s);
        // Begin replaces the old record, so blocks taken in the earlier write do not carry over.
        QCOMPARE(journal.Unfinished(id)->Taken, QStringList{});
    }

    void folderThatCannotBeMade()
    {
        QTemporaryDir dir;
        QFile blocker(dir.filePath(u"file"_s));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        TWriteJournal journal(dir.filePath(u"file/writes"_s));
        QString error;
        QVERIFY(!journal.Begin(u"X"_s, u"a"_s, {u"options"_s}, &error));
        QVERIFY(!error.isEmpty());
        // A failed Begin must not leave a record behind that looks like an interrupted write.
        QVERIFY(!journal.Unfinished(u"X"_s));
    }

    void blockListText_data()
    {
        QTest::addColumn<QStringList>("blocks");
        QTest::addColumn<QString>("text");
        QTest::newRow("nothing") << QStringList{} << QString();
        // Neighbours of the same kind with consecutive numbers fold into a range; a single block
        // keeps its plain name.
        QTest::newRow("runs") << QStringList{u"options"_s, u"light 1"_s, u"light 2"_s, u"light 3"_s, u"sound 1"_s}
                              << u"options, light 1..3, sound 1"_s;
        // The missing light 2 breaks the run, and two blocks are already enough for a range.
        QTest::newRow("gaps") << QStringList{u"light 1"_s, u"light 3"_s, u"light 4"_s} << u"light 1, light 3..4"_s;
        QTest::newRow("other names") << QStringList{u"memory 4096"_s, u"options"_s} << u"memory 4096, options"_s;
        // This name carries a range of its own and must pass through unchanged.
        QTest::newRow("samples") << QStringList{u"samples 1000..10FF"_s} << u"samples 1000..10FF"_s;
    }
    void blockListText()
    {
        QFETCH(QStringList, blocks);
        QFETCH(QString, text);
        QCOMPARE(BlockListText(blocks), text);
    }

    // The window's messages name the blocks in the string table's language, numbers kept.
    void blockListShown_data()
    {
        // Expected texts are built from the string table too, so the rows hold in whichever
        // language it gives.
        QTest::addColumn<QStringList>("blocks");
        QTest::addColumn<QString>("text");
        QTest::newRow("runs") << QStringList{u"options"_s, u"light 1"_s, u"light 2"_s, u"light 3"_s, u"sound 1"_s}
                              << Str(TStr::BlockOptions) + u", "_s + Str(TStr::BlockLight).arg(u"1..3"_s) + u", "_s +
                                     Str(TStr::BlockSound).arg(1);
        QTest::newRow("memory") << QStringList{u"memory 4096"_s} << Str(TStr::BlockMemory).arg(4096);
        QTest::newRow("samples") << QStringList{u"samples 1000..10FF"_s}
                                 << Str(TStr::BlockSamples).arg(u"1000"_s, u"10FF"_s);
        // A name that fits no known kind is shown as it is rather than dropped.
        QTest::newRow("unknown") << QStringList{u"something"_s} << u"something"_s;
    }
    void blockListShown()
    {
        QFETCH(QStringList, blocks);
        QFETCH(QString, text);
        // The second argument selects the translated names; without it the fixed journal names are
        // used.
        QCOMPARE(BlockListText(blocks, true), text);
    }
};

QTEST_GUILESS_MAIN(TestWriteJournal)
#include "tst_writejournal.moc"
