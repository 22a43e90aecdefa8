#include "online.h"

#include "emulatoroptions.h"
#include "lang/strings.h"
#include "link/serialport.h"

#include <QEventLoop>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace tl::cli {

namespace {
constexpr int DefaultTimeoutMs = 30000;
constexpr int OpenWaitMs = 10000; // the port opens or fails long before this
} // namespace

void TTerminalPrompter::Error(const QString &text)
{
    Errors << text;
    Ctx.Err << text.trimmed() << "\n";
    Ctx.Err.flush();
}

void TTerminalPrompter::Information(const QString &text)
{
    // stdout carries the command's data; messages go beside it.
    Ctx.Err << text.trimmed() << "\n";
    Ctx.Err.flush();
}

bool TTerminalPrompter::Confirm(const QString &text)
{
    Q_UNUSED(text);
    return true;
}

QString OptionProblem(const TArgs &args)
{
    if (!args.Unknown.isEmpty())
        return Tr(u"unknown option %1"_s).arg(args.Unknown.first());
    if (!args.MissingValue.isEmpty())
        return Tr(u"%1 needs a value"_s).arg(args.MissingValue.first());
    return QString();
}

bool BadArgs(TContext &ctx, const TArgs &args, const char *usage, int minWords, int maxWords)
{
    QString what = OptionProblem(args);
    if (what.isEmpty() && args.Positional.size() < minWords)
        what = Tr(u"an argument is missing"_s);
    if (what.isEmpty() && args.Positional.size() > maxWords)
        what = Tr(u"unexpected argument \"%1\""_s).arg(args.Positional.value(maxWords));
    if (what.isEmpty())
        return false;
    ctx.Err << "tlctl: " << what << " (" << Tr(u"usage: %1"_s).arg(QString::fromUtf8(usage)) << ")\n";
    return true;
}

TOnlineSession::TOnlineSession(TContext &ctx) : Ctx(ctx), Prompt(ctx)
{
    Ctl = std::make_unique<TReaderController>(Prompt);
    // No one to ask on a command line: the write stops unless --no-journal said to go on.
    Ctl->JournalPolicy = ctx.Global.NoJournal ? TReaderController::JournalOptional : TReaderController::JournalRequired;
    Ctl->SnapshotPolicy =
        ctx.Global.NoSnapshot ? TReaderController::JournalOptional : TReaderController::JournalRequired;
    TReaderController *c = Ctl.get();
    QObject::connect(c, &TReaderController::PortOpenFailed, c, [this] {
        PortFailed = true;
        Poke();
    });
    QObject::connect(&c->Link(), &TConnection::Ended, c, [this] {
        LinkEnded = true;
        Poke();
    });
    QObject::connect(c, &TReaderController::FlowStarted, c, [this, c](quint32 id) {
        const std::shared_ptr<TReaderJob> job = c->Job(id);
        if (!job)
            return;
        Started.append(job);
        QObject::connect(job.get(), &TReaderJob::finished, c, [this] { Poke(); });
        Poke();
    });
    if (ctx.Global.Verbose) {
        QObject::connect(c, &TReaderController::LogInfoAdded, c, [this](const QString &line) {
            Ctx.Err << "> " << line << "\n";
            Ctx.Err.flush();
        });
        QObject::connect(c, &TReaderController::LogMemoAdded, c, [this](const QString &line) {
            Ctx.Err << "< " << line << "\n";
            Ctx.Err.flush();
        });
    }
}

TOnlineSession::~TOnlineSession()
{
    // The controller's last reports (jobs dropped while its worker stops) still reach
    // the handlers above, which write into this session's records: it goes first.
    Wake = nullptr;
    Ctl.reset();
}

int TOnlineSession::TimeoutMs() const
{
    return Ctx.Global.TimeoutMs > 0 ? Ctx.Global.TimeoutMs : DefaultTimeoutMs;
}

