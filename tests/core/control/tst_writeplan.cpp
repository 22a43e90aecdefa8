/*
 * Checks how a write is planned and how its parts are named. Changed flags and marks on a
 * TReaderModel go through TWritePlan::FromModel, which turns them into ordered lists of scenario
 * numbers. WriteBlockName then maps a start address to the name of its block, and UploadBlockName
 * builds a name from an address range. Those names are plain text that has to stay stable, since
 * records are compared by it. The tests are table driven and share no state.
 */
#include "control/readermodel.h"
#include "control/writeplan.h"
#include "protocol/readermap.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace tl;

// What a write puts into the reader from the model's marks, and the names its blocks are
// journalled and reported under.
class TstWritePlan : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void blocksFromMarks_data()
    {
        QTest::addColumn<bool>("withOptions");
        QTest::addColumn<bool>("soundChanged");
        QTest::addColumn<bool>("lightChanged");
        QTest::addColumn<QList<int>>("soundMarked");
        QTest::addColumn<QList<int>>("lightMarked");
        QTest::addColumn<QList<int>>("sound");
        QTest::addColumn<QList<int>>("light");

        // Every scenario that holds a simple colour, once, in the order the colours go.
        const QList<int> simple{3, 7, 9, 11, 12, 13, 15, 16, 17, 4, 8, 10, 6, 5, 2, 14};
        using L = QList<int>;
        // The flags and the marks are separate inputs: a flag brings in a fixed set of scenarios,
        // a mark brings in just its own number.
        QTest::newRow("nothing marked") << false << false << false << L{} << L{} << L{} << L{};
        QTest::newRow("options only") << true << false << false << L{} << L{} << L{} << L{};
        QTest::newRow("standard sound") << false << true << false << L{} << L{} << L{1} << L{};
        // Sound 1 is asked for by the flag and by a mark, yet it is planned once.
        QTest::newRow("standard sound marked too") << false << true << false << L{1, 4} << L{} << L{1, 4} << L{};
        // Marked 20 first and 2 second, but planned in ascending order; the order of marking is
        // not kept.
        QTest::newRow("sounds marked") << false << false << false << L{20, 2} << L{} << L{2, 20} << L{};
        QTest::newRow("simple colours") << false << false << true << L{} << L{} << L{} << simple;
        // The colour scenarios come first in their own order, then the marked ones not already
        // among them. Light 3 is in the first group, so just 1 and 20 are appended.
        QTest::newRow("simple colours and marked")
            << true << false << true << L{} << L{1, 3, 20} << L{} << simple + L{1, 20};
        QTest::newRow("lights marked") << false << false << false << L{} << L{19, 1} << L{} << L{1, 19};
    }

    // The lists are compared with their order, because they give the sequence of blocks. The last
    // check looks up the first marked sound, or sound 1 when none was marked. In "standard sound"
    // it shows that the flag plans sound 1 without setting its mark.
    void blocksFromMarks()
    {
        QFETCH(bool, withOptions);
        QFETCH(bool, soundChanged);
        QFETCH(bool, lightChanged);
        QFETCH(QList<int>, soundMarked);
        QFETCH(QList<int>, lightMarked);
        QFETCH(QList<int>, sound);
        QFETCH(QList<int>, light);

        TReaderModel model;
        model.SoundScenChanged = soundChanged;
        model.LightScensChanged = lightChanged;
        for (const int n : soundMarked)
            model.MarkSound(n);
        for (const int n : lightMarked)
            model.MarkLight(n);
        const TWritePlan plan = TWritePlan::FromModel(model, withOptions);
        // The options flag is passed straight through and does not depend on the marks.
        QCOMPARE(plan.Options, withOptions);
        QCOMPARE(plan.Sound, sound);
        QCOMPARE(plan.Light, light);
        // The plan reads the marks; clearing them is the write's business.
        QCOMPARE(model.SoundMarked(soundMarked.value(0, 1)), !soundMarked.isEmpty());
    }

    void blockNames_data()
    {
        QTest::addColumn<int>("address");
        QTest::addColumn<QString>("name");

        // Names belong to exact start addresses. The first and last scenarios are both tried to
        // catch a range that is off by one at either end.
        QTest::newRow("options") << OptionBlockAddress << u"options"_s;
        QTest::newRow("sound 1") << SoundScenAddress(1) << u"sound 1"_s;
        QTest::newRow("sound 20") << SoundScenAddress(20) << u"sound 20"_s;
        QTest::newRow("light 1") << LightScenAddress(1) << u"light 1"_s;
        QTest::newRow("light 20") << LightScenAddress(20) << u"light 20"_s;
        // One past the start of sound 2 is no block's start, so the fallback name with the decimal
        // address is expected.
        QTest::newRow("inside a scenario") << SoundScenAddress(2) + 1 << u"memory %1"_s.arg(SoundScenAddress(2) + 1);
    }

    void blockNames()
    {
        QFETCH(int, address);
        QFETCH(QString, name);
        QCOMPARE(WriteBlockName(address), name);
    }

    void uploadNames_data()
    {
        QTest::addColumn<quint32>("address");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("name");

        // The last address is included: 0x1000 + 256 - 1 = 0x10FF.
        QTest::newRow("one page") << quint32(0x1000) << qint64(256) << u"samples 1000..10FF"_s;
        QTest::newRow("one byte") << quint32(0x1000) << qint64(1) << u"samples 1000..1000"_s;
        // An empty upload is named like a single byte; plain arithmetic would put the end before
        // the start, at 0FFF.
        QTest::newRow("nothing") << quint32(0x1000) << qint64(0) << u"samples 1000..1000"_s;
        // Addresses are padded to at least four hex digits.
        QTest::newRow("low address") << quint32(0x10) << qint64(16) << u"samples 0010..001F"_s;
        // 0xFFF0 + 0x20 - 1 = 0x1000F, so the end takes a fifth digit instead of wrapping round at
        // 16 bits.
        QTest::newRow("past 64 KiB") << quint32(0xFFF0) << qint64(0x20) << u"samples FFF0..1000F"_s;
    }

    void uploadNames()
    {
        QFETCH(quint32, address);
        QFETCH(qint64, count);
        QFETCH(QString, name);
        QCOMPARE(UploadBlockName(address, count), name);
    }
};

QTEST_GUILESS_MAIN(TstWritePlan)
#include "tst_writeplan.moc"
