#pragma once

#include "cli.h"
#include "control/prompter.h"
#include "control/readercontroller.h"

#include <QMap>

#include <functional>
#include <memory>

namespace tl::cli {

// Boxes on the terminal, on stderr (stdout carries the command's data). Questions are
// answered Yes: a command line states its intent.
class TTerminalPrompter : public TPrompter
{
public:
    explicit TTerminalPrompter(TContext &ctx) : Ctx(ctx) {}
    void Error(const QString &text) override;
    void Information(const QString &text) override;
    bool Confirm(const QString &text) override;
    QStringList Errors;

private:
    TContext &Ctx;
};

// One connection to a reader for one command: the same controller and jobs as the
// window, driven from the command line. Every wait sleeps in the event loop and ends on
// the event it waits for: a job's end, the port failing to open, the connection ending.
class TOnlineSession
{
public:
    explicit TOnlineSession(TContext &ctx);
    ~TOnlineSession();

    // Opens --port and waits for the identity answer (and, with autoRead, for the read
    // of every setting and scenario that follows it). Returns ExitOk, or the exit code to
    // end with after the reason has been printed.
    int Connect(bool autoRead);
    // Runs the event loop until `done` holds after one of the session's events, or the
    // reader stays silent for longer than the time-out (the command's --timeout when
    // `timeoutMs` is negative): every answer starts the time-out again. True when `done`
    // holds.
    bool WaitFor(const std::function<bool()> &done, int timeoutMs = -1);

    struct TOutcome
    {
        bool Ended = false;
        TOutcomeCode Code = TOutcomeCode::NoAnswer;
        QString Message;
        bool Ok() const { return Ended && Code == TOutcomeCode::Ok; }
    };
    // Waits for the one outcome of `job`. A job that never ends in time is a failure.
    TOutcome WaitForJob(const std::shared_ptr<TReaderJob> &job, int timeoutMs = -1);
    // The job the last flow procedure started.
    std::shared_ptr<TReaderJob> LastJob() const;
    // After a write job that ended well: waits for the reader to restart, come back and
    // be read again. ExitOk, or ExitFailed after the reason has been printed.
    int WaitForRestartAndRead();

    // Why the session's command failed: prints "tlctl: `reason`" and remembers it with
    // `code` and the failed job's message (which its box already showed). Returns
    // ExitFailed: a port that would not open (ExitFor) is Connect's to say.
    int Fail(TOutcomeCode code, const QString &reason, const QString &message = QString());
    // The same for a job that ended badly (or not in time: `outcome.Ended` false).
    int Fail(const TOutcome &outcome, const QString &reason);
    struct TFailure
    {
        TOutcomeCode Code = TOutcomeCode::Ok;
        QString Reason;  // what the command says went wrong
        QString Message; // what the job or the reader said (its box), when one did
        // Both, as one line.
        QString Text() const;
    };
    // The last failure (Code Ok when none).
    const TFailure &Failure() const { return LastFailure; }

    int TimeoutMs() const;
    TReaderController &Controller() { return *Ctl; }
    TTerminalPrompter &Prompter() { return Prompt; }

private:
    // The last job of `action` started after job `after`, null when none.
    std::shared_ptr<TReaderJob> JobAfter(TReaderStates::TAction action, quint32 after) const;
    // Something a wait may be waiting for happened.
    void Poke();

    TContext &Ctx;
    TTerminalPrompter Prompt;
    std::unique_ptr<TReaderController> Ctl;
    TFailure LastFailure;
    bool PortFailed = false;
    bool LinkEnded = false; // the connection ended for good
    QList<std::shared_ptr<TReaderJob>> Started;
    std::function<void()> Wake; // the wait under way
};

// The exit code of a command that ended with `code` at the start, before a reader was
// reached (later, every failure is ExitFailed).
int ExitFor(TOutcomeCode code);

// What is wrong with the options of a command (an unknown one, one without its value);
// empty when nothing is.
QString OptionProblem(const TArgs &args);
// True after one line on stderr saying what is wrong with the command's arguments (an
// unknown option, one without its value, too few or too many words), with the usage.
bool BadArgs(TContext &ctx, const TArgs &args, const char *usage, int minWords = 0, int maxWords = 0);

// What one write puts into a reader with a single restart: a settings file (its options,
// simple colours and standard sound, as the window loads it) and scenario files.
struct TWriteFiles
{
    struct TScen
    {
        bool Light = true;
        int N = 0;
        QString Path;
    };
    QString SettingsFile;
    QList<TScen> Scens;
    // Option values by key (hex text as the option holds it), over the settings file or
    // over what was read.
    QMap<QString, QString> Options;
    QString Profile; // the profile the plan comes from, named in the journal
    bool Empty() const { return SettingsFile.isEmpty() && Scens.isEmpty() && Options.isEmpty(); }
    // Reads the reader and says what the write would change, writing nothing.
    bool DryRun = false;
    bool Json = false; // the dry run's changes as JSON
};
// Reads every file of the plan as the write will; false with the reason in `error` when
// one cannot be read whole.
bool CheckWriteFiles(const TWriteFiles &plan, QString &error);
// Writes the plan into a reader that was read whole (Connect(true) returned ExitOk),
// options and scenarios with one restart (scenarios alone when the plan has no settings
// file), follows the restart, reads it back and compares the scenarios written. ExitOk, or
// ExitFailed after the reason has been printed.
int WriteFiles(TContext &ctx, TOnlineSession &session, const TWriteFiles &plan);

// Waits for the write flow just started, then for the restart and the read after it;
// ExitOk, or ExitFailed after the reason has been printed.
int WriteAndFollow(TOnlineSession &session);
// The same, then what the reader took: "written: ..." on stdout, or "the reader took ..."
// on stderr after a failure.
int WriteFollowAndSay(TContext &ctx, TOnlineSession &session);

// The commands that need a reader (the offline commands of the same name hand over
// to these for their online sub-commands).
int RunSettingsRead(TContext &ctx, const QStringList &args);
int RunSettingsWrite(TContext &ctx, const QStringList &args);
int RunScenRead(TContext &ctx, const QStringList &args);
int RunScenWrite(TContext &ctx, const QStringList &args);
// Writes bytes into reader memory from `address` on (the block write), with a progress
// bar on a terminal, journalled as coming from `source`; says what the reader took, as
// JSON with `json`.
int UploadBytes(TContext &ctx, const QByteArray &bytes, qint64 address, const QString &source, bool json);

} // namespace tl::cli