int ExitFor(TOutcomeCode code)
{
    switch (code) {
    case TOutcomeCode::Ok:
        return ExitOk;
    case TOutcomeCode::NoPort:
    case TOutcomeCode::PortBusy:
    case TOutcomeCode::NoAccess:
        return ExitNoPort;
    default:
        return ExitFailed;
    }
}

QString TOnlineSession::TFailure::Text() const
{
    const QString said = Message.simplified();
    if (said.isEmpty() || said == Reason)
        return Reason;
    return Reason + u": "_s + said;
}

int TOnlineSession::Fail(TOutcomeCode code, const QString &reason, const QString &message)
{
    // A fixed text is said in the run's language; one already made is said as it is.
    LastFailure = {code, Tr(reason), message};
    Ctx.Err << "tlctl: " << LastFailure.Reason << "\n";
    Ctx.Err.flush();
    return ExitFailed;
}

int TOnlineSession::Fail(const TOutcome &outcome, const QString &reason)
{
    // A job that did not end in time: the reader fell silent.
    if (!outcome.Ended)
        return Fail(TOutcomeCode::NoAnswer, reason);
    return Fail(outcome.Code, reason, outcome.Message);
}

void TOnlineSession::Poke()
{
    if (Wake)
        Wake();
}

bool TOnlineSession::WaitFor(const std::function<bool()> &done, int timeoutMs)
{
    if (done())
        return true;
    // Sleeps in the event loop; every event a wait here looks for pokes it.
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    deadline.start(timeoutMs < 0 ? TimeoutMs() : timeoutMs);
    const std::function<void()> outer = std::exchange(Wake, [&] {
        if (done())
            loop.quit();
    });
    TReaderController *c = Ctl.get();
    // The time-out bounds a reader that falls silent, not the whole flow: every answer
    // and every piece of a block write starts it afresh.
    const QList<QMetaObject::Connection> links{
        QObject::connect(c, &TReaderController::AnswerProcessed, &loop, [&] { deadline.start(); }),
        QObject::connect(c, &TReaderController::BlockProgressed, &loop, [&] { deadline.start(); }),
    };
    loop.exec();
    for (const auto &link : links)
        QObject::disconnect(link);
    Wake = outer;
    return done();
}

std::shared_ptr<TReaderJob> TOnlineSession::JobAfter(TReaderStates::TAction action, quint32 after) const
{
    std::shared_ptr<TReaderJob> found;
    for (const std::shared_ptr<TReaderJob> &job : Started)
        if (job->Action() == action && job->Id() > after)
            found = job;
    return found;
}

std::shared_ptr<TReaderJob> TOnlineSession::LastJob() const
{
    const quint32 id = Ctl->LastFlowId();
    for (const std::shared_ptr<TReaderJob> &job : Started)
        if (job->Id() == id)
            return job;
    return nullptr;
}

TOnlineSession::TOutcome TOnlineSession::WaitForJob(const std::shared_ptr<TReaderJob> &job, int timeoutMs)
{
    if (!job)
        return {true, TOutcomeCode::NoAnswer, QString()};
    // A job not started through the queue (a block write) pokes the wait itself.
    const QMetaObject::Connection link =
        QObject::connect(job.get(), &TReaderJob::finished, Ctl.get(), [this] { Poke(); });
    const bool ended = WaitFor([&] { return job->IsFinished(); }, timeoutMs);
    QObject::disconnect(link);
    if (!ended)
        return {false, TOutcomeCode::NoAnswer, QString()};
    return {true, job->Outcome().Code, job->Outcome().Message};
}

