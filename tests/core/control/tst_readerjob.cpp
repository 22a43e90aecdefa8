#include "control/jobqueue.h"
#include "control/writeplan.h"
#include "fakejobhost.h"
#include "lang/strings.h"
#include "protocol/requestcontext.h"
#include "settings/settingsdefaults.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace tl;
using namespace tl::test;
using A = TReaderStates::TAction;

namespace {

TAnswer MakeAnswer(TAnswerKind kind, quint8 code = 0, quint8 errorOf = 0)
{
    TAnswer answer;
    answer.Kind = kind;
    answer.Code = code;
    answer.ErrorOf = errorOf;
    answer.Accepted = true;
    return answer;
}

TJobFrame Frame(const TRequest &request, quint8 notice = FlowNone, const QString &block = QString())
{
    TJobFrame item;
    item.Request = request;
    SetFrameContext(item.Frame, KindNone, -1, notice);
    item.Block = block;
    return item;
}

// One job of the queue against a fake host, with the outcomes it ends with.
struct TFixture
{
    TFakeJobHost Host;
    TJobQueue Queue{Host};
    QList<TCmdBuffer> Sent;
    std::shared_ptr<TReaderJob> Job;
    QList<TJobOutcome> Ends;
    QStringList BlocksTaken;
    QString JournalId; // the write is journalled under it when set

    TFixture()
    {
        Queue.Send = [this](const QList<TCmdBuffer> &frames) {
            Sent << frames;
            Host.LinkQueue << frames;
        };
        Queue.BeforeSend = [this](TReaderJob &job) {
            if (!JournalId.isEmpty() && Host.Journal.Begin(JournalId, u"test"_s, job.PlannedBlocks()))
                job.JournalId = JournalId;
            return true;
        };
        QObject::connect(&Queue, &TJobQueue::JobStarted, [this](quint32 id) {
            Job = Queue.Find(id);
            QObject::connect(Job.get(), &TReaderJob::finished, [this](const TJobOutcome &o) { Ends << o; });
            QObject::connect(Job.get(), &TReaderJob::blockTaken, [this](const QString &b) { BlocksTaken << b; });
        });
    }

    void Start(A action, const QList<TJobFrame> &frames)
    {
        Queue.Begin(action);
        for (const TJobFrame &frame : frames)
            Queue.Add(frame);
        Queue.Commit();
    }

    // The link answered frame `i`: the job reacts, the link takes the frame off its queue
    // and the queue counts it.
    void Answer(int i, const TAnswer &answer)
    {
        const TCmdBuffer &frame = Sent.at(i);
        Job->Answered(answer, frame.Seq, u"answer"_s, TRequestContext::FromFrame(frame).NoticeKind);
        if (answer.Accepted) {
            Host.LinkQueue.removeIf([&frame](const TCmdBuffer &queued) { return queued.Seq == frame.Seq; });
            Queue.FrameAnswered(frame.Tag);
        }
    }

