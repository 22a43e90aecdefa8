#pragma once

#include "cli.h"
#include "control/prompter.h"
#include "control/readercontroller.h"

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

// One connection to a reader for one command: the same controller and flows as the
// window, driven from the command line. Every wait sleeps in the event loop and ends as
// soon as the outcome it waits for is known.
class TOnlineSession
{
public:
    explicit TOnlineSession(TContext &ctx);
    ~TOnlineSession();

    // Opens --port and waits for the identity answer (and, with autoRead, for the read
    // of every setting and scenario that follows it). Returns ExitOk, or the exit code to
    // end with after the reason has been printed.
    int Connect(bool autoRead);
    // Runs the event loop until `done` holds or the reader stays silent for longer than
    // the time-out (the command's --timeout when `timeoutMs` is negative): every answer
    // starts the time-out again. True when `done` holds.
    bool WaitFor(const std::function<bool()> &done, int timeoutMs = -1);

    struct TOutcome
    {
        bool Ended = false;
        bool Ok = false;
        QString Message;
    };
    // Waits for the one outcome of flow `id` (TReaderController::LastFlowId after the
    // procedure that started it). A flow that never ends in time is a failure.
    TOutcome WaitForFlow(quint32 id, int timeoutMs = -1);
    // After a write flow that ended well: waits for the reader to restart, come back and
    // be read again. ExitOk, or ExitFailed after the reason has been printed.
    int WaitForRestartAndRead();

    int TimeoutMs() const;
    TReaderController &Controller() { return *Ctl; }
    TTerminalPrompter &Prompter() { return Prompt; }

private:
    // The last flow of `action` started after flow `after`, 0 when none.
    quint32 FlowAfter(int action, quint32 after) const;
    void Fail(const QString &reason);

    TContext &Ctx;
    TTerminalPrompter Prompt;
    std::unique_ptr<TReaderController> Ctl;
    bool PortFailed = false;
    QList<std::pair<quint32, int>> Started; // flow id, action
    QHash<quint32, TOutcome> Outcomes;
};

// What one write puts into a reader with a single restart: a settings file (its options,
// simple colours and standard sound, as the window loads it) and scenario files.
struct TWritePlan
{
    struct TScen
    {
        bool Light = true;
        int N = 0;
        QString Path;
    };
    QString SettingsFile;
    QList<TScen> Scens;
};
// Reads every file of the plan as the write will; false with the reason in `error` when
// one cannot be read whole.
bool CheckWritePlan(const TWritePlan &plan, QString &error);
// Writes the plan into a reader that was read whole (Connect(true) returned ExitOk),
// options and scenarios with one restart (scenarios alone when the plan has no settings
// file), follows the restart, reads it back and compares the scenarios written. ExitOk, or
// ExitFailed after the reason has been printed.
int WritePlan(TContext &ctx, TOnlineSession &session, const TWritePlan &plan);

// The commands that need a reader (the offline commands of the same name hand over
// to these for their online sub-commands).
int RunSettingsRead(TContext &ctx, const QStringList &args);
int RunSettingsWrite(TContext &ctx, const QStringList &args);
int RunScenRead(TContext &ctx, const QStringList &args);
int RunScenWrite(TContext &ctx, const QStringList &args);
// Writes bytes into reader memory from `address` on (the block write), with a progress
// bar on a terminal.
int UploadBytes(TContext &ctx, const QByteArray &bytes, qint64 address);

} // namespace tl::cli
