// tlctl provision and the commands for scripts, against four tlemu readers over
// pseudo-terminals; the fourth refuses memory writes.
#include "files.h"
#include "lang/strings.h"
#include "tlctlrun.h"
#include "tlemuprocess.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace tl::test;

// Runs tlctl as a script would, against four emulated readers that stay up for the whole class,
// and judges it by exit codes, reports and the readers' traces. The setup leaves the links in
// Ports, and an edited settings file and a scenario in Settings and Light8. The order of the slots
// matters: the first two tests demand traces without a single request, so they must run before
// provisionFour, which writes to the readers. textReportAndJsonReads in turn reads options that
// provisionFour wrote.
class TestTlctlProvision : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir Dir;
    std::vector<std::unique_ptr<TTlemu>> Emus;
    QStringList Ports; // links to the readers; the last one refuses writes
    QString Settings, Light8;

    QString TraceOf(int reader) const { return Dir.filePath(u"trace%1.txt"_s.arg(reader)); }
    TRun OnPort(const QString &port, const QStringList &args)
    {
        return Tlctl(QStringList{u"--port"_s, port, u"--timeout"_s, u"20"_s} + args, 60000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(Dir.isValid());
        for (int i = 0; i < 4; ++i) {
            const QString link = Dir.filePath(u"reader%1"_s.arg(i));
            QStringList args = FastTlemuSwitches() + QStringList{u"--link"_s,      link,
                                                                 u"--trace"_s,     TraceOf(i),
                                                                 u"--device-id"_s, u"EMU00000000000%1"_s.arg(i + 10)};
            // Sub-command 03 is the memory write; this reader answers it with error 83, so it can
            // be identified and read but keeps its old contents.
            if (i == 3)
                args << u"--error"_s << u"03:83"_s;
            auto emu = std::make_unique<TTlemu>();
            QVERIFY(emu->Start(args));
            Emus.push_back(std::move(emu));
            Ports << link;
        }
        // Volume 100 % -> 50 %, and a green light for scenario 8.
        Settings = Dir.filePath(u"in.xml"_s);
        QCOMPARE(Tlctl({u"settings"_s, u"defaults"_s, u"--model"_s, u"TL-5410"_s, u"-o"_s, Settings}).Code, 0);
        QByteArray xml = FileBytes(Settings);
        // Without this check a missing option would leave the file as it was, and the refusing
        // reader would show no difference from it later. Hex 64 is 100, hex 32 is 50.
        QVERIFY(xml.contains(R"(<Option ID="Volume">64</Option>)"));
        xml.replace(R"(<Option ID="Volume">64</Option>)", R"(<Option ID="Volume">32</Option>)");
        QVERIFY(WriteFileBytes(Settings, xml));
        Light8 = Dir.filePath(u"l8.scn"_s);
        QCOMPARE(Tlctl({u"scen"_s, u"make"_s, u"#00FF00:1000"_s, u"-o"_s, Light8}).Code, 0);
    }
    void cleanupTestCase() { Emus.clear(); }

    // Nothing is sent to any reader unless every input file reads whole.
    void badInputTouchesNoReader_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        // A file that cannot be read ends with 1, a command line that makes no sense with 2.
        QTest::newRow("missing scenario file") << QStringList{u"--light"_s, u"8=/nonexistent.scn"_s} << 1;
        QTest::newRow("missing settings file") << QStringList{u"--settings"_s, u"/nonexistent.xml"_s} << 1;
        QTest::newRow("scenario number out of range") << QStringList{u"--light"_s, u"21=L8"_s} << 2;
        QTest::newRow("scenario without number") << QStringList{u"--sound"_s, u"L8"_s} << 2;
    }
    void badInputTouchesNoReader()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        // L8 stands for the scenario file, so 21=L8 has a good file and only a bad number.
        args.replaceInStrings(u"L8"_s, Light8);
        QStringList command{u"provision"_s};
        // Fills in good settings where the row brings none, so that each row has just its one
        // mistake.
        if (!args.contains(u"--settings"_s))
            command << u"--settings"_s << Settings;
        const TRun r = Tlctl(command + args + QStringList{u"--ports"_s, Ports.join(u',')});
        QVERIFY2(r.Code == code, qPrintable(QString::number(r.Code) + u" "_s + r.Err));
        QVERIFY(!r.Err.isEmpty());
        // A request received is marked IN in the trace. The whole trace is searched, not just what
        // was added, so this holds only while no earlier test has spoken to the readers.
        for (int i = 0; i < 4; ++i)
            QVERIFY2(!FileBytes(TraceOf(i)).contains(" IN "), qPrintable(u"reader %1 was touched"_s.arg(i)));
    }

    void firmwareResetAsksFirst()
    {
        // Standard input is not a terminal here: refused without --yes, before the port opens.
        const TRun r = OnPort(Ports[0], {u"firmware-reset"_s});
        QCOMPARE(r.Code, 2);
        QVERIFY2(r.Err.contains(u"--yes"_s), qPrintable(r.Err));
        QVERIFY(!FileBytes(TraceOf(0)).contains(" IN "));
    }

    void provisionFour()
    {
        const TRun r = Tlctl({u"--timeout"_s, u"20"_s, u"provision"_s, u"--settings"_s, Settings, u"--light"_s,
                              u"8="_s + Light8, u"--ports"_s, Ports.join(u','), u"--json"_s},
                             90000);
        // One reader that fails makes the whole run end with 1, though the other three are
        // written; scripts find out which from the report.
        QVERIFY2(r.Code == 1, qPrintable(QString::number(r.Code) + r.Out + r.Err));
        QJsonParseError error;
        const QJsonArray report = QJsonDocument::fromJson(r.RawOut, &error).array();
        QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString() + r.Out));
        QCOMPARE(report.size(), 4);
        for (int i = 0; i < 4; ++i) {
            const QJsonObject one = report.at(i).toObject();
            QCOMPARE(one[u"port"_s].toString(), Ports[i]);
            // The type, id and firmware version are expected of the refusing reader too, as it
            // fails only once it is written to.
            QCOMPARE(one[u"type"_s].toString(), u"TL-5410"_s);
            QCOMPARE(one[u"deviceId"_s].toString(), u"EMU00000000000%1"_s.arg(i + 10));
            QVERIFY(!one[u"firmwareVersion"_s].toString().isEmpty());
            QVERIFY(one[u"seconds"_s].toDouble() > 0);
            QCOMPARE(one[u"notTaken"_s].toArray().size(), 0);
            QCOMPARE(one[u"ok"_s].toBool(), i != 3);
            if (i == 3)
                QVERIFY2(one[u"error"_s].toString().contains(tl::Str(tl::TStr::AnsWriteError).trimmed()),
                         qPrintable(one[u"error"_s].toString()));
            else
                QCOMPARE(one[u"error"_s].toString(), QString());
            // Scripts decide by the code: the reader refused the write with its own code.
            QCOMPARE(one[u"code"_s].toString(), i == 3 ? u"refused"_s : u"ok"_s);
        }
        // Each good reader holds the settings and the scenario; the refusing one what it had.
        const QByteArray light8 = FileBytes(Light8).left(248);
        for (int i = 0; i < 4; ++i) {
            const TRun diff = OnPort(Ports[i], {u"settings"_s, u"diff"_s, u"reader"_s, Settings});
            // 0 means that the reader and the file agree, 1 that they differ: the refusing reader
            // still has its old volume.
            QVERIFY2(diff.Code == (i == 3 ? 1 : 0), qPrintable(diff.Out + diff.Err));
            if (i == 3) {
                QVERIFY2(diff.Out.contains(u"Volume"_s), qPrintable(diff.Out));
                continue;
            }
            const TRun scen = OnPort(Ports[i], {u"scen"_s, u"read"_s, u"--light"_s, u"8"_s});
            QCOMPARE(scen.Code, 0);
            QCOMPARE(scen.Out.toLatin1(), light8 + "\n");
        }
    }

    void textReportAndJsonReads()
    {
        // One line per reader: port, type, device id, firmware, result, not taken, seconds,
        // what the reader took.
        TRun r = Tlctl({u"provision"_s, u"--settings"_s, Settings, u"--ports"_s, Ports[0] + u","_s + Ports[3]}, 90000);
        // The first reader succeeds and the last fails, so one run gives both kinds of line and
        // ends with 1.
        QCOMPARE(r.Code, 1);
        const QStringList lines = r.Out.split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        const QStringList good = lines[0].split(u'\t'), bad = lines[1].split(u'\t');
        QCOMPARE(good.size(), 8);
        QCOMPARE(good.mid(0, 3), QStringList({Ports[0], u"TL-5410"_s, u"EMU0000000000010"_s}));
        QCOMPARE(good[4], u"ok"_s);
        // A dash fills the column of what was not taken when there is nothing to list, so the
        // count of columns stays at 8.
        QCOMPARE(good[5], u"-"_s);
        QVERIFY(good[6].endsWith(u" s"_s));
        QVERIFY2(good[7].startsWith(u"wrote options, "_s), qPrintable(good[7]));
        QCOMPARE(bad[0], Ports[3]);
        QVERIFY2(bad[4].startsWith(u"failed: "_s), qPrintable(lines[1]));

        r = OnPort(Ports[1], {u"info"_s, u"--json"_s});
        QCOMPARE(r.Code, 0);
        const QJsonObject info = QJsonDocument::fromJson(r.RawOut).object();
        QCOMPARE(info[u"type"_s].toString(), u"TL-5410"_s);
        QCOMPARE(info[u"deviceId"_s].toString(), u"EMU0000000000011"_s);
        r = OnPort(Ports[1], {u"settings"_s, u"read"_s, u"--json"_s});
        QCOMPARE(r.Code, 0);
        const QJsonObject read = QJsonDocument::fromJson(r.RawOut).object();
        // Reader 1 was last written by provisionFour and not by the run above, which used only
        // readers 0 and 3. These are the options from Settings; another value in that file changes
        // this text.
        QCOMPARE(read[u"options"_s].toString(), u"0001180001000201013264000001B80B"_s);
        QCOMPARE(read[u"items"_s].toArray().size(), 15);
    }
};

// The moc file below is needed because the Q_OBJECT class is declared in a source file; the
// guiless form runs without a window system.
QTEST_GUILESS_MAIN(TestTlctlProvision)
#include "tst_tlctl_provision.moc"
