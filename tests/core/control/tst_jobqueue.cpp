#include "control/jobqueue.h"
#include "fakejobhost.h"
#include "lang/strings.h"
#include "protocol/requestcontext.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace tl;
using namespace tl::test;
using A = TReaderStates::TAction;

namespace {

// How a test ends the job it started.
enum class TEnd {
    Answered,       // every frame answered
    ErrorAnswer,    // the reader refused the first request (code 83)
    BadAnswer,      // the link gave up on the first frame with an answer it could not use
    Dropped,        // the link gave up on the first frame: the queue went with it
    StaleAtOpen,    // the frames were still queued when a port opened: taken off unsent
    RefusedCompose, // a frame could not be composed: nothing is queued
    NotAdmitted,    // started while no reader was identified
    JournalRefused, // the journal could not know of the write
};

TAnswer MakeAnswer(TAnswerKind kind, quint8 code = 0)
{
    TAnswer answer;
    answer.Kind = kind;
    answer.Code = code;
    answer.Accepted = true;
    return answer;
}

// The queue with a fake host; every job's ends are counted as they come.
struct TFixture
{
    TFakeJobHost Host;
    TJobQueue Queue{Host};
    QList<QList<TCmdBuffer>> Sent;
    QMap<quint32, QList<TJobOutcome>> Ends;
    QList<bool> Idles;

    TFixture()
    {
        Queue.Send = [this](const QList<TCmdBuffer> &frames) { Sent << frames; };
        QObject::connect(&Queue, &TJobQueue::JobStarted, [this](quint32 id) {
            QObject::connect(Queue.Find(id).get(), &TReaderJob::finished,
                             [this, id](const TJobOutcome &outcome) { Ends[id] << outcome; });
        });
        QObject::connect(&Queue, &TJobQueue::Idled, [this](bool gaveUp) { Idles << gaveUp; });
    }

    // Queues a job of `action` with `count` frames; the last carries `notice`.
    quint32 Start(A action, int count, quint8 notice = FlowNone)
    {
        Queue.Begin(action);
        for (int i = 0; i < count; ++i) {
            TJobFrame item;
            SetFrameContext(item.Frame, KindNone, -1, i == count - 1 ? notice : quint8(FlowNone));
            item.Request = ReadRequest(0x10 * i, 4);
            Queue.Add(item);
        }
        Queue.Commit();
        return Queue.LastId();
    }

    // The link answered one of a job's frames: the job reacts, the queue counts it.
    void Answer(const TCmdBuffer &frame, const TAnswer &answer)
    {
        if (const std::shared_ptr<TReaderJob> job = Queue.Find(frame.Tag)) {
            job->Answered(answer, frame.Seq, u"answer %1"_s.arg(frame.Seq),
                          TRequestContext::FromFrame(frame).NoticeKind);
        }
        if (answer.Accepted)
            Queue.FrameAnswered(frame.Tag);
    }
};

} // namespace

Q_DECLARE_METATYPE(TEnd)

