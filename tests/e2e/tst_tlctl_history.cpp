// Snapshots kept before every write, and a write made by mistake undone: tlctl against
// tlemu over a pseudo-terminal.
#include "clitext.h"
#include "files.h"
#include "texts.h"
#include "tlctlrun.h"
#include "tlemuprocess.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace tl::test;

// Drives tlctl against one emulated reader and checks that the state from before a write can be
// found in the history and put back. Run and Online start tlctl with a private data folder,
// History lists the snapshots kept there, newest first, and the emulator's trace tells which
// requests arrived. QTest runs the slots in the order they are declared, and that order matters:
// writeByMistakeUndone leaves the two wrong files and the three snapshots that the dry runs use,
// and refusals edits the newest snapshot it finds.
class TestTlctlHistory : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir Dir;
    TTlemu Emu;
    QString Trace, Data;
    QString Settings, Light; // written by mistake

    // XDG_DATA_HOME points tlctl at a folder inside Dir, so the history starts empty and the
    // counts of snapshots below hold whatever the user's own history contains.
    TRun Run(const QStringList &args) { return Tlctl(args, 90000, {u"XDG_DATA_HOME="_s + Data}); }
    TRun Online(const QStringList &args) { return Run(QStringList{u"--port"_s, Emu.Port()} + args); }
    QJsonArray History()
    {
        // A failed run gives an empty array, which the size and emptiness checks of the callers
        // then turn into a test failure.
        const TRun r = Run({u"history"_s, u"--json"_s});
        return r.Code == 0 ? QJsonDocument::fromJson(r.RawOut).array() : QJsonArray{};
    }
    int MemoryWrites() const { return TracedRequests(Trace, 0x05, 0x03); }

