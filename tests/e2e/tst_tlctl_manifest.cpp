// A profile per device id: provision with a manifest gives each reader its own row, and
// a bad row is refused before any reader is touched.
#include "files.h"
#include "tlctlrun.h"
#include "tlemuprocess.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;
using namespace tl::test;

// Provisions three emulated readers from one manifest and checks which profile each received. The
// setup starts the readers and makes a base settings file, a quieter copy and a scenario. The
// tests write manifests beside these files, run tlctl and judge it by its report, by the volume
// read back and by the command 05 requests in the readers' traces. The bad rows run first and must
// add no such request; eachReaderItsOwn then does the real writing.
class TestTlctlManifest : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir Dir;
    std::vector<std::unique_ptr<TTlemu>> Emus;
    QStringList Ports; // readers 51, 52 are listed, 53 is not
    QString Base, Light8;

    // The argument is the index 0 to 2 used for Ports and Emus too, not the device id: index 0 is
    // the reader ending in 51.
    QString TraceOf(int reader) const { return Dir.filePath(u"trace%1.txt"_s.arg(reader)); }
    TRun Run(const QStringList &args) { return Tlctl(args, 90000, {u"XDG_DATA_HOME="_s + Dir.filePath(u"data"_s)}); }
    int Writes() const
    {
        int n = 0;
        for (int i = 0; i < 3; ++i)
            n += TracedRequests(TraceOf(i), 0x05);
        return n;
    }
    QString Manifest(const QString &name, const QByteArray &text)
    {
        // The manifest lies in Dir beside quiet.xml and l8.scn, which its rows name without a
        // folder. A failed write gives an empty path.
        const QString path = Dir.filePath(name);
        return WriteFileBytes(path, text) ? path : QString();
    }
    qint32 Volume(int reader)
    {
        const TRun r = Run({u"--port"_s, Ports[reader], u"settings"_s, u"read"_s, u"--json"_s});
        for (const QJsonValue &v : QJsonDocument::fromJson(r.RawOut).object().value(u"items"_s).toArray())
            if (v.toObject().value(u"key"_s) == u"Volume"_s)
                return v.toObject().value(u"decimal"_s).toInt();
        // Outside the range 0 to 100, so a failed read or a missing Volume cannot pass for a real
        // volume.
        return -1;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(Dir.isValid());
        for (int i = 0; i < 3; ++i) {
            const QString link = Dir.filePath(u"reader%1"_s.arg(i));
            auto emu = std::make_unique<TTlemu>();
            QVERIFY(emu->Start(FastTlemuSwitches() + QStringList{u"--link"_s, link, u"--trace"_s, TraceOf(i),
                                                                 u"--device-id"_s, u"EMU00000000000%1"_s.arg(51 + i)}));
            Emus.push_back(std::move(emu));
            Ports << link;
        }
        Base = Dir.filePath(u"base.xml"_s);
        QCOMPARE(Run({u"settings"_s, u"defaults"_s, u"--model"_s, u"TL-5410"_s, u"-o"_s, Base}).Code, 0);
        QByteArray xml = FileBytes(Base);
        xml.replace(R"(<Option ID="Volume">64</Option>)", R"(<Option ID="Volume">32</Option>)"); // 50 %
        QVERIFY(WriteFileBytes(Base, xml));
        // Made from Base after its change, so the text to replace is 32 and not 64; 0A is 10 %.
        QVERIFY(
            WriteFileBytes(Dir.filePath(u"quiet.xml"_s), FileBytes(Base).replace("\"Volume\">32", "\"Volume\">0A")));
        Light8 = Dir.filePath(u"l8.scn"_s);
        QCOMPARE(Run({u"scen"_s, u"make"_s, u"#00FF00:1000"_s, u"-o"_s, Light8}).Code, 0);
    }
    // The emulators go while Dir still exists, as their links and traces are in it.
    void cleanupTestCase() { Emus.clear(); }

    // Each bad row is named with its column, and no reader is touched.
    void badRowTouchesNoReader_data()
    {
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<QString>("says");
        // The header counts as row 1, so the first reader is in row 2. An unknown column is
        // pointed to by number, a known one by name.
        QTest::newRow("unknown column") << QByteArray("deviceId,Loudness\nEMU0000000000051,5\n")
                                        << u"row 1, column 2: unknown column \"Loudness\""_s;
        // Row 2 is valid and row 3 is not: the whole manifest has to be checked before the first
        // reader is written, or reader 51 would already have volume 5.
        QTest::newRow("out of range") << QByteArray("deviceId,Volume\nEMU0000000000051,5\nEMU0000000000052,500\n")
                                      << u"row 3, column Volume: \"500\" is not a number from 0 to 100"_s;
        QTest::newRow("missing file") << QByteArray("deviceId,light8\nEMU0000000000051,nothing-here.scn\n")
                                      << u"row 2, column light8:"_s;
        QTest::newRow("listed twice") << QByteArray("deviceId,Volume\nEMU0000000000051,5\nEMU0000000000051,6\n")
                                      << u"row 3, column deviceId: EMU0000000000051 is listed already"_s;
        QTest::newRow("no device id") << QByteArray("deviceId,Volume\n,5\n") << u"row 2, column deviceId: empty"_s;
        QTest::newRow("no deviceId column") << QByteArray("id,Volume\nA,5\n") << u"row 1"_s;
    }
    void badRowTouchesNoReader()
    {
        QFETCH(QByteArray, csv);
        QFETCH(QString, says);
        const int before = Writes();
        const TRun r = Run({u"provision"_s, u"--settings"_s, Base, u"--manifest"_s, Manifest(u"bad.csv"_s, csv),
                            u"--ports"_s, Ports.join(u','), u"--json"_s});
        QVERIFY2(r.Code == 1, qPrintable(r.Err));
        QVERIFY2(r.Err.contains(u"bad.csv "_s + says), qPrintable(r.Err));
        QCOMPARE(Writes(), before);
    }

    // A listed reader gets its row over the command line's files; an unlisted one the
    // command line's, or nothing with --only-listed.
    void eachReaderItsOwn()
    {
        // An empty cell leaves the command line's value in place. Row 2 takes quiet.xml, so volume
        // 0A, or 10; row 3 keeps Base with 50, but its own Volume cell makes it 20, given in
        // percent and not in hex.
        const QString csv = Manifest(u"readers.csv"_s, "deviceId,settings,light8,Volume\n"
                                                       "EMU0000000000051,quiet.xml,,\n"
                                                       "EMU0000000000052,,l8.scn,20\n");
        TRun r = Run(
            {u"provision"_s, u"--settings"_s, Base, u"--manifest"_s, csv, u"--ports"_s, Ports.join(u','), u"--json"_s});
        QVERIFY2(r.Code == 0, qPrintable(r.Err));
        const QJsonArray report = QJsonDocument::fromJson(r.RawOut).array();
        QCOMPARE(report.size(), 3);
        // The report is in the order of --ports, so its indexes match the readers.
        QCOMPARE(report[0].toObject().value(u"profile"_s).toString(), u"readers.csv row 2"_s);
        QCOMPARE(report[1].toObject().value(u"profile"_s).toString(), u"readers.csv row 3"_s);
        QCOMPARE(report[2].toObject().value(u"profile"_s).toString(), u"command line"_s);
        QCOMPARE(Volume(0), 10);
        QCOMPARE(Volume(1), 20);
        QCOMPARE(Volume(2), 50);
        // Row 3 took the command line's settings file and its own scenario file.
        const TRun scen = Run({u"--port"_s, Ports[1], u"scen"_s, u"read"_s, u"--light"_s, u"8"_s});
        // The file's 248 hex characters are compared without its line end; tlctl prints its own
        // newline.
        QCOMPARE(scen.Out.toLatin1(), FileBytes(Light8).left(248) + "\n");

        // Only the third reader is watched, since the two listed ones are written again by this
        // run.
        const int before = TracedRequests(TraceOf(2), 0x05);
        r = Run({u"provision"_s, u"--manifest"_s, csv, u"--only-listed"_s, u"--ports"_s, Ports.join(u',')});
        QVERIFY2(r.Code == 0, qPrintable(r.Err));
        QVERIFY2(r.Out.contains(u"not listed, left alone"_s) && r.Out.contains(u"profile: readers.csv row 2"_s),
                 qPrintable(r.Out));
        QCOMPARE(TracedRequests(TraceOf(2), 0x05), before);
    }
};

QTEST_GUILESS_MAIN(TestTlctlManifest)
#include "tst_tlctl_manifest.moc"