// The queue hands a job's frames to the link whole and ends the job once its last frame
// was answered or dropped: exactly once, whatever happens after.
class TstJobQueue : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void jobEndsExactlyOnce_data()
    {
        QTest::addColumn<A>("action");
        QTest::addColumn<TEnd>("end");
        QTest::addColumn<TOutcomeCode>("code");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<int>("boxes");

        using C = TOutcomeCode;
        QTest::newRow("raw answered") << A::Raw << TEnd::Answered << C::Ok << true << 0;
        QTest::newRow("read answered") << A::Read << TEnd::Answered << C::Ok << true << 0;
        // The raw panel shows the reader's answer itself; a read says it failed in a box.
        QTest::newRow("raw refused by reader") << A::Raw << TEnd::ErrorAnswer << C::Refused << true << 0;
        QTest::newRow("read refused by reader") << A::Read << TEnd::ErrorAnswer << C::Refused << true << 1;
        QTest::newRow("read bad answer") << A::Read << TEnd::BadAnswer << C::BadAnswer << true << 1;
        QTest::newRow("raw dropped") << A::Raw << TEnd::Dropped << C::NoAnswer << true << 1;
        QTest::newRow("read dropped") << A::Read << TEnd::Dropped << C::NoAnswer << true << 1;
        QTest::newRow("write dropped") << A::SettingsWrite << TEnd::Dropped << C::NoAnswer << true << 1;
        QTest::newRow("read stale at open") << A::Read << TEnd::StaleAtOpen << C::NoAnswer << true << 1;
        QTest::newRow("raw not composed") << A::Raw << TEnd::RefusedCompose << C::BadInput << false << 0;
        QTest::newRow("write not composed") << A::ScenWrite << TEnd::RefusedCompose << C::BadInput << false << 1;
        QTest::newRow("read not connected") << A::Read << TEnd::NotAdmitted << C::NotConnected << false << 1;
        QTest::newRow("write not connected") << A::WriteAll << TEnd::NotAdmitted << C::NotConnected << false << 1;
        QTest::newRow("firmware not connected") << A::Firmware << TEnd::NotAdmitted << C::NotConnected << false << 1;
        QTest::newRow("write journal refused")
            << A::SettingsWrite << TEnd::JournalRefused << C::JournalUnavailable << false << 1;
    }

    void jobEndsExactlyOnce()
    {
        QFETCH(A, action);
        QFETCH(TEnd, end);
        QFETCH(TOutcomeCode, code);
        QFETCH(bool, sent);
        QFETCH(int, boxes);

        TFixture f;
        f.Queue.Admit = [end](A) { return end != TEnd::NotAdmitted; };
        f.Queue.BeforeSend = [end](TReaderJob &job) {
            if (end != TEnd::JournalRefused)
                return true;
            job.Refuse(TOutcomeCode::JournalUnavailable, OutcomeText(TOutcomeCode::JournalUnavailable, u"full"_s),
                       true);
            return false;
        };
        const quint8 endNotice = action == A::Read                      ? quint8(FlowReadEnd)
                                 : TReaderStates::IsWriteAction(action) ? quint8(FlowWriteEnd)
                                                                        : quint8(FlowNone);
        QSignalSpy started(&f.Queue, &TJobQueue::JobStarted);
        f.Queue.Begin(action);
        for (int i = 0; i < 3; ++i) {
            TJobFrame item;
            SetFrameContext(item.Frame, KindNone, -1, i == 2 ? endNotice : quint8(FlowNone));
            item.Request = ReadRequest(0x10 * i, 4);
            f.Queue.Add(item);
        }
        if (end == TEnd::RefusedCompose)
            f.Queue.Composing()->Refuse(TOutcomeCode::BadInput, QString(), false);
        f.Queue.Commit();
        const quint32 id = f.Queue.LastId();
        QCOMPARE(started.count(), 1);
        QCOMPARE(started.at(0).at(0).value<quint32>(), id);
        QCOMPARE(started.at(0).at(1).value<A>(), action);

        QCOMPARE(f.Sent.size(), sent ? 1 : 0);
        if (sent) {
            const QList<TCmdBuffer> &frames = f.Sent.first();
            QCOMPARE(frames.size(), 3);
            for (int i = 0; i < frames.size(); ++i) {
                QCOMPARE(frames.at(i).Tag, id);
                QCOMPARE(frames.at(i).Seq, quint64(i + 1));
            }
            QCOMPARE(f.Queue.Outstanding(), 3);
            QVERIFY(f.Ends.value(id).isEmpty());
            switch (end) {
            case TEnd::Answered:
                for (const TCmdBuffer &frame : frames)
                    f.Answer(frame, MakeAnswer(TAnswerKind::DataRead));
                break;
            case TEnd::ErrorAnswer:
                f.Answer(frames.at(0), MakeAnswer(TAnswerKind::Error, 0x83));
                f.Answer(frames.at(1), MakeAnswer(TAnswerKind::DataRead));
                f.Answer(frames.at(2), MakeAnswer(TAnswerKind::DataRead));
                break;
            case TEnd::BadAnswer: {
                // Handed over once the link gave up on it: not accepted, the queue dropped.
                TAnswer bad = MakeAnswer(TAnswerKind::BadFrame);
                bad.Accepted = false;
                f.Answer(frames.at(0), bad);
                f.Queue.FramesDropped(frames, frames.at(0).Seq);
                break;
            }
            case TEnd::Dropped:
                f.Queue.FramesDropped(frames, frames.at(0).Seq);
                break;
            case TEnd::StaleAtOpen:
                f.Queue.FramesDropped(frames, 0);
                break;
            default:
                QFAIL("a job that went out ends by its answers");
            }
        }

        QCOMPARE(f.Ends.value(id).size(), 1);
        const TJobOutcome outcome = f.Ends.value(id).first();
        QCOMPARE(outcome.Code, code);
        QCOMPARE(outcome.AnswerCode, quint8(code == TOutcomeCode::Refused ? 0x83 : 0));
        QVERIFY(!outcome.Message.isEmpty());
        QCOMPARE(f.Host.Prompter.Errors.size(), boxes);
        if (end == TEnd::NotAdmitted)
            QCOMPARE(f.Host.Prompter.Errors, QStringList{OutcomeText(TOutcomeCode::NotConnected)});
        QCOMPARE(f.Queue.Outstanding(), 0);
        QVERIFY(!f.Queue.Find(id));
        QCOMPARE(f.Idles.size(), 1);
        QCOMPARE(f.Idles.first(), end == TEnd::Dropped || end == TEnd::BadAnswer || end == TEnd::StaleAtOpen);
        // A lost apply is for the reconnect to judge; frames that never went out are not one.
        QCOMPARE(f.Host.RestartsFollowed, 0);

        // Late reports about its frames reach no job: it does not end again.
        if (sent) {
            f.Queue.FramesDropped(f.Sent.first(), 0);
            f.Queue.FrameAnswered(id);
        }
        QCOMPARE(f.Ends.value(id).size(), 1);
    }

    // The procedures nest: an inner one joins the job being composed.
    void nestedProceduresMakeOneJob()
    {
        TFixture f;
        QSignalSpy started(&f.Queue, &TJobQueue::JobStarted);
        QVERIFY(f.Queue.Begin(A::WriteAll));
        f.Queue.Add({});
        QVERIFY(!f.Queue.Begin(A::SettingsWrite));
        f.Queue.Add({});
        f.Queue.Commit();
        QVERIFY(f.Queue.Composing());
        QCOMPARE(f.Sent.size(), 0);
        f.Queue.Commit();
        QVERIFY(!f.Queue.Composing());
        QCOMPARE(started.count(), 1);
        QCOMPARE(started.at(0).at(1).value<A>(), A::WriteAll);
        QCOMPARE(f.Sent.size(), 1);
        QCOMPARE(f.Sent.first().size(), 2);
        // A Commit without a Begin changes nothing.
        f.Queue.Commit();
        QCOMPARE(started.count(), 1);
    }

    // Jobs queued one after another keep their frames apart: each ends with its own
    // answers, and the queue idles once, when the last is done.
    void jobsEndByTheirOwnFrames()
    {
        TFixture f;
        const quint32 first = f.Start(A::Raw, 2);
        const quint32 second = f.Start(A::Raw, 1);
        QVERIFY(first != second);
        QCOMPARE(f.Sent.size(), 2);
        QCOMPARE(f.Sent.at(1).first().Seq, quint64(3));
        QCOMPARE(f.Queue.Outstanding(), 3);

        f.Answer(f.Sent.at(0).at(0), MakeAnswer(TAnswerKind::DataRead));
        f.Answer(f.Sent.at(0).at(1), MakeAnswer(TAnswerKind::Error, 0x85));
        QCOMPARE(f.Ends.value(first).size(), 1);
        QCOMPARE(f.Ends.value(first).first().Code, TOutcomeCode::Refused);
        QVERIFY(f.Ends.value(second).isEmpty());
        QVERIFY(f.Idles.isEmpty());

        f.Answer(f.Sent.at(1).at(0), MakeAnswer(TAnswerKind::DataRead));
        QCOMPARE(f.Ends.value(second).size(), 1);
        QCOMPARE(f.Ends.value(second).first().Code, TOutcomeCode::Ok);
        QCOMPARE(f.Idles, QList<bool>{false});
    }

    // A job with no frame at all ends as it is committed.
    void emptyJobEndsAtOnce()
    {
        TFixture f;
        const quint32 id = f.Start(A::Cleanup, 0);
        QCOMPARE(f.Sent.size(), 0);
        QCOMPARE(f.Ends.value(id).size(), 1);
        QCOMPARE(f.Ends.value(id).first().Code, TOutcomeCode::Ok);
    }

    // The reconnect waits for an identity request still unanswered.
    void identityPendingUntilAnswered()
    {
        TFixture f;
        QVERIFY(!f.Queue.IdentityPending());
        f.Start(A::Raw, 1);
        QVERIFY(!f.Queue.IdentityPending());
        const quint32 id = f.Start(A::Connect, 1);
        QVERIFY(f.Queue.IdentityPending());
        f.Answer(f.Sent.at(1).first(), MakeAnswer(TAnswerKind::Identity));
        QVERIFY(!f.Queue.IdentityPending());
        QCOMPARE(f.Ends.value(id).first().Code, TOutcomeCode::Ok);
        // An id taken for a block write is never one the queue gives a job.
        const quint32 taken = f.Queue.TakeId();
        QVERIFY(f.Start(A::Raw, 1) > taken);
    }

    // A write that fails with a memory area open closes it as a job of its own, started
    // while the write ends: the write ends once, the clean-up later by its own answer.
    void cleanupStartedWhileAJobEnds()
    {
        TFixture f;
        f.Host.OnCloseAreas = [&f](const QList<quint8> &areas) {
            TJobOrder order;
            order.Areas = areas;
            f.Queue.Start(A::Cleanup, order);
        };
        f.Queue.Begin(A::ScenWrite);
        for (const TRequest &request :
             {AreaRequest(SubOpen, AreaLight), WriteRequest(LightScenAddress(3), QByteArray("abc")),
              AreaRequest(SubClose, AreaLight), ApplyRequest()}) {
            TJobFrame item;
            item.Request = request;
            f.Queue.Add(item);
        }
        f.Queue.Commit();
        const quint32 write = f.Queue.LastId();
        const QList<TCmdBuffer> frames = f.Sent.first();
        f.Answer(frames.at(0), MakeAnswer(TAnswerKind::AreaOpened));
        f.Answer(frames.at(1), MakeAnswer(TAnswerKind::Error, 0x84));
        f.Queue.FramesDropped(frames.mid(2), frames.at(1).Seq);

        QCOMPARE(f.Ends.value(write).size(), 1);
        QCOMPARE(f.Ends.value(write).first().Code, TOutcomeCode::Refused);
        QCOMPARE(f.Host.AreasClosed, QList<QList<quint8>>{{quint8(AreaLight)}});
        QCOMPARE(f.Sent.size(), 2);
        const quint32 cleanup = f.Sent.at(1).first().Tag;
        QVERIFY(cleanup > write);
        QVERIFY(f.Ends.value(cleanup).isEmpty());
        QCOMPARE(f.Queue.Outstanding(), 1);
        f.Answer(f.Sent.at(1).first(), MakeAnswer(TAnswerKind::AreaClosed));
        QCOMPARE(f.Ends.value(cleanup).size(), 1);
        QCOMPARE(f.Ends.value(write).size(), 1);
        // The apply never went out: no restart to follow.
        QCOMPARE(f.Host.RestartsFollowed, 0);
    }
};

QTEST_GUILESS_MAIN(TstJobQueue)
#include "tst_jobqueue.moc"
