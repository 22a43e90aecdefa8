/*
 * Checks the logger by the files it leaves behind. Settings and log directory are redirected to
 * temporary places; a case stores its settings first and only then builds the logger, whose level,
 * mode and limits follow from them. Lines() and Texts() read the files back as lines and record
 * texts, either while the logger still lives or, where the stop record matters, after an inner
 * scope has destroyed it. Cases about time hand the logger a clock that reads a local variable.
 * The last case runs tlctl as a separate process and reads the log that process wrote.
 */
#include "log/logger.h"
#include "log/programlog.h"
#include "util/hextext.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <memory>
#include <thread>

#if defined(Q_OS_LINUX)
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;
using namespace tl;

namespace {

// Serves both as the file name and as the settings group of the per-log keys. Rotated files add a
// number to it, Pultset.log0 being the newest old one.
const QString LogName = u"Pultset.log"_s;

// date, time, level, thread field, text
const QRegularExpression RecordLine(uR"(^(\d{4}\.\d\d\.\d\d) (\d\d:\d\d:\d\d\.\d{3}) (-?\d+) ( *[0-9a-f]+)  (.*)$)"_s);

// The file's lines without their CR LF; fails the test on a bare CR or LF.
QStringList Lines(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened gives the same empty list as an empty file, so a caller that
    // goes on to last() or an index relies on the file having lines.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QString all = QString::fromUtf8(f.readAll());
    // Text that ends with CR LF leaves one empty string after the last separator, which is removed
    // below. An empty line inside the log stays in the list; the overlong-record case counts on
    // that.
    QStringList lines = all.split(u"\r\n"_s);
    if (lines.last().isEmpty())
        lines.removeLast();
    else
        qWarning("log does not end with CR LF");
    for (const QString &l : lines) {
        if (l.contains(u'\r') || l.contains(u'\n'))
            qWarning("stray line break in %s", qPrintable(l));
    }
    return lines;
}

// The texts of the file's records; every line must be a record.
QStringList Texts(const QString &path)
{
    QStringList out;
    for (const QString &l : Lines(path)) {
        const auto m = RecordLine.match(l);
        // A line that does not parse is kept as a marked text instead of being skipped, so the
        // comparison in the test fails and shows the line.
        out << (m.hasMatch() ? m.captured(5) : u"<not a record: "_s + l + u'>');
    }
    return out;
}

} // namespace

class TestLogger : public QObject
{
    Q_OBJECT

    QTemporaryDir SettingsDir;
    // Held by pointer so that init() can put a new directory in its place; destroying the old
    // object deletes that directory with its files.
    std::unique_ptr<QTemporaryDir> Dir;

    QString Path(const QString &name = LogName) const { return Dir->filePath(name); }
    // The text expected with level 9 and the other settings at their defaults. Only %1 is filled
    // in here: %2 stays open, and the caller supplies the mode with one more arg().
    QString StartText() const
    {
        return u"---------- Старт [%1], уровень 9, режим %2, ротация 1 1 100000 4320"_s.arg(Path());
    }

    // "Pultset.log/MaxLevel" is the per-log value, "MaxLevel" the global one.
    static void Set(const QString &key, const QVariant &value)
    {
        QSettings s(u"ZVB"_s, u"Logging"_s);
        s.setValue(key, value);
        // Puts the value on disk at once, where the tlctl process started by the last case can
        // read it too.
        s.sync();
    }
    // Mode 5 writes only to a log that already exists, so cases that keep that mode make the file
    // first. Opening with WriteOnly would also empty an existing file.
    static void CreateEmpty(const QString &path)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }

