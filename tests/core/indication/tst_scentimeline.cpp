/*
 * Checks which colour a light scenario shows at a given moment. Small helpers build scenarios and
 * turn a frame into a short text, so that a table row can list times next to the frames expected
 * for them. The rows cover the borders between steps, repeats, endless play, steps without
 * duration and a damaged count. The first colour shown before playing is checked separately.
 */
#include "indication/scentimeline.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace tl;

namespace {

// Red, green and blue steps; the colours as the reader gets them from the HSV words.
const TLightStep Red{0, 100, 100, 0};
const TLightStep Green{120, 100, 100, 0};
const TLightStep Blue{240, 100, 100, 0};

// Takes the step by value, so the shared colour constants keep their duration of 0.
TLightStep Lasting(TLightStep step, quint16 ms)
{
    step.Duration = ms;
    return step;
}

// Appends at the current count, starting from index 0, while the frames number steps from 1. There
// is no bounds check, so the list must not exceed the 15 steps of a scenario.
TLightScen Scen(std::initializer_list<TLightStep> steps, quint16 repeats)
{
    TLightScen scen;
    for (const TLightStep &step : steps)
        scen.Steps[scen.StepCount++] = step;
    scen.Repeats = repeats;
    return scen;
}

// "step/pass/#RRGGBB/until" or "end".
QString Describe(const TScenFrame &f)
{
    // An ended frame must also have its other fields reset, with Until at -1; a leftover value
    // gives "bad end" and fails the row.
    if (f.Ended)
        return f.Color == 0 && f.Step == 0 && f.Pass == 0 && f.Until == -1 ? u"end"_s : u"bad end"_s;
    return u"%1/%2/%3/%4"_s.arg(f.Step).arg(f.Pass).arg(ColorToRGBText(f.Color)).arg(f.Until);
}

} // namespace

// Lets a test column carry a TLightScen; the macro has to stand outside any namespace.
Q_DECLARE_METATYPE(TLightScen)

class TestScenTimeline : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void FramesOverTime_data()
    {
        // Times and frames belong together by position. The last part of a frame is the time,
        // counted from the start of play, at which it gives way to the next.
        QTest::addColumn<TLightScen>("scen");
        QTest::addColumn<qint64>("length");
        QTest::addColumn<QList<qint64>>("times");
        QTest::addColumn<QStringList>("frames");

        // A time before the start counts as the start. The end is exclusive: 499 still shows red,
        // 500 is over.
        QTest::newRow("one step, once") << Scen({Lasting(Red, 500)}, 0) << qint64(500)
                                        << QList<qint64>{-5, 0, 499, 500, 10'000}
                                        << QStringList{u"1/1/#FF0000/500"_s, u"1/1/#FF0000/500"_s, u"1/1/#FF0000/500"_s,
                                                       u"end"_s, u"end"_s};
        QTest::newRow("several steps") << Scen({Lasting(Red, 100), Lasting(Green, 50), Lasting(Blue, 250)}, 0)
                                       << qint64(400) << QList<qint64>{0, 99, 100, 149, 150, 399, 400}
                                       << QStringList{u"1/1/#FF0000/100"_s,
                                                      u"1/1/#FF0000/100"_s,
                                                      u"2/1/#00FF00/150"_s,
                                                      u"2/1/#00FF00/150"_s,
                                                      u"3/1/#0000FF/400"_s,
                                                      u"3/1/#0000FF/400"_s,
                                                      u"end"_s};
        // Repeats 2: the sequence three times over.
        QTest::newRow("repeats") << Scen({Lasting(Red, 100), Lasting(Green, 100)}, 2) << qint64(600)
                                 << QList<qint64>{150, 200, 399, 550, 599, 600}
                                 << QStringList{u"2/1/#00FF00/200"_s, u"1/2/#FF0000/300"_s, u"2/2/#00FF00/400"_s,
                                                u"2/3/#00FF00/600"_s, u"2/3/#00FF00/600"_s, u"end"_s};
        // One pass lasts 300 ms, so 3'000'000'269 is 10'000'000 full passes plus 269 ms: still
        // red, in pass 10000001. One millisecond later green begins. Times this large do not fit a
        // signed 32-bit number.
        QTest::newRow("endless") << Scen({Lasting(Red, 270), Lasting(Green, 30)}, EndlessRepeats) << qint64(-1)
                                 << QList<qint64>{0, 280, 300, 3'000'000'269, 3'000'000'270}
                                 << QStringList{u"1/1/#FF0000/270"_s, u"2/1/#00FF00/300"_s, u"1/2/#FF0000/570"_s,
                                                u"1/10000001/#FF0000/3000000270"_s, u"2/10000001/#00FF00/3000000300"_s};
        // A step of 0 ms is passed over: the colour goes straight from red to blue.
        QTest::newRow("zero-duration step")
            << Scen({Lasting(Red, 100), Lasting(Green, 0), Lasting(Blue, 100)}, 1) << qint64(400)
            << QList<qint64>{99, 100, 200, 300}
            << QStringList{u"1/1/#FF0000/100"_s, u"3/1/#0000FF/200"_s, u"1/2/#FF0000/300"_s, u"3/2/#0000FF/400"_s};
        // Nothing lasts: nothing to show, not a loop without end.
        QTest::newRow("only zero-duration steps, endless")
            << Scen({Lasting(Red, 0), Lasting(Green, 0)}, EndlessRepeats) << qint64(0) << QList<qint64>{0, 100}
            << QStringList{u"end"_s, u"end"_s};
        QTest::newRow("no steps") << Scen({}, 3) << qint64(0) << QList<qint64>{0} << QStringList{u"end"_s};
        // The count claims 16 steps where 15 are possible; the timeline treats such a scenario as
        // empty instead of reading past the steps.
        TLightScen damaged = Scen({Lasting(Red, 100)}, 0);
        damaged.StepCount = 16;
        QTest::newRow("damaged step count") << damaged << qint64(0) << QList<qint64>{0} << QStringList{u"end"_s};
        // The colour is the one the reader is sent: %5,100,75 is #BF1000.
        QTest::newRow("colour conversion") << Scen({Lasting(TLightStep{5, 100, 75, 0}, 65535)}, 0) << qint64(65535)
                                           << QList<qint64>{65534} << QStringList{u"1/1/#BF1000/65535"_s};
    }
    void FramesOverTime()
    {
        QFETCH(TLightScen, scen);
        QFETCH(qint64, length);
        QFETCH(QList<qint64>, times);
        QFETCH(QStringList, frames);
        const TScenTimeline timeline(scen);
        QCOMPARE(timeline.Length(), length);
        // A length of -1 stands for endless play, so the two answers must agree.
        QCOMPARE(timeline.Endless(), length < 0);
        QStringList got;
        for (qint64 t : times)
            got << Describe(timeline.At(t));
        // Comparing the lists as a whole also catches a missing or extra frame.
        QCOMPARE(got, frames);
    }

    // Before playing, the swatch shows the first colour the scenario shows.
    void Still()
    {
        // Red lasts 0 ms and is never shown, so the answer is blue. TColor keeps blue in its high
        // byte, which makes 0xFF0000 blue here, unlike the text #FF0000.
        QCOMPARE(TScenTimeline(Scen({Lasting(Red, 0), Lasting(Blue, 10)}, 0)).Still(), TColor(0xFF0000));
        // Without steps there is no colour to show, and the result is 0, black.
        QCOMPARE(TScenTimeline(Scen({}, 0)).Still(), TColor(0));
    }
};

QTEST_GUILESS_MAIN(TestScenTimeline)
#include "tst_scentimeline.moc"