    // The link gave up while frame `i` was on the wire (-1: none was).
    void DropFrom(int from, int exchanged)
    {
        Queue.FramesDropped(Sent.mid(from), exchanged < 0 ? 0 : Sent.at(exchanged).Seq);
    }
};

// The options in two pieces and light scenario 3 in two, each in its area, then the apply.
QList<TJobFrame> WriteOfTwoBlocks()
{
    const QString light = WriteBlockName(LightScenAddress(3));
    return {
        Frame(AreaRequest(SubOpen, AreaOptions)),
        Frame(WriteRequest(OptionBlockAddress, QByteArray(8, 'o')), FlowNone, WriteBlockName(OptionBlockAddress)),
        Frame(WriteRequest(OptionBlockAddress + 8, QByteArray(8, 'o')), FlowNone, WriteBlockName(OptionBlockAddress)),
        Frame(AreaRequest(SubClose, AreaOptions)),
        Frame(AreaRequest(SubOpen, AreaLight)),
        Frame(WriteRequest(LightScenAddress(3), QByteArray(62, 'l')), FlowNone, light),
        Frame(WriteRequest(LightScenAddress(3) + 62, QByteArray(62, 'l')), FlowNone, light),
        Frame(AreaRequest(SubClose, AreaLight), FlowWriteEnd),
        Frame(ApplyRequest())};
}

TAnswer AnswerTo(const TJobFrame &frame)
{
    switch (frame.Request->Sub) {
    case SubOpen:
        return MakeAnswer(TAnswerKind::AreaOpened);
    case SubClose:
        return MakeAnswer(TAnswerKind::AreaClosed);
    case SubApply:
        return MakeAnswer(TAnswerKind::Applied);
    default:
        return MakeAnswer(TAnswerKind::WriteTaken);
    }
}

// How the composition table spells a frame: what its request asks for, and its end mark.
QString Spelt(const std::optional<TRequest> &request, const TCmdBuffer &frame)
{
    const auto area = [](quint8 a) {
        return a == AreaOptions ? u"options"_s : a == AreaSound ? u"sound"_s : u"light"_s;
    };
    QString what = u"panel"_s;
    if (request) {
        switch (request->Sub) {
        case SubIdentity:
            what = u"identity"_s;
            break;
        case SubReset:
            what = u"reset"_s;
            break;
        case SubApply:
            what = u"apply"_s;
            break;
        case SubOpen:
            what = u"open "_s + area(request->Area);
            break;
        case SubClose:
            what = u"close "_s + area(request->Area);
            break;
        case SubRead:
            what = u"read "_s + WriteBlockName(request->Address);
            break;
        default:
            what = u"write "_s + WriteBlockName(request->Address);
            break;
        }
    }
    static const char *const marks[] = {"none", "plain", "read end", "write end"};
    return u"%1 (%2)"_s.arg(what, QLatin1StringView(marks[TRequestContext::FromFrame(frame).NoticeKind & 3]));
}

// The frames of a read of every scenario, after the options' read when `options`.
QStringList ReadFrames(bool options)
{
    QStringList frames;
    if (options)
        frames << u"read options (none)"_s;
    for (int n = 1; n <= ScenCount; ++n)
        frames << u"read sound %1 (%2)"_s.arg(n).arg(n == 1 ? u"none"_s : u"plain"_s);
    for (int n = 1; n <= ScenCount; ++n)
        frames << u"read light %1 (%2)"_s.arg(n).arg(n == ScenCount ? u"read end"_s : u"plain"_s);
    return frames;
}

TAnswer AnswerToRequest(const std::optional<TRequest> &request)
{
    if (!request || request->Sub == SubIdentity)
        return MakeAnswer(TAnswerKind::Identity);
    if (request->Sub == SubRead)
        return MakeAnswer(TAnswerKind::DataRead);
    if (request->Sub == SubReset)
        return MakeAnswer(TAnswerKind::FirmwareReset);
    TJobFrame frame;
    frame.Request = request;
    return AnswerTo(frame);
}

} // namespace