int TOnlineSession::Connect(bool autoRead)
{
    if (Ctx.Global.Port.isEmpty()) {
        Ctx.Err << "tlctl: " << Tr(u"this command needs --port NAME (tlctl ports lists them)"_s) << "\n";
        return ExitUsage;
    }
    if (IsEmulatorPortName(Ctx.Global.Port)) {
        // A mistyped emulator option is a usage error, not a busy port.
        TEmulatorOptions probe;
        QString error;
        if (!ParseEmulatorPortName(PortNameOf(Ctx.Global.Port), probe, error)) {
            Fail(TOutcomeCode::BadInput, Tr(u"bad emulator port %1: %2"_s).arg(Ctx.Global.Port, error));
            return ExitUsage;
        }
    }
    Ctl->AutoRead = autoRead;
    Ctl->SelectPort(Ctx.Global.Port);
    const quint32 before = Ctl->LastFlowId();
    Ctl->TurnCOM();
    // The open either fails at once or the identity request follows it; --timeout is about
    // the reader's silence, not the port, so a short one does not cut the open short.
    if (!WaitFor([&] { return PortFailed || JobAfter(TReaderController::TAction::Connect, before); },
                 qMax(TimeoutMs(), OpenWaitMs))) {
        Fail(TOutcomeCode::NoPort, u"the port did not open in time"_s);
        return ExitFor(TOutcomeCode::NoPort);
    }
    if (PortFailed) {
        const QString reason = Ctl->Worker().OpenErrorText();
        const TOutcomeCode code = Ctl->Link().OpenFailure();
        Fail(code, Tr(u"cannot open %1%2"_s).arg(Ctx.Global.Port, reason.isEmpty() ? QString() : u": "_s + reason),
             OutcomeText(code, PortNameOf(Ctx.Global.Port)));
        return ExitFor(code);
    }
    const std::shared_ptr<TReaderJob> identity = JobAfter(TReaderController::TAction::Connect, before);
    const TOutcome who = WaitForJob(identity);
    if (!who.Ended)
        return Fail(who, u"the reader did not answer in time"_s);
    if (!who.Ok() || Ctl->DevName().isEmpty()) {
        // The box's text is already on stderr.
        return Fail(who.Ok() ? TOutcomeCode::BadAnswer : who.Code, u"the reader did not tell its identity"_s,
                    who.Message);
    }
    if (!autoRead)
        return ExitOk;
    const std::shared_ptr<TReaderJob> read = JobAfter(TReaderController::TAction::Read, identity->Id());
    if (!read)
        return Fail(TOutcomeCode::PortGone, u"the reader's settings could not be requested"_s);
    const TOutcome got = WaitForJob(read);
    if (!got.Ended)
        return Fail(got, u"the reader did not answer in time"_s);
    if (!got.Ok())
        return Fail(got, u"the reader's settings could not be read"_s);
    return ExitOk;
}

int TOnlineSession::WaitForRestartAndRead()
{
    // The write's apply started the reconnect (or its lost answer did). What ends the wait:
    // the read after the reader came back, or the connection ending for good when the
    // reconnect gives up.
    const quint32 since = Ctl->LastFlowId();
    LinkEnded = false;
    auto readEnded = [&] {
        const std::shared_ptr<TReaderJob> read = JobAfter(TReaderController::TAction::Read, since);
        return read && read->IsFinished();
    };
    if (!WaitFor([&] { return readEnded() || LinkEnded; }))
        return Fail(TOutcomeCode::NoAnswer, u"the reader did not come back in time after the restart"_s);
    if (!readEnded()) {
        if (Ctl->ReconnectFoundPortBusy())
            return Fail(
                TOutcomeCode::PortBusy,
                u"the port is busy: another program holds it, the reader could not be reached after its restart"_s);
        return Fail(TOutcomeCode::PortGone, u"the reader did not come back after the restart"_s);
    }
    if (const TJobOutcome &read = JobAfter(TReaderController::TAction::Read, since)->Outcome(); !read.Ok()) {
        // A read-back mismatch or a failed read: its box is already on stderr.
        return Fail(read.Code,
                    read.Code == TOutcomeCode::ReadBackMismatch
                        ? u"the reader did not take every value written"_s
                        : u"the reader could not be read back after the restart"_s,
                    read.Message);
    }
    return ExitOk;
}

} // namespace tl::cli
