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

void TOnlineSession::Fail(const QString &reason)
{
    Ctx.Err << "tlctl: " << Tr(reason) << "\n";
    Ctx.Err.flush();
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

std::shared_ptr<TReaderJob> TOnlineSession::JobAfter(int action, quint32 after) const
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
        return {true, false, QString()};
    // A job not started through the queue (a block write) pokes the wait itself.
    const QMetaObject::Connection link =
        QObject::connect(job.get(), &TReaderJob::finished, Ctl.get(), [this] { Poke(); });
    const bool ended = WaitFor([&] { return job->IsFinished(); }, timeoutMs);
    QObject::disconnect(link);
    if (!ended)
        return {false, false, QString()};
    return {true, job->Outcome().Ok, job->Outcome().Message};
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
            Fail(Tr(u"bad emulator port %1: %2"_s).arg(Ctx.Global.Port, error));
            return ExitUsage;
        }
    }
    Ctl->AutoRead = autoRead;
    Ctl->SelectPort(Ctx.Global.Port);
    const quint32 before = Ctl->LastFlowId();
    Ctl->TurnCOM();
    // The open either fails at once or the identity request follows it; --timeout is about
    // the reader's silence, not the port, so a short one does not cut the open short.
    if (!WaitFor([&] { return PortFailed || JobAfter(TReaderController::ActConnect, before); },
                 qMax(TimeoutMs(), OpenWaitMs))) {
        Fail(u"the port did not open in time"_s);
        return ExitNoPort;
    }
    if (PortFailed) {
        const QString reason = Ctl->Worker().OpenErrorText();
        Fail(Tr(u"cannot open %1%2"_s).arg(Ctx.Global.Port, reason.isEmpty() ? QString() : u": "_s + reason));
        return ExitNoPort;
    }
    const std::shared_ptr<TReaderJob> identity = JobAfter(TReaderController::ActConnect, before);
    const TOutcome who = WaitForJob(identity);
    if (!who.Ended) {
        Fail(u"the reader did not answer in time"_s);
        return ExitFailed;
    }
    if (!who.Ok || Ctl->DevName().isEmpty()) {
        // The box's text is already on stderr.
        Fail(u"the reader did not tell its identity"_s);
        return ExitFailed;
    }
    if (!autoRead)
        return ExitOk;
    const std::shared_ptr<TReaderJob> read = JobAfter(TReaderController::ActRead, identity->Id());
    if (!read) {
        Fail(u"the reader's settings could not be requested"_s);
        return ExitFailed;
    }
    const TOutcome got = WaitForJob(read);
    if (!got.Ended) {
        Fail(u"the reader did not answer in time"_s);
        return ExitFailed;
    }
    if (!got.Ok) {
        Fail(u"the reader's settings could not be read"_s);
        return ExitFailed;
    }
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
        const std::shared_ptr<TReaderJob> read = JobAfter(TReaderController::ActRead, since);
        return read && read->IsFinished();
    };
    if (!WaitFor([&] { return readEnded() || LinkEnded; })) {
        Fail(u"the reader did not come back in time after the restart"_s);
        return ExitFailed;
    }
    if (!readEnded()) {
        Fail(Ctl->ReconnectFoundPortBusy()
                 ? u"the port is busy: another program holds it, the reader could not be reached after its restart"_s
                 : u"the reader did not come back after the restart"_s);
        return ExitFailed;
    }
    if (!JobAfter(TReaderController::ActRead, since)->Outcome().Ok) {
        // A read-back mismatch or a failed read: its box is already on stderr.
        Fail(Ctl->LastMismatches().isEmpty() ? u"the reader could not be read back after the restart"_s
                                             : u"the reader did not take every value written"_s);
        return ExitFailed;
    }
    return ExitOk;
}

} // namespace tl::cli
