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
// window, driven from the command line.
class TOnlineSession
{
public:
    explicit TOnlineSession(TContext &ctx);
    ~TOnlineSession();

    // Opens --port and waits for the identity answer (and, with autoRead, the read of
    // every setting and scenario). Returns ExitOk or the exit code to end with.
    int Connect(bool autoRead);
    // Runs the event loop until `done` holds or the command's time runs out.
    bool WaitFor(const std::function<bool()> &done, int timeoutMs = -1);
    // Waits for the end of the next flow; false on a time-out or a failed flow.
    bool WaitForFlow(int flowEnd, int timeoutMs = -1);
    // Waits for the reader to restart, come back and be read again.
    bool WaitForRestartAndRead();

    int TimeoutMs() const;
    TReaderController &Controller() { return *Ctl; }
    TTerminalPrompter &Prompter() { return Prompt; }

private:
    TContext &Ctx;
    TTerminalPrompter Prompt;
    std::unique_ptr<TReaderController> Ctl;
    bool PortFailed = false;
    int FlowsEnded[4] = {0, 0, 0, 0};
    bool LastFlowOk = true;
};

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
