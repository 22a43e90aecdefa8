/*
 * Checks the arithmetic that turns a sine or recorded samples into unsigned 16-bit levels, and the
 * steps that follow: writing levels as text, packing them into bytes and testing whether they fit
 * the upload range. Levels that leave the 16-bit range wrap round and are not clamped, while
 * sample counts are clamped to 0 to 32767. Where no levels can be made, the result is a failure
 * flag, an error text and an empty list.
 */
#include "lang/strings.h"
#include "sound/samples.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace tl;

class TestSamples : public QObject
{
    Q_OBJECT

    QTemporaryDir Dir;

private Q_SLOTS:
    void sine_data()
    {
        QTest::addColumn<qint64>("n");
        QTest::addColumn<int>("a");
        QTest::addColumn<int>("z");
        QTest::addColumn<int>("p");
        QTest::addColumn<QList<quint16>>("levels");
        // Level i is z + a * sin(2 * pi * i / p), rounded to the nearest whole number: for i = 1
        // the angle is 40 degrees, and 647 + 647 * 0.6428 is 1062.88, so 1063. After nine levels
        // the run starts again, which makes 20 samples two full periods and two levels more.
        const QList<quint16> period9 = {647, 1063, 1284, 1207, 868, 426, 87, 10, 231};
        QTest::newRow("initial settings") << qint64(9) << 647 << 647 << 9 << period9;
        QTest::newRow("over and over") << qint64(20) << 647 << 647 << 9 << period9 + period9 + period9.mid(0, 2);
        QTest::newRow("period 7") << qint64(8) << 647 << 647 << 7
                                  << QList<quint16>{647, 1153, 1278, 928, 366, 16, 141, 647};
        QTest::newRow("period 12") << qint64(12) << 1000 << 2000 << 12
                                   << QList<quint16>{2000, 2500, 2866, 3000, 2866, 2500,
                                                     2000, 1500, 1134, 1000, 1134, 1500};
        QTest::newRow("period 4 exact") << qint64(4) << 100 << 200 << 4 << QList<quint16>{200, 300, 200, 100};
        // With a period of 1 each step is a full turn and the sine is zero, so only z is left.
        QTest::newRow("period 1 is flat") << qint64(3) << 647 << 5 << 1 << QList<quint16>{5, 5, 5};
        // The lowest point is -10, which in sixteen bits becomes 65536 - 10 = 65526.
        QTest::newRow("negative wraps") << qint64(4) << 10 << 0 << 4 << QList<quint16>{0, 10, 0, 65526};
        QTest::newRow("none") << qint64(0) << 647 << 647 << 9 << QList<quint16>{};
        // A count below zero means no samples and is not an error.
        QTest::newRow("negative count") << qint64(-5) << 647 << 647 << 9 << QList<quint16>{};
    }
    void sine()
    {
        QFETCH(qint64, n);
        QFETCH(int, a);
        QFETCH(int, z);
        QFETCH(int, p);
        QFETCH(QList<quint16>, levels);
        QList<quint16> got;
        QString error;
        QVERIFY(MakeSinSamples(n, a, z, p, got, error));
        QCOMPARE(got, levels);
    }

    void sineLimits()
    {
        QList<quint16> got;
        QString error;
        QVERIFY(!MakeSinSamples(9, 647, 647, 0, got, error));
        QCOMPARE(error, Str(TStr::SoundZeroPeriod));
        QVERIFY(got.isEmpty());
        QVERIFY(MakeSinSamples(40000, 647, 647, 9, got, error));
        QCOMPARE(got.size(), 32767);
        // The highest level is 647 + 647 = 1294. A level below zero would have wrapped to nearly
        // 65535, so this one bound guards both ends.
        for (quint16 l : got)
            QVERIFY(l <= 1294);
        QCOMPARE(ClampSampleCount(32768), 32767);
        QCOMPARE(ClampSampleCount(-1), 0);
        QCOMPARE(ClampSampleCount(12), 12);
    }