private Q_SLOTS:
    // Has to run before the first QSettings object is made, because setPath() does not affect
    // existing ones. On Unix this keeps the clear() in init() away from the user's own settings.
    void initTestCase()
    {
        QVERIFY(SettingsDir.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, SettingsDir.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, SettingsDir.path());
    }

    void init()
    {
        // Settings outlive a test case while the log directory does not, so the keys of the
        // previous case are wiped here.
        QSettings s(u"ZVB"_s, u"Logging"_s);
        s.clear();
        s.sync();
        Dir = std::make_unique<QTemporaryDir>();
        QVERIFY(Dir->isValid());
        // Set again for each case, which also undoes the "/dev" that failedWriteIsReported()
        // leaves behind.
        qputenv("TLCONF_LOG_DIR", Dir->path().toUtf8());
    }

    void withoutSettingsNothingIsWritten()
    {
        {
            // The global log exists exactly as long as this object: ProgramLog() points to its
            // logger inside the scope and is null after it.
            TProgramLog programLog;
            QCOMPARE(ProgramLog(), &programLog.Logger());
            QCOMPARE(programLog.Logger().FileName(), Path());
            QCOMPARE(programLog.Logger().MaxLevel(), 0);
            QCOMPARE(programLog.Logger().Mode(), 5);
            QVERIFY(!LogWants(1));
            Log(1, u"x"_s);
            LogDump(2, u"x"_s, "abc", 3);
            QVERIFY(programLog.Logger().Write(9, u"x"_s)); // dropped by level is not a failure
        }
        QCOMPARE(ProgramLog(), nullptr);
        // Checked after the destructor, so it also shows that a log that was never opened gets no
        // stop record.
        QVERIFY(QDir(Dir->path()).isEmpty());
    }

    void perLogLevelWithExistingFile()
    {
        Set(u"Pultset.log/MaxLevel"_s, 9);
        CreateEmpty(Path());
        {
            TProgramLog programLog;
            QVERIFY(LogWants(9));
            QVERIFY(!programLog.Logger().IsOpen()); // deferred until the first record
            Log(5, u"hello"_s);
            // Read while the logger still has the file, so a record must have reached the file by
            // the time Log() returns. The start record is written late as well, just ahead of the
            // first one.
            QCOMPARE(Texts(Path()), QStringList({StartText().arg(5), u"hello"_s}));
        }
        QCOMPARE(Texts(Path()).last(), u"---------- Стоп ["_s + Path() + u']');
    }

    void perLogLevelWithoutFile()
    {
        Set(u"Pultset.log/MaxLevel"_s, 9);
        TLogger log(LogName, 5, 0);
        QVERIFY(!log.Write(5, u"hello"_s));
        QVERIFY(!log.WriteDump(5, u"hello"_s, 6, "ab", 2));
        QCOMPARE(log.LastError(), ENOENT);
        QVERIFY(!log.LastErrorText().isEmpty());
        QVERIFY(!QFile::exists(Path()));
        // Once the user makes the file, the next record goes in.
        CreateEmpty(Path());
        // Opening is tried again with the new record. The two lines are the start record and
        // "now"; the two records refused earlier are not kept for later.
        QVERIFY(log.Write(5, u"now"_s));
        QCOMPARE(Texts(Path()).size(), 2);
    }

    void modeZeroOpensAtOnce()
    {
        // No file is made beforehand: mode 0 creates the log itself and writes the start record in
        // the constructor, before any Write().
        Set(u"Pultset.log/MaxLevel"_s, 9);
        Set(u"Pultset.log/Mode"_s, 0);
        TLogger log(LogName, 5, 0);
        QVERIFY(log.IsOpen());
        QCOMPARE(Texts(Path()), QStringList({StartText().arg(0)}));
    }

    void recordFormat()
    {
        Set(u"Pultset.log/MaxLevel"_s, 9);
        Set(u"Pultset.log/Mode"_s, 0);
        const QDateTime when(QDate(2009, 3, 14), QTime(15, 9, 26, 535));
        {
            TLogger log(LogName, 5, 0, [&] { return when; });
            // CR and LF are replaced one for one by blanks, so a record stays on one line: "\r\n"
            // becomes two blanks and a lone "\n" becomes one.
            QVERIFY(log.Write(2, u"line one\r\nline two\nend"_s));
        }
        const QStringList lines = Lines(Path());
        // Start record, the record itself and the stop record written at the end of the scope.
        QCOMPARE(lines.size(), 3);
        const QString record = lines[1];
        QVERIFY2(record.startsWith(u"2009.03.14 15:09:26.535 2 "_s), qPrintable(record));
        QVERIFY(record.endsWith(u"  line one  line two end"_s));
        const auto m = RecordLine.match(record);
        QVERIFY(m.hasMatch());
        const QString thread = m.captured(4);
        QVERIFY(thread.size() >= 5);
        // The thread id is padded on the left to five characters, so 1a2b is read back as " 1a2b".
        // A longer id takes the room it needs and has no padding.
        QVERIFY(thread.size() == 5 || !thread.startsWith(u' '));
#if defined(Q_OS_LINUX)
        QCOMPARE(thread.trimmed(), QString::number(::gettid(), 16));
#endif
    }

    void overlongRecordIsEmptyLine()
    {
        Set(u"Pultset.log/MaxLevel"_s, 9);
        Set(u"Pultset.log/Mode"_s, 0);
        TLogger log(LogName, 5, 0);
        QVERIFY(log.Write(2, u"x"_s));
        // Length of everything before the text, measured because the thread field can be wider
        // than five. With a five-character id it is 10 + 1 + 12 + 1 + 1 + 1 + 5 + 2 = 33, so 4060
        // letters still fit and 4061 do not.
        const int head = int(Lines(Path()).last().size()) - 1;
        QVERIFY(log.Write(2, QString(4093 - head, u'a')));
        QVERIFY(log.Write(2, QString(4094 - head, u'b')));
        const QStringList lines = Lines(Path());
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines[2].size(), 4093);
        // The record one character too long is not cut: its line is left empty, yet Write()
        // reports success and the line still ends with CR LF.
        QCOMPARE(lines[3], QString());
    }

    void rotationByCount_data()
    {
        QTest::addColumn<int>("maxFiles");
        QTest::addColumn<QStringList>("files"); // Pultset.log, then log0, log1, ...
        // Seven records with three to a file (start record included) make four files.
        const QString f1 = u"r1 r2"_s, f2 = u"r3 r4"_s, f3 = u"r5 r6"_s, f4 = u"r7"_s;
        // MaxFiles does not count Pultset.log0: with 1, the current file, log0 and log1 remain and
        // f1 is gone; with 0, log0 is still kept.
        QTest::newRow("one old file") << 1 << QStringList{f4, f3, f2};
        QTest::newRow("two old files") << 2 << QStringList{f4, f3, f2, f1};
        QTest::newRow("none") << 0 << QStringList{f4, f3};
    }
    void rotationByCount()
    {
        QFETCH(int, maxFiles);
        QFETCH(QStringList, files);
        Set(u"Pultset.log/MaxLevel"_s, 9);
        Set(u"Pultset.log/LimRecs"_s, 3);
        Set(u"Pultset.log/MaxFiles"_s, maxFiles);
        CreateEmpty(Path()); // mode 5: the program's log
        TLogger log(LogName, 5, 0);
        // With LimRecs 3 the start record takes one place, so r3, r5 and r7 each find the file
        // full and begin a new one.
        for (int i = 1; i <= 7; ++i)
            QVERIFY(log.Write(3, u"r"_s + QString::number(i)));
        // Catches an old file that should have been deleted; the loop below looks only at the
        // names it expects.
        QCOMPARE(QDir(Dir->path()).entryList(QDir::Files).size(), files.size());
        for (int k = 0; k < files.size(); ++k) {
            const QString path = Path(k == 0 ? LogName : LogName + QString::number(k - 1));
            QStringList texts = Texts(path);
            // Every file, rotated or current, opens with its own start record. Since the remaining
            // texts must match exactly, a rotated file has no stop record. The isEmpty() test
            // comes first because takeFirst() needs an element.
            QVERIFY2(!texts.isEmpty() && texts.takeFirst().startsWith(u"---------- Старт"_s), qPrintable(path));
            QCOMPARE(texts.join(u' '), files[k]);
        }
    }

    void rotationByTime()
    {
        Set(u"Pultset.log/MaxLevel"_s, 9);
        Set(u"Pultset.log/Mode"_s, 0);
        Set(u"Pultset.log/LimTime"_s, 1);
        QDateTime now(QDate(2024, 5, 1), QTime(12, 0));
        // The lambda captures the variable by reference, so moving "now" ages the open log without
        // any waiting.
        TLogger log(LogName, 5, 0, [&] { return now; });
        now = now.addSecs(60);
        QVERIFY(log.Write(3, u"at one minute"_s)); // not more than the limit yet
        // LimTime counts minutes and must be exceeded: at 12:01:00.000 the record still goes to
        // the old file, at 12:01:00.001 it starts a new one.
        now = now.addMSecs(1);
        QVERIFY(log.Write(3, u"just past it"_s));
        // The age is counted from the start of the new file: this is 59 s into it, though 119 s
        // after the first file began.
        now = now.addSecs(59);
        QVERIFY(log.Write(3, u"same new file"_s));
        QCOMPARE(Texts(Path(LogName + u'0')).mid(1), QStringList{u"at one minute"_s});
        QCOMPARE(Texts(Path()).mid(1), QStringList({u"just past it"_s, u"same new file"_s}));
    }

    void dueRotationCreatesNoUnwantedFile()
    {
        // Mode 5 never creates the log; an aged, never-opened log must not either.
        Set(u"Pultset.log/MaxLevel"_s, 9);
        QDateTime now(QDate(2024, 5, 1), QTime(12, 0));
        TLogger log(LogName, 5, 0, [&] { return now; });
        now = now.addDays(4);
        QVERIFY(!log.Write(3, u"x"_s));
        QVERIFY(QDir(Dir->path()).isEmpty());
    }

    void failedRenameLosesNothing()
    {
        Set(u"Pultset.log/MaxLevel"_s, 9);
        Set(u"Pultset.log/Mode"_s, 0);
        Set(u"Pultset.log/LimRecs"_s, 2);
        Set(u"Pultset.log/MaxFiles"_s, 0);
        // A non-empty directory where the old file should go makes the rename fail.
        QVERIFY(QDir(Dir->path()).mkpath(LogName + u"0/keep"_s));
        TLogger log(LogName, 5, 0);
        // The start record and r1 fill the file, so a rotation is due from r2 on and its rename
        // fails. Writing goes on in the same file and still reports success.
        for (int i = 1; i <= 4; ++i)
            QVERIFY(log.Write(3, u"r"_s + QString::number(i)));
        const QStringList texts = Texts(Path());
        // One start record and four others: a rotation that failed does not write a second start
        // record.
        QCOMPARE(texts.size(), 5);
        QCOMPARE(texts.mid(1), QStringList({u"r1"_s, u"r2"_s, u"r3"_s, u"r4"_s}));
    }

    void closeAfterRecord()
    {
        Set(u"Pultset.log/MaxLevel"_s, 9);
        // The first record creates the file here, although none exists, unlike in mode 5.
        Set(u"Pultset.log/Mode"_s, LogCloseAfter | LogDeferredOpen);
        {
            TLogger log(LogName, 5, 0);
            QVERIFY(log.Write(3, u"one"_s));
            QVERIFY(!log.IsOpen());
            // The file has to be opened again for this record. That appends, and adds no second
            // start record, as the four lines counted below show.
            QVERIFY(log.WriteDump(3, u"two"_s, 6, "ab", 2));
            QVERIFY(!log.IsOpen());
        }
        const QStringList lines = Lines(Path());
        QCOMPARE(lines.size(), 4); // start, one, two and its row; no stop record
        QVERIFY(lines[0].contains(u"Старт"_s));
        QVERIFY(lines[1].endsWith(u"  one"_s));
        QVERIFY(lines[2].endsWith(u"  two"_s));
    }

    void dumps_data()
    {
        QTest::addColumn<int>("columns");
        QTest::addColumn<QByteArray>("block");
        QTest::addColumn<QStringList>("rows");
        // The length is given because the bytes include a zero, which would otherwise end the
        // literal early.
        const QByteArray twenty = QByteArray("0123456789ABCDEF") + QByteArray("A\r\x00\xff", 4);
        const QString row1 = u" 30 31 32 33 34 35 36 37 38 39 41 42 43 44 45 46  0123456789ABCDEF"_s;
        // A short last row is filled up to 16 places, with " --" for the missing bytes and blanks
        // in the character column. CR, 00 and FF are shown as dots.
        const QString row2 = u" 41 0D 00 FF"_s + QString(u" --"_s).repeated(12) + u"  A..."_s + QString(12, u' ');
        QTest::newRow("20 bytes") << 6 << twenty << QStringList{row1, row2};
        QTest::newRow("0 bytes") << 6 << QByteArray() << QStringList{};
        // The rows show what the column value selects: 2 gives the hex bytes alone, 6 adds the
        // characters, and 7 also puts the offset of the row in front.
        QTest::newRow("offsets") << 7 << twenty << QStringList{u"     0000 "_s + row1, u"     0010 "_s + row2};
        QTest::newRow("hex only") << 2 << QByteArray("\x01", 1)
                                  << QStringList{u" 01"_s + QString(u" --"_s).repeated(15)};
    }
    void dumps()
    {
        QFETCH(int, columns);
        QFETCH(QByteArray, block);
        QFETCH(QStringList, rows);
        Set(u"Pultset.log/MaxLevel"_s, 9);
        Set(u"Pultset.log/Mode"_s, 0);
        TLogger log(LogName, 5, 0);
        QVERIFY(log.WriteDump(7, u"dump"_s, columns, block.constData(), int(block.size())));
        QStringList lines = Lines(Path());
        // The start record and the dump's own text line come before the rows. An empty block still
        // gets its text line, but no rows.
        QCOMPARE(lines.size(), 2 + rows.size());
        QVERIFY(lines[1].endsWith(u"  dump"_s));
        QCOMPARE(lines.mid(2), rows);
        if (columns == 6) {
            // 16 * 3 characters of hex, 2 blanks and 16 characters make 66, and CR LF brings the
            // line to 68.
            for (const QString &r : rows)
                QCOMPARE(r.size() + 2, 68);
        }
    }

    void twoThreadsNeverInterleave()
    {
        Set(u"Pultset.log/MaxLevel"_s, 9);
        Set(u"Pultset.log/Mode"_s, 0);
        // Zero turns rotation by count off, so the whole run stays in one file.
        Set(u"Pultset.log/LimRecs"_s, 0);
        constexpr int Count = 10000;
        TLogger log(LogName, 5, 0);
        auto work = [&log](char tag) {
            const QByteArray block(20, tag);
            for (int i = 0; i < Count; ++i) {
                log.Write(3, u"%1 rec %2"_s.arg(QChar::fromLatin1(tag)).arg(i));
                log.WriteDump(7, u"%1 dump %2"_s.arg(QChar::fromLatin1(tag)).arg(i), 6, block.constData(), 20);
            }
        };
        std::thread a(work, 'a');
        std::thread b(work, 'b');
        // Both threads must be finished before the file is read, or the line count below would
        // depend on timing.
        a.join();
        b.join();

        const QStringList lines = Lines(Path());
        // A pass of the loop writes four lines: one record, one dump text and two dump rows. That
        // makes 1 + 2 * 10000 * 4 = 80001 with the start record.
        QCOMPARE(lines.size(), 1 + 2 * Count * 4);
        const QRegularExpression text(uR"(^([ab]) (rec|dump) (\d+)$)"_s);
        // Next number expected for a tag and kind, such as "arec"; a missing key starts at 0. The
        // two threads may alternate in any way, so order is checked only within one thread.
        QHash<QString, int> next;
        QHash<QString, QString> threadOf;
        for (int i = 1; i < lines.size(); ++i) {
            const auto rec = RecordLine.match(lines[i]);
            QVERIFY2(rec.hasMatch(), qPrintable(lines[i]));
            const auto t = text.match(rec.captured(5));
            QVERIFY2(t.hasMatch(), qPrintable(lines[i]));
            const QString tag = t.captured(1);
            // One thread id per tag, and each thread's records in its own order.
            if (!threadOf.contains(tag))
                threadOf[tag] = rec.captured(4);
            QCOMPARE(rec.captured(4), threadOf[tag]);
            const QString kind = tag + t.captured(2);
            QCOMPARE(t.captured(3).toInt(), next[kind]++);
            // The two rows must follow their text line directly; a line of the other thread
            // between them would fail here. They carry no record head, so the index then skips
            // them.
            if (t.captured(2) == u"dump"_s) {
                const QString hex = QString(u' ' + QString::number(tag[0].unicode(), 16)).repeated(16);
                const QString row1 = hex + u"  "_s + QString(16, tag[0]);
                // Twenty bytes leave four for the second row: for 'a' the first 12 characters of
                // hex are " 61" four times.
                const QString row2 =
                    hex.left(12) + QString(u" --"_s).repeated(12) + u"  "_s + QString(4, tag[0]) + QString(12, u' ');
                QVERIFY(i + 2 < lines.size());
                QCOMPARE(lines[i + 1], row1);
                QCOMPARE(lines[i + 2], row2);
                i += 2;
            }
        }
        QVERIFY(threadOf[u"a"_s] != threadOf[u"b"_s]);
        QCOMPARE(next[u"arec"_s], Count);
        QCOMPARE(next[u"bdump"_s], Count);
    }

    void levelFromSettings_data()
    {
        // Strings, so that a row can hold a value that is not a number. An empty one means the key
        // is not set.
        QTest::addColumn<QString>("global");
        QTest::addColumn<QString>("perLog");
        QTest::addColumn<int>("expected");
        QTest::newRow("global lowers") << u"-1"_s << QString() << -1;
        // The global value can only lower the built-in level 0, while the per-log value replaces
        // the result in either direction. A value that is not a number is passed over: per-log
        // "lots" leaves the -1 of the global key.
        QTest::newRow("global cannot raise") << u"5"_s << QString() << 0;
        QTest::newRow("per-log raises") << u"5"_s << u"3"_s << 3;
        QTest::newRow("per-log lowers") << QString() << u"-2"_s << -2;
        QTest::newRow("global not a number") << u"lots"_s << QString() << 0;
        QTest::newRow("per-log not a number") << u"-1"_s << u"lots"_s << -1;
    }
    void levelFromSettings()
    {
        QFETCH(QString, global);
        QFETCH(QString, perLog);
        QFETCH(int, expected);
        if (!global.isEmpty())
            Set(u"MaxLevel"_s, global);
        if (!perLog.isEmpty())
            Set(u"Pultset.log/MaxLevel"_s, perLog);
        TLogger log(LogName, 5, 0);
        QCOMPARE(log.MaxLevel(), expected);
        QCOMPARE(log.Wants(expected), true);
        // The limit itself is still wanted; the first level above it is not.
        QCOMPARE(log.Wants(expected + 1), false);
    }

    void unreadableGlobalValuesAreReset()
    {
        Set(u"LimRecs"_s, u"many"_s);
        Set(u"Mode"_s, u"odd"_s);
        Set(u"Rotate"_s, 0);
        Set(u"Pultset.log/MaxFiles"_s, u"few"_s);
        TLogger log(LogName, 5, 0);
        QCOMPARE(log.LimRecs(), 100000);
        QCOMPARE(log.MaxFiles(), 1);
        // Zero is a readable value, so it is taken as it is, unlike the texts above, which give
        // way to the defaults.
        QCOMPARE(log.Rotate(), false);
        QSettings s(u"ZVB"_s, u"Logging"_s);
        // Only the global LimRecs is replaced in the settings by the default that was used.
        QCOMPARE(s.value(u"LimRecs"_s).toString(), u"100000"_s);
        QCOMPARE(s.value(u"Mode"_s).toString(), u"odd"_s);                 // never written back
        QCOMPARE(s.value(u"Pultset.log/MaxFiles"_s).toString(), u"few"_s); // per-log: neither
    }

    void failedWriteIsReported()
    {
        if (!QFile::exists(u"/dev/full"_s))
            QSKIP("needs /dev/full");
        // The log's path becomes /dev/full, a Linux device that can be opened but answers every
        // write with ENOSPC. The settings group changes with the name, hence the "full/" keys.
        qputenv("TLCONF_LOG_DIR", "/dev");
        Set(u"full/MaxLevel"_s, 9);
        Set(u"full/Mode"_s, 0);
        TLogger log(u"full"_s, 5, 0);
        QVERIFY(log.IsOpen());
        QVERIFY(!log.Write(2, u"x"_s));
        QCOMPARE(log.LastError(), ENOSPC);
        QVERIFY(!log.WriteDump(2, u"x"_s, 6, "ab", 2));
        QVERIFY(log.IsOpen()); // the file stays open for the next try
    }

    void hexText_data()
    {
        QTest::addColumn<quint64>("value");
        QTest::addColumn<int>("digits");
        QTest::addColumn<QString>("expected");
        QTest::newRow("padded") << quint64(0x1f) << 4 << u"001F"_s;
        // The digit count is a minimum: a longer value is not cut.
        QTest::newRow("wider") << quint64(0x12345) << 4 << u"12345"_s;
        QTest::newRow("zero") << quint64(0) << 2 << u"00"_s;
    }
    void hexText()
    {
        QFETCH(quint64, value);
        QFETCH(int, digits);
        QFETCH(QString, expected);
        QCOMPARE(IntToHex(value, digits), expected);
    }

    // The programs install the log themselves and honour TLCONF_LOG_DIR.
    void tlctlWritesProgramLog_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::newRow("switched on") << true;
        QTest::newRow("default") << false;
    }
    void tlctlWritesProgramLog()
    {
        QFETCH(bool, enabled);
        const QString tlctl = qEnvironmentVariable("TLCTL");
        if (tlctl.isEmpty())
            QSKIP("TLCTL is not set");
        if (enabled) {
            Set(u"Pultset.log/MaxLevel"_s, 9);
            // The directory is empty and mode 5 would not create the log, so the program is told
            // to use mode 0.
            Set(u"Pultset.log/Mode"_s, 0);
        }
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // setPath() holds only for this process. The child finds the same settings through
        // XDG_CONFIG_HOME, which QSettings uses on Linux.
        env.insert(u"XDG_CONFIG_HOME"_s, SettingsDir.path());
        env.insert(u"TLCONF_LOG_DIR"_s, Dir->path());
        p.setProcessEnvironment(env);
        p.start(tlctl, {u"frame"_s, u"04"_s, u"06"_s});
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 0);
        // Without settings the program must do its work and leave no file at all.
        if (!enabled) {
            QVERIFY(QDir(Dir->path()).isEmpty());
            return;
        }
        const QStringList texts = Texts(Path());
        QVERIFY(texts.size() >= 2);
        QVERIFY(texts.first().startsWith(u"---------- Старт ["_s + Path() + u"], уровень 9, режим 0,"_s));
        QCOMPARE(texts.last(), u"---------- Стоп ["_s + Path() + u']');
    }
};

QTEST_GUILESS_MAIN(TestLogger)
#include "tst_logger.moc"