// Each kind of job decides its own outcome from its answers: what a write's reader took,
// a lost apply, an identity that never came, a firmware reset, a read-back, an upload.
class TstReaderJob : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void writeTakesEachBlockWhole_data()
    {
        QTest::addColumn<int>("stopAt"); // the frame the write stops at; -1: it does not
        QTest::addColumn<bool>("refused");
        QTest::addColumn<TOutcomeCode>("code");
        QTest::addColumn<QStringList>("taken");
        QTest::addColumn<QList<quint8>>("leftOpen");

        const QString options = u"options"_s, light = u"light 3"_s;
        QTest::newRow("whole") << -1 << false << TOutcomeCode::Ok << QStringList{options, light} << QList<quint8>{};
        QTest::newRow("first piece unanswered")
            << 1 << false << TOutcomeCode::NoAnswer << QStringList{} << QList<quint8>{AreaOptions};
        QTest::newRow("second options piece refused")
            << 2 << true << TOutcomeCode::Refused << QStringList{} << QList<quint8>{AreaOptions};
        QTest::newRow("light refused half way")
            << 6 << true << TOutcomeCode::Refused << QStringList{options} << QList<quint8>{AreaLight};
        QTest::newRow("light area not opened")
            << 4 << false << TOutcomeCode::NoAnswer << QStringList{options} << QList<quint8>{};
    }

    void writeTakesEachBlockWhole()
    {
        QFETCH(int, stopAt);
        QFETCH(bool, refused);
        QFETCH(TOutcomeCode, code);
        QFETCH(QStringList, taken);
        QFETCH(QList<quint8>, leftOpen);

        TFixture f;
        f.JournalId = u"UID-1"_s;
        const QList<TJobFrame> frames = WriteOfTwoBlocks();
        f.Start(A::WriteAll, frames);
        QCOMPARE(f.Job->PlannedBlocks(), (QStringList{u"options"_s, u"light 3"_s}));
        QCOMPARE(f.Host.Journal.Last(f.JournalId)->Planned, f.Job->PlannedBlocks());
        QCOMPARE(f.Sent.size(), frames.size());

        const int last = stopAt < 0 ? int(frames.size()) : stopAt;
        for (int i = 0; i < last; ++i)
            f.Answer(i, AnswerTo(frames.at(i)));
        if (stopAt >= 0) {
            if (refused) {
                f.Answer(stopAt, MakeAnswer(TAnswerKind::Error, 0x84, SubWrite));
                f.DropFrom(stopAt + 1, stopAt);
            } else {
                f.DropFrom(stopAt, stopAt);
            }
        }

        QCOMPARE(f.Ends.size(), 1);
        const TJobOutcome &outcome = f.Ends.first();
        QCOMPARE(outcome.Code, code);
        QCOMPARE(outcome.Taken, taken);
        QCOMPARE(f.BlocksTaken, taken);
        const std::optional<TWriteRecord> record = f.Host.Journal.Last(f.JournalId);
        QVERIFY(record);
        QCOMPARE(record->Taken, taken);
        QCOMPARE(record->Finished, outcome.Ok());
        // A failed write closes what it left open; one box says it failed.
        QCOMPARE(f.Host.AreasClosed, leftOpen.isEmpty() ? QList<QList<quint8>>{} : QList<QList<quint8>>{leftOpen});
        QCOMPARE(f.Host.Prompter.Errors.size(), outcome.Ok() ? 0 : 1);
        QCOMPARE(f.Host.FlowEnds.size(), 1);
        QCOMPARE(f.Host.FlowEnds.first().Notice, int(FlowWriteEnd));
        QCOMPARE(f.Host.FlowEnds.first().Ok, outcome.Ok());
    }

    // Each kind of job composes its own requests, in the order they go out, each with its
    // end-of-flow mark; answered, it ends once, and a confirmed restart is followed.
    void jobComposesItsRequests_data()
    {
        QTest::addColumn<A>("action");
        QTest::addColumn<QString>("order"); // "", "scenarios only", "areas", "request", "panel"
        QTest::addColumn<QList<int>>("soundMarked");
        QTest::addColumn<QList<int>>("lightMarked");
        QTest::addColumn<QStringList>("frames");
        QTest::addColumn<QList<bool>>("restarts"); // FollowRestart's calls, firmware or not

        using L = QList<int>;
        using R = QList<bool>;
        const QStringList options{u"open options (none)"_s, u"write options (plain)"_s, u"close options (plain)"_s};
        const QStringList emptyScens{u"open sound (none)"_s, u"close sound (plain)"_s, u"open light (plain)"_s,
                                     u"close light (write end)"_s, u"apply (plain)"_s};
        const QStringList markedScens{
            u"open sound (none)"_s,  u"write sound 2 (plain)"_s, u"write sound 20 (plain)"_s,  u"close sound (plain)"_s,
            u"open light (plain)"_s, u"write light 3 (plain)"_s, u"close light (write end)"_s, u"apply (plain)"_s};

        QTest::newRow("settings write") << A::SettingsWrite << QString() << L{2} << L{3}
                                        << options + QStringList{u"apply (plain)"_s} << R{false};
        QTest::newRow("scenario write, nothing marked")
            << A::ScenWrite << QString() << L{} << L{} << emptyScens << R{false};
        QTest::newRow("scenario write") << A::ScenWrite << QString() << L{20, 2} << L{3} << markedScens << R{false};
        QTest::newRow("write of both") << A::WriteAll << QString() << L{20, 2} << L{3} << options + markedScens
                                       << R{false};
        QTest::newRow("read") << A::Read << QString() << L{2} << L{} << ReadFrames(true) << R{};
        QTest::newRow("scenario read") << A::Read << u"scenarios only"_s << L{} << L{} << ReadFrames(false) << R{};
        // Sent twice, one confirmation is enough; each is followed as a firmware restart.
        QTest::newRow("firmware reset") << A::Firmware << QString() << L{} << L{}
                                        << QStringList{u"reset (plain)"_s, u"reset (plain)"_s} << R{true, true};
        QTest::newRow("identity") << A::Connect << QString() << L{} << L{} << QStringList{u"identity (plain)"_s} << R{};
        QTest::newRow("clean-up") << A::Cleanup << u"areas"_s << L{} << L{}
                                  << QStringList{u"close light (none)"_s, u"close sound (none)"_s} << R{};
        QTest::newRow("raw request") << A::Raw << u"request"_s << L{} << L{} << QStringList{u"apply (write end)"_s}
                                     << R{false};
        QTest::newRow("raw panel") << A::Raw << u"panel"_s << L{} << L{} << QStringList{u"panel (plain)"_s} << R{};
    }

    void jobComposesItsRequests()
    {
        QFETCH(A, action);
        QFETCH(QString, order);
        QFETCH(QList<int>, soundMarked);
        QFETCH(QList<int>, lightMarked);
        QFETCH(QStringList, frames);
        QFETCH(QList<bool>, restarts);

        TFixture f;
        TReaderModel &model = f.Host.Model;
        model.Scens.Clear();
        ApplySettingsDefaults(model.Options, model.Scens);
        for (const int n : soundMarked)
            model.MarkSound(n);
        for (const int n : lightMarked)
            model.MarkLight(n);
        f.Host.Addr = u"07"_s;
        TJobOrder jobOrder;
        jobOrder.ScensOnly = order == u"scenarios only"_s;
        if (order == u"areas"_s)
            jobOrder.Areas = {AreaLight, AreaSound};
        if (order == u"request"_s) {
            jobOrder.Request = ApplyRequest();
            jobOrder.Notice = FlowWriteEnd;
        }
        QVERIFY(f.Queue.Start(action, jobOrder));

        QCOMPARE(f.Sent.size(), frames.size());
        QCOMPARE(f.Host.Requests.size(), frames.size());
        QStringList spelt;
        for (int i = 0; i < f.Sent.size(); ++i)
            spelt << Spelt(f.Host.Requests.at(i), f.Sent.at(i));
        QCOMPARE(spelt, frames);
        // A read answer is stored by the kind and scenario its frame carries.
        for (int i = 0; i < f.Sent.size(); ++i) {
            const TRequestContext context = TRequestContext::FromFrame(f.Sent.at(i));
            const QString block = WriteBlockName(f.Host.Requests.at(i) ? f.Host.Requests.at(i)->Address : -1);
            if (action != A::Read)
                QCOMPARE(context.RequestKind, quint8(KindNone));
            else if (context.RequestKind == KindOptions)
                QCOMPARE(block, u"options"_s);
            else
                QCOMPARE(block, u"%1 %2"_s.arg(context.RequestKind == KindSound ? u"sound"_s : u"light"_s)
                                    .arg(context.RequestIndex));
        }
        // A write takes the window's values first; what it wrote is cleared from the marks,
        // as after a read.
        QCOMPARE(f.Host.FormsTaken, action == A::SettingsWrite || action == A::WriteAll ? 1 : 0);
        if (action != A::SettingsWrite && !soundMarked.isEmpty())
            QVERIFY(!model.SoundMarked(soundMarked.first()));
        // The firmware reset goes to the reader's own address, whatever the panel held.
        QCOMPARE(f.Host.Addr, action == A::Firmware ? u"02"_s : u"07"_s);
        if (action == A::Firmware)
            QCOMPARE(f.Host.Lines.mid(1, 3),
                     (QStringList{Str(TStr::FirmwareUpdateStart), f.Host.Lines.at(0), Str(TStr::FirmwareUpdateEnd)}));

        for (int i = 0; i < f.Sent.size(); ++i)
            f.Answer(i, AnswerToRequest(f.Host.Requests.at(i)));
        QCOMPARE(f.Ends.size(), 1);
        QCOMPARE(f.Ends.first().Code, TOutcomeCode::Ok);
        QCOMPARE(f.Host.Restarts, restarts);
        QVERIFY(f.Host.Prompter.Errors.isEmpty());
    }

    // A write stops at a memory area the reader would not open or close: the rest of it
    // is taken off the link's queue, so no block goes to an area not held open and no
    // apply restarts the reader with part of the write.
    void writeStopsAtARefusedArea_data()
    {
        QTest::addColumn<int>("refusedAt");
        QTest::addColumn<QStringList>("taken");

        // open sound, write sound 2, close sound, open light, write light 3, close light, apply
        QTest::newRow("sound area not opened") << 0 << QStringList{};
        QTest::newRow("light area not opened") << 3 << QStringList{u"sound 2"_s};
        QTest::newRow("light area not closed") << 5 << QStringList{u"sound 2"_s, u"light 3"_s};
    }

    void writeStopsAtARefusedArea()
    {
        QFETCH(int, refusedAt);
        QFETCH(QStringList, taken);

        TFixture f;
        f.Host.Model.Scens.Clear();
        f.Host.Model.MarkSound(2);
        f.Host.Model.MarkLight(3);
        QVERIFY(f.Queue.Start(A::ScenWrite));
        QCOMPARE(f.Sent.size(), 7);
        for (int i = 0; i < refusedAt; ++i)
            f.Answer(i, AnswerToRequest(f.Host.Requests.at(i)));
        const quint8 sub = f.Host.Requests.at(refusedAt)->Sub;
        f.Answer(refusedAt, MakeAnswer(TAnswerKind::Error, 0x81, sub));

        // Nothing of the write is left in the link's queue.
        QVERIFY(f.Host.LinkQueue.isEmpty());
        QCOMPARE(f.Ends.size(), 1);
        QCOMPARE(f.Ends.first().Code, TOutcomeCode::Refused);
        QCOMPARE(f.Ends.first().AnswerCode, quint8(0x81));
        QCOMPARE(f.Ends.first().Taken, taken);
        QVERIFY(f.Host.Restarts.isEmpty());
        QCOMPARE(f.Host.Prompter.Errors, QStringList{Str(TStr::AnsWriteError)});
    }

    // A write of both takes the window's colours into the scenarios after its options:
    // a colour the reader would show wrong refuses the write then, before anything goes.
    void writeOfBothRefusesTheWindowsUnfitColour()
    {
        TFixture f;
        TReaderModel &model = f.Host.Model;
        model.Scens.Clear();
        ApplySettingsDefaults(model.Options, model.Scens);
        model.MarkLight(3);
        f.Host.OnFormToModel = [&model] {
            model.Scens.Light(3).Step(2) = TLightStep{400, 101, 100, 500};
            model.Scens.Light(3).StepCount = 2;
        };
        QVERIFY(!f.Queue.Start(A::WriteAll));
        const QString why = LightScenRangeError(3, model.Scens.Light(3));
        QVERIFY(!why.isEmpty());
        QVERIFY(f.Sent.isEmpty());
        QCOMPARE(f.Host.FormsTaken, 1);
        QCOMPARE(f.Ends.size(), 1);
        QCOMPARE(f.Ends.first().Code, TOutcomeCode::BadInput);
        QCOMPARE(f.Ends.first().Message, why);
        QCOMPARE(f.Host.Prompter.Errors, QStringList{why});
        QVERIFY(model.LightMarked(3));
    }

    void lostApply_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("reconnecting");
        QTest::addColumn<TOutcomeCode>("code");
        QTest::addColumn<int>("followed");

        // The apply on the wire and no answer: the reader may be restarting; the
        // reconnect decides (unless one is already under way).
        QTest::newRow("lost on the wire") << u"exchanged"_s << false << TOutcomeCode::Ok << 1;
        QTest::newRow("lost while reconnecting") << u"exchanged"_s << true << TOutcomeCode::Ok << 0;
        // Taken off before it went out: nothing restarts, the write did not end well.
        QTest::newRow("never sent") << u"queued"_s << false << TOutcomeCode::NoAnswer << 0;
        QTest::newRow("refused") << u"refused"_s << false << TOutcomeCode::Refused << 0;
    }

    void lostApply()
    {
        QFETCH(QString, how);
        QFETCH(bool, reconnecting);
        QFETCH(TOutcomeCode, code);
        QFETCH(int, followed);

        TFixture f;
        f.Host.Reconnecting = reconnecting;
        f.Start(A::SettingsWrite, {Frame(WriteRequest(OptionBlockAddress, QByteArray(16, 'o')), FlowNone, u"options"_s),
                                   Frame(AreaRequest(SubClose, AreaOptions), FlowWriteEnd), Frame(ApplyRequest())});
        f.Answer(0, MakeAnswer(TAnswerKind::WriteTaken));
        f.Answer(1, MakeAnswer(TAnswerKind::AreaClosed));
        if (how == u"exchanged"_s)
            f.DropFrom(2, 2);
        else if (how == u"queued"_s)
            f.DropFrom(2, -1);
        else
            f.Answer(2, MakeAnswer(TAnswerKind::Error, 0x85, SubApply));

        QCOMPARE(f.Ends.size(), 1);
        QCOMPARE(f.Ends.first().Code, code);
        QCOMPARE(f.Ends.first().Taken, QStringList{u"options"_s});
        QCOMPARE(f.Host.RestartsFollowed, followed);
        if (how == u"refused"_s) {
            QCOMPARE(f.Ends.first().AnswerCode, quint8(0x85));
            QCOMPARE(f.Ends.first().Message, Str(TStr::AnsRestartError));
        }
        // The message says what the code says, whatever box the write's end showed.
        if (code != TOutcomeCode::Ok)
            QVERIFY(f.Ends.first().Message != Str(TStr::DataWrittenDone));
    }

    void identityThatNeverCame_data()
    {
        QTest::addColumn<bool>("reconnecting");
        QTest::addColumn<bool>("silence");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<TOutcomeCode>("code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("boxes");

        const QString failed = Str(TStr::DevInfoReadFailed);
        QTest::newRow("no reader on the port") << false << false << true << TOutcomeCode::NoAnswer << failed << 1;
        // The next attempt of the reconnect tries again, without a box.
        QTest::newRow("reconnecting") << true << false << true << TOutcomeCode::NoAnswer << failed << 0;
        // After a confirmed firmware reset: the reader is in its firmware disk.
        QTest::newRow("firmware disk") << false << true << true << TOutcomeCode::Ok << Str(TStr::FirmwareDiskMode) << 0;
        QTest::newRow("port already closed") << false << false << false << TOutcomeCode::NoAnswer << failed << 1;
    }

    void identityThatNeverCame()
    {
        QFETCH(bool, reconnecting);
        QFETCH(bool, silence);
        QFETCH(bool, connected);
        QFETCH(TOutcomeCode, code);
        QFETCH(QString, message);
        QFETCH(int, boxes);

        TFixture f;
        f.Host.Reconnecting = reconnecting;
        f.Host.Silence = silence;
        f.Host.Connected = connected;
        f.Start(A::Connect, {Frame(IdentityRequest())});
        QVERIFY(f.Queue.IdentityPending());
        f.DropFrom(0, 0);

        QCOMPARE(f.Ends.size(), 1);
        QCOMPARE(f.Ends.first().Code, code);
        QCOMPARE(f.Ends.first().Message, message);
        QCOMPARE(f.Host.Prompter.Errors.size(), boxes);
        // The port of no use is closed.
        QCOMPARE(f.Host.LinkCloses, connected ? 1 : 0);
    }

    void firmwareReset_data()
    {
        // Per frame: 1 confirmed, -1 refused, 0 unanswered (the link drops the rest with it).
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<TOutcomeCode>("code");

        // The reader restarts on the first: the second goes unanswered.
        QTest::newRow("first confirmed") << QList<int>{1, 0} << TOutcomeCode::Ok;
        QTest::newRow("second confirmed") << QList<int>{-1, 1} << TOutcomeCode::Ok;
        QTest::newRow("none answered") << QList<int>{0} << TOutcomeCode::NoAnswer;
        QTest::newRow("refused") << QList<int>{-1, -1} << TOutcomeCode::Refused;
    }

    void firmwareReset()
    {
        QFETCH(QList<int>, answers);
        QFETCH(TOutcomeCode, code);

        TFixture f;
        f.Start(A::Firmware, {Frame(FirmwareResetRequest()), Frame(FirmwareResetRequest())});
        for (int i = 0; i < answers.size(); ++i) {
            if (answers.at(i) == 1)
                f.Answer(i, MakeAnswer(TAnswerKind::FirmwareReset));
            else if (answers.at(i) == -1)
                f.Answer(i, MakeAnswer(TAnswerKind::Error, 0x86, SubReset));
            else {
                f.DropFrom(i, i);
                break;
            }
        }
        QCOMPARE(f.Ends.size(), 1);
        QCOMPARE(f.Ends.first().Code, code);
        if (code != TOutcomeCode::Ok)
            QCOMPARE(f.Ends.first().Message, Str(TStr::AnsFirmwareResetError));
    }

    void readBack_data()
    {
        QTest::addColumn<bool>("verify");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<TOutcomeCode>("code");

        QTest::newRow("as written") << true << false << TOutcomeCode::Ok;
        QTest::newRow("not taken") << true << true << TOutcomeCode::ReadBackMismatch;
        QTest::newRow("not checked") << false << true << TOutcomeCode::Ok;
    }

    // The read after a settings write compares what came back with what was sent.
    void readBack()
    {
        QFETCH(bool, verify);
        QFETCH(bool, changed);
        QFETCH(TOutcomeCode, code);

        TFixture f;
        f.Host.Verify = verify;
        TReaderModel &model = f.Host.Model;
        model.Options.ValuesToDefaults();
        model.NoteWrittenOptions();
        if (changed) {
            QString read = model.Options.GetOptionsStr();
            read[0] = read.at(0) == u'0' ? u'1' : u'0';
            QVERIFY(model.Options.SetOptionsStr(read));
        }
        f.Start(A::Read, {Frame(ReadRequest(OptionBlockAddress, OptionBlockBytes), FlowReadEnd)});
        f.Answer(0, MakeAnswer(TAnswerKind::DataRead));

        QCOMPARE(f.Ends.size(), 1);
        QCOMPARE(f.Ends.first().Code, code);
        QCOMPARE(model.Mismatches.isEmpty(), code == TOutcomeCode::Ok);
        if (code == TOutcomeCode::ReadBackMismatch)
            QVERIFY(f.Ends.first().Message.contains(model.Mismatches.first()));
        QVERIFY(model.WrittenOptions.isEmpty());
        QCOMPARE(f.Host.FlowEnds.size(), 1);
        QCOMPARE(f.Host.FlowEnds.first().Notice, int(FlowReadEnd));
        QCOMPARE(f.Host.FlowEnds.first().Ok, code == TOutcomeCode::Ok);
    }

    void upload_data()
    {
        QTest::addColumn<int>("pieces"); // of 4 the reader took
        QTest::addColumn<quint8>("refusal");
        QTest::addColumn<TOutcomeCode>("code");

        QTest::newRow("whole") << 4 << quint8(0) << TOutcomeCode::Ok;
        QTest::newRow("half, then silence") << 2 << quint8(0) << TOutcomeCode::NoAnswer;
        QTest::newRow("half, then refused") << 2 << quint8(0x87) << TOutcomeCode::Refused;
        QTest::newRow("nothing") << 0 << quint8(0) << TOutcomeCode::NoAnswer;
    }

    // A block write taken piece by piece: what the reader holds is the pieces answered.
    void upload()
    {
        QFETCH(int, pieces);
        QFETCH(quint8, refusal);
        QFETCH(TOutcomeCode, code);

        TFakeJobHost host;
        const std::shared_ptr<TReaderJob> job = TReaderJob::Make(7, A::Upload, host);
        QSignalSpy finished(job.get(), &TReaderJob::finished);
        const quint32 address = 0x1000;
        QVERIFY(host.Journal.Begin(u"UID-2"_s, u"test"_s, {UploadBlockName(address, 256)}));
        job->JournalId = u"UID-2"_s;
        for (int n = 1; n <= pieces; ++n)
            job->SetTaken({UploadBlockName(address, 64 * n)});
        if (pieces < 4) {
            job->Dropped = true;
            if (refusal != 0) {
                TAnswer answer = MakeAnswer(TAnswerKind::Error, refusal);
                job->NoteError(answer);
            }
        }
        job->Finish();
        job->Finish();

        QCOMPARE(finished.count(), 1);
        const TJobOutcome outcome = finished.first().first().value<TJobOutcome>();
        QCOMPARE(outcome.Code, code);
        QCOMPARE(outcome.AnswerCode, refusal);
        const QStringList taken = pieces ? QStringList{UploadBlockName(address, 64 * pieces)} : QStringList{};
        QCOMPARE(outcome.Taken, taken);
        QCOMPARE(outcome.Message, Str(outcome.Ok() ? TStr::UploadDone : TStr::UploadFailed));
        const std::optional<TWriteRecord> record = host.Journal.Last(u"UID-2"_s);
        QCOMPARE(record->Taken, taken);
        QCOMPARE(record->Finished, outcome.Ok());
    }
};

QTEST_GUILESS_MAIN(TstReaderJob)
#include "tst_readerjob.moc"