    void scale_data()
    {
        QTest::addColumn<QList<qint16>>("values");
        QTest::addColumn<int>("a");
        QTest::addColumn<int>("z");
        QTest::addColumn<QList<quint16>>("levels");
        QTest::addColumn<int>("min");
        QTest::addColumn<int>("max");
        // A value is multiplied by a, divided by the largest magnitude, rounded with halves going
        // to even, and only then moved by z. The order shows here: -16384 gives -323.5, which
        // rounds to -324 and ends at 323, whereas adding 647 first would give 323.5 and end at
        // 324. The peak of 32768 does not fit a qint16, so magnitudes need a wider type.
        QTest::newRow("peak 32768, -323.5 to even") << QList<qint16>{-32768, -16384, 0, 16384} << 647 << 647
                                                    << QList<quint16>{0, 323, 647, 971} << -32768 << 16384;
        QTest::newRow("2.5 goes to 2") << QList<qint16>{1294, 5} << 647 << 647 << QList<quint16>{1294, 649} << 0
                                       << 1294;
        // The minimum starts from 0 and not from the first value, so 50 is not reported as the
        // smallest.
        QTest::newRow("all positive keeps min 0")
            << QList<qint16>{100, 50} << 10 << 0 << QList<quint16>{10, 5} << 0 << 100;
        QTest::newRow("negative level wraps")
            << QList<qint16>{-100, 100} << 647 << 646 << QList<quint16>{65535, 1293} << -100 << 100;
        // An empty list is a good result with no levels, unlike a list of zeros, whose peak of 0
        // cannot be divided by.
        QTest::newRow("nothing") << QList<qint16>{} << 647 << 647 << QList<quint16>{} << 0 << 0;
    }
    void scale()
    {
        QFETCH(QList<qint16>, values);
        QFETCH(int, a);
        QFETCH(int, z);
        QFETCH(QList<quint16>, levels);
        QFETCH(int, min);
        QFETCH(int, max);
        const TScaledLevels r = ScaleWavSamples(values, a, z);
        QVERIFY(r.Ok);
        QCOMPARE(r.Levels, levels);
        QCOMPARE(r.Min, min);
        QCOMPARE(r.Max, max);
    }

    void silenceHasNoScale()
    {
        const TScaledLevels r = ScaleWavSamples({0, 0, 0}, 647, 647);
        QVERIFY(!r.Ok);
        QCOMPARE(r.Error, Str(TStr::SoundZeroPeak));
        QVERIFY(r.Levels.isEmpty());
        QCOMPARE(r.Min, 0);
        QCOMPARE(r.Max, 0);
    }

    void textFile()
    {
        const QString path = Dir.filePath(u"levels.txt"_s);
        QVERIFY(WriteSamplesToText(path, {647, 1063, 65535}, 3));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("647\r\n1063\r\n65535\r\n"));
        f.close();
        // The count decides how many lines are written, not the length of the list. Writing over
        // the longer file also shows that none of its old lines remain.
        QVERIFY(WriteSamplesToText(path, {647, 1063}, 1));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("647\r\n"));
        f.close();
        QVERIFY(WriteSamplesToText(path, {647}, 0));
        QCOMPARE(QFileInfo(path).size(), 0);
        QString error;
        QVERIFY(!WriteSamplesToText(Dir.filePath(u"no/dir/x.txt"_s), {1}, 1, &error));
        QVERIFY(!error.isEmpty());
    }

    // The low byte goes first, so 0x1234 becomes 34 12. The length of 6 is spelled out because the
    // expected bytes end in a zero, at which a plain C string would stop after five.
    void bytes() { QCOMPARE(LevelsToBytes({0x1234, 0xFFFF, 7}), QByteArray("\x34\x12\xFF\xFF\x07\x00", 6)); }

    void uploadRange_data()
    {
        QTest::addColumn<qint64>("address");
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<bool>("fits");
        // A sample takes two bytes, and address plus bytes may reach 65536 but not pass it: 4096 +
        // 61440 is exactly 65536, and one more sample makes 65538.
        QTest::newRow("30720 samples at 4096") << qint64(4096) << qint64(61440) << true;
        QTest::newRow("30721 samples at 4096") << qint64(4096) << qint64(61442) << false;
        QTest::newRow("32767 samples at 1000") << qint64(1000) << qint64(65534) << false;
        QTest::newRow("last byte") << qint64(0xFFFF) << qint64(1) << true;
        QTest::newRow("one past") << qint64(0xFFFF) << qint64(2) << false;
        QTest::newRow("nothing at 4096") << qint64(4096) << qint64(0) << true;
        // The address is tested on its own as well: 65536 + 0 stays within the sum, and so does -2
        // + 2 in the next row, yet both must be refused.
        QTest::newRow("address above") << qint64(0x10000) << qint64(0) << false;
        QTest::newRow("negative address") << qint64(-2) << qint64(2) << false;
    }
    void uploadRange()
    {
        QFETCH(qint64, address);
        QFETCH(qint64, bytes);
        QFETCH(bool, fits);
        QString error;
        QCOMPARE(CheckUploadRange(address, bytes, error), fits);
        QCOMPARE(error.isEmpty(), fits);
    }
};

QTEST_GUILESS_MAIN(TestSamples)
#include "tst_samples.moc"