private Q_SLOTS:
    void initTestCase()
    {
        // The texts tlctl gives under the tests' Russian locale.
        tl::cli::SetTextLanguage(tl::TTextLanguage::Russian);
        QVERIFY(Dir.isValid());
        Data = Dir.filePath(u"data"_s);
        Trace = Dir.filePath(u"trace.txt"_s);
        QVERIFY(
            Emu.Start(FastTlemuSwitches() + QStringList{u"--trace"_s, Trace, u"--device-id"_s, u"EMU0000000000042"_s}));
    }

    // A settings file and a scenario written by mistake, then the snapshot from before the
    // first of them written back: the reader holds again what it held, to the byte.
    void writeByMistakeUndone()
    {
        const QString settings = Settings = Dir.filePath(u"wrong.xml"_s);
        // What the reader holds, but the volume at 5 %.
        QCOMPARE(Online({u"settings"_s, u"read"_s, u"-o"_s, settings}).Code, 0);
        QByteArray xml = FileBytes(settings);
        // Replacing text that is not there changes nothing and reports nothing, so the line is
        // looked for first. The values are hexadecimal: 64 is 100 %, 05 is 5 %.
        QVERIFY(xml.contains(R"(<Option ID="Volume">64</Option>)"));
        xml.replace(R"(<Option ID="Volume">64</Option>)", R"(<Option ID="Volume">05</Option>)");
        QVERIFY(WriteFileBytes(settings, xml));
        const QString light = Light = Dir.filePath(u"wrong.scn"_s);
        QCOMPARE(Run({u"scen"_s, u"make"_s, u"#0000FF:500"_s, u"-o"_s, light}).Code, 0);

        TRun r = Online({u"settings"_s, u"write"_s, settings});
        QVERIFY2(r.Code == 0, qPrintable(r.Err));
        r = Online({u"scen"_s, u"write"_s, u"--light"_s, u"3"_s, light});
        QVERIFY2(r.Code == 0, qPrintable(r.Err));

        QJsonArray list = History();
        // Two writes, two snapshots, each taken before its write: list[1] holds the reader as it
        // was at first, list[0] holds volume 5 % and still the old light 3.
        QCOMPARE(list.size(), 2);
        const QJsonObject newest = list[0].toObject(), before = list[1].toObject();
        QCOMPARE(before.value(u"deviceId"_s).toString(), u"EMU0000000000042"_s);
        QCOMPARE(before.value(u"model"_s).toString(), u"TL-5410"_s);
        QVERIFY(before.value(u"planned"_s).toArray().contains(u"options"_s));
        QVERIFY(before.value(u"source"_s).toString().endsWith(u"wrong.xml"_s));
        QCOMPARE(newest.value(u"planned"_s).toArray(), QJsonArray{u"light 3"_s});
        // The times are compared as text, and strictly: two equal times would fail here.
        QVERIFY(before.value(u"taken"_s).toString() < newest.value(u"taken"_s).toString());
        // Kept by path, since the restore below adds a snapshot and moves this one from index 1 to
        // 2.
        const QString original = before.value(u"path"_s).toString();

        // The reader differs from what it held before the mistakes: the options and light 3.
        r = Online({u"settings"_s, u"diff"_s, u"reader"_s, original});
        // settings diff ends with 1 when it finds differences and with 0 when it finds none, so 1
        // is the expected result here, not a failure.
        QCOMPARE(r.Code, 1);
        QVERIFY2(r.Out.contains(u"Volume"_s) && r.Out.contains(u"light 3\t"_s), qPrintable(r.Out));
        // Two snapshots compare offline: between them only the options were written.
        r = Run({u"settings"_s, u"diff"_s, original, newest.value(u"path"_s).toString()});
        QCOMPARE(r.Code, 1);
        QVERIFY2(r.Out.contains(u"Volume"_s) && !r.Out.contains(u"light 3"_s), qPrintable(r.Out));

        // One restore undoes both writes: the snapshot holds light 3 as well, though it was taken
        // for the settings file.
        r = Online({u"restore"_s, original});
        QVERIFY2(r.Code == 0, qPrintable(r.Err));
        QVERIFY2(r.Out.contains(u"light 3"_s), qPrintable(r.Out));
        r = Online({u"settings"_s, u"diff"_s, u"reader"_s, original});
        QVERIFY2(r.Code == 0 && r.Out.isEmpty(), qPrintable(r.Out + r.Err));
        // The restore kept a snapshot of its own: the mistake can be had back as well.
        list = History();
        QCOMPARE(list.size(), 3);
        QVERIFY(list[0].toObject().value(u"source"_s).toString().contains(original));
        QCOMPARE(Run({u"history"_s, u"EMU0000000000042"_s, u"--json"_s}).RawOut,
                 Run({u"history"_s, u"--json"_s}).RawOut);
        QCOMPARE(QJsonDocument::fromJson(Run({u"history"_s, u"EMU0000000000099"_s, u"--json"_s}).RawOut).array().size(),
                 0);
    }

    // A dry run reads the reader, says what the write would change and sends no write.
    void dryRunSendsNoWrite_data()
    {
        QTest::addColumn<QStringList>("args"); // SETTINGS, LIGHT and NEWEST stand for files
        QTest::addColumn<QStringList>("changes");
        QTest::newRow("settings write") << QStringList{u"settings"_s, u"write"_s, u"SETTINGS"_s}
                                        << QStringList{u"Volume"_s};
        QTest::newRow("scen write") << QStringList{u"scen"_s, u"write"_s, u"--light"_s, u"3"_s, u"LIGHT"_s}
                                    << QStringList{u"light 3"_s};
        // The newest snapshot is the one kept by the restore, so it holds both mistakes, and
        // writing it back would change both.
        QTest::newRow("restore") << QStringList{u"restore"_s, u"NEWEST"_s} << QStringList{u"Volume"_s, u"light 3"_s};
        QTest::newRow("provision") << QStringList{u"provision"_s, u"--settings"_s, u"SETTINGS"_s, u"--light"_s,
                                                  u"3=LIGHT"_s,   u"--ports"_s,    u"PORT"_s}
                                   << QStringList{u"Volume"_s, u"light 3"_s};
    }
    void dryRunSendsNoWrite()
    {
        QFETCH(QStringList, args);
        QFETCH(QStringList, changes);
        // Here the reader holds what it held at the start; the newest snapshot, the mistake.
        const QJsonArray list = History();
        QVERIFY(!list.isEmpty());
        for (QString &a : args) {
            // The markers are replaced wherever they stand in an argument, so 3=LIGHT becomes 3=
            // and the file's path. The match is case-sensitive and leaves switches such as --light
            // and --ports alone.
            a.replace(u"SETTINGS"_s, Settings).replace(u"LIGHT"_s, Light).replace(u"PORT"_s, Emu.Port());
            a.replace(u"NEWEST"_s, list[0].toObject().value(u"path"_s).toString());
        }
        // All of command 05 is counted, not just memory writes, so a request to apply settings
        // would show too.
        const int requests = TracedRequests(Trace, 0x05);
        for (const bool json : {false, true}) {
            TRun r = Online(args + QStringList{u"--dry-run"_s} + (json ? QStringList{u"--json"_s} : QStringList{}));
            QVERIFY2(r.Code == 0, qPrintable(r.Err));
            QStringList named;
            if (json) {
                const QJsonDocument doc = QJsonDocument::fromJson(r.RawOut);
                // provision reports an array with an object per reader, the other commands one
                // object. Only one port is given, so element 0 is the whole report.
                const QJsonArray found = doc.isArray() ? doc.array()[0].toObject().value(u"changes"_s).toArray()
                                                       : doc.object().value(u"changes"_s).toArray();
                for (const QJsonValue &v : found) {
                    const QJsonObject c = v.toObject();
                    named << (c.contains(u"option"_s) ? c.value(u"option"_s).toString()
                                                      : u"light %1"_s.arg(c.value(u"light"_s).toInt()));
                }
                // Compared whole and in order, so a change the row does not list fails the JSON
                // pass; the text pass only looks for the names.
                QCOMPARE(named, changes);
            } else {
                for (const QString &c : changes)
                    QVERIFY2(r.Out.contains(c), qPrintable(r.Out));
            }
        }
        QCOMPARE(TracedRequests(Trace, 0x05), requests);
        QCOMPARE(History().size(), list.size());
    }

    // A snapshot of another reader, or a file that is no whole snapshot, is not written.
    void refusals_data()
    {
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::addColumn<bool>("force");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("says");
        QTest::newRow("other reader") << QByteArray("DeviceId=\"EMU0000000000042\"")
                                      << QByteArray("DeviceId=\"EMU0000000000043\"") << false << 1
                                      << u"EMU0000000000043"_s;
        QTest::newRow("other model") << QByteArray("Model=\"TL-5410\"") << QByteArray("Model=\"TL-5110\"") << false << 1
                                     << u"--force"_s;
        QTest::newRow("other reader, --force")
            << QByteArray("DeviceId=\"EMU0000000000042\"") << QByteArray("DeviceId=\"EMU0000000000043\"") << true << 0
            << u"restored"_s;
        // --force lifts the check of the reader but not the check of the contents: with light 7
        // renumbered to 77 the snapshot lacks a light, and it is refused even when forced.
        QTest::newRow("not whole") << QByteArray("<Light N=\"7\">") << QByteArray("<Light N=\"77\">") << true << 1
                                   << TextHead(tl::cli::Tr(u"not a whole snapshot: %1"_s));
    }
    void refusals()
    {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QFETCH(bool, force);
        QFETCH(int, code);
        QFETCH(QString, says);
        // Read anew for each row, because the forced restore succeeds and adds a snapshot.
        const QJsonArray list = History();
        QVERIFY(!list.isEmpty());
        QByteArray xml = FileBytes(list[0].toObject().value(u"path"_s).toString());
        QVERIFY(xml.contains(from));
        xml.replace(from, to);
        const QString file = Dir.filePath(u"edited.xml"_s);
        QVERIFY(WriteFileBytes(file, xml));
        const int writes = MemoryWrites();
        QStringList args{u"restore"_s, file};
        if (force)
            args << u"--force"_s;
        const TRun r = Online(args);
        QVERIFY2(r.Code == code, qPrintable(r.Err));
        QVERIFY2((r.Out + r.Err).contains(says), qPrintable(r.Out + r.Err));
        // Holds both ways: a restore that ends with 0 must have written memory, a refused one must
        // not. The counts are compared with those from before because the trace goes on growing
        // over the rows.
        QCOMPARE(MemoryWrites() > writes, code == 0);
    }

    // The firmware reset keeps a snapshot too.
    void firmwareResetKeepsOne()
    {
        const int before = History().size();
        const TRun r = Online({u"firmware-reset"_s, u"--yes"_s});
        QVERIFY2(r.Code == 0, qPrintable(r.Err));
        const QJsonArray list = History();
        QCOMPARE(list.size(), before + 1);
        QCOMPARE(list[0].toObject().value(u"planned"_s).toArray(), QJsonArray{u"firmware reset"_s});
    }
};

QTEST_GUILESS_MAIN(TestTlctlHistory)
#include "tst_tlctl_history.moc"
