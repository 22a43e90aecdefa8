#include "sound/samples.h"
#include "sound/samplewave.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace tl;

namespace {

// "first-last:min..max" per column, with "!" after a column that does not fit.
QStringList Describe(const TSampleWave &wave)
{
    QStringList out;
    for (const TWaveColumn &c : wave.Columns())
        out << u"%1-%2:%3..%4%5"_s.arg(c.First).arg(c.Last).arg(c.Min).arg(c.Max).arg(c.Fits ? u""_s : u"!"_s);
    return out;
}

} // namespace

class TestSampleWave : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void Columns_data()
    {
        QTest::addColumn<QList<quint16>>("levels");
        QTest::addColumn<qint64>("address");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("fitting");
        QTest::addColumn<QStringList>("wave");

        QTest::newRow("a column per sample") << QList<quint16>{5, 1, 9} << qint64(4096) << 10 << 3
                                             << QStringList{u"0-1:5..5"_s, u"1-2:1..1"_s, u"2-3:9..9"_s};
        // Ten samples over four columns: 2, 3, 2 and 3 samples, each column its own extremes.
        QTest::newRow("samples shared out")
            << QList<quint16>{0, 10, 20, 3, 40, 50, 6, 70, 8, 90} << qint64(0) << 4 << 10
            << QStringList{u"0-2:0..10"_s, u"2-5:3..40"_s, u"5-7:6..50"_s, u"7-10:8..90"_s};
        // 0xFFF8: eight bytes are left below the top, four samples.
        QTest::newRow("part fits") << QList<quint16>{1, 2, 3, 4, 5, 6} << qint64(0xFFF8) << 3 << 4
                                   << QStringList{u"0-2:1..2"_s, u"2-4:3..4"_s, u"4-6:5..6!"_s};
        // A column that the end of memory cuts through does not fit as a whole.
        QTest::newRow("boundary inside a column") << QList<quint16>{1, 2, 3, 4, 5, 6} << qint64(0xFFFA) << 2 << 3
                                                  << QStringList{u"0-3:1..3"_s, u"3-6:4..6!"_s};
        QTest::newRow("odd address, last byte short")
            << QList<quint16>{7, 7} << qint64(0xFFFD) << 2 << 1 << QStringList{u"0-1:7..7"_s, u"1-2:7..7!"_s};
        QTest::newRow("address past the top")
            << QList<quint16>{7, 8} << qint64(0x10000) << 2 << 0 << QStringList{u"0-1:7..7!"_s, u"1-2:8..8!"_s};
        QTest::newRow("negative address") << QList<quint16>{7} << qint64(-2) << 2 << 0 << QStringList{u"0-1:7..7!"_s};
        QTest::newRow("no samples") << QList<quint16>{} << qint64(0) << 5 << 0 << QStringList{};
        QTest::newRow("no room to draw") << QList<quint16>{1, 2} << qint64(0) << 0 << 2 << QStringList{};
    }
    void Columns()
    {
        QFETCH(QList<quint16>, levels);
        QFETCH(qint64, address);
        QFETCH(int, columns);
        QFETCH(int, fitting);
        QFETCH(QStringList, wave);
        const TSampleWave w(levels, address, columns);
        QCOMPARE(w.SampleCount(), int(levels.size()));
        QCOMPARE(w.FittingCount(), fitting);
        QCOMPARE(Describe(w), wave);
    }

    // The sine the page uploads, drawn: one period of 9 samples per column at 9 samples a
    // column, every column from the lowest to the highest level of the sine.
    void SineEnvelope()
    {
        QList<quint16> levels;
        QString error;
        QVERIFY(MakeSinSamples(90, 647, 647, 9, levels, error));
        const TSampleWave wave(levels, 4096, 10);
        QCOMPARE(wave.Low(), 647 - 637); // nearest(647 sin(260°)) = -637
        QCOMPARE(wave.High(), 647 + 637);
        QCOMPARE(wave.Columns().size(), 10);
        for (const TWaveColumn &c : wave.Columns()) {
            QCOMPARE(c.Last - c.First, 9);
            QCOMPARE(c.Min, wave.Low());
            QCOMPARE(c.Max, wave.High());
            QVERIFY(c.Fits);
        }
    }
};

QTEST_GUILESS_MAIN(TestSampleWave)
#include "tst_samplewave.moc"
