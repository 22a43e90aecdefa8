#pragma once

#include "control/readerjob.h"
#include "control/readermodel.h"
#include "control/writejournal.h"
#include "scriptedprompter.h"

#include <QList>
#include <QTemporaryDir>

#include <functional>

namespace tl::test {

// What a job talks to while it runs, without a port or a controller: a scripted prompter,
// a model, a journal in a folder of its own, and the link's state as the test sets it.
// Everything a job asks of the program around it is counted.
class TFakeJobHost : public TJobHost
{
public:
    TScriptedPrompter Prompter;
    TReaderModel Model;
    QTemporaryDir Folder;
    TWriteJournal Journal{Folder.path()};

    // The raw panel's texts the frames are composed with, the largest write piece, and
    // what composing asked of the host.
    QString Addr = QStringLiteral("02"), Cmd = QStringLiteral("04"), DataVal = QStringLiteral("06");
    int Pieces = 256;
    QStringList Lines;                       // the info log
    QList<std::optional<TRequest>> Requests; // every request composed, none: the panel's texts
    int FormsTaken = 0;
    std::function<void()> OnFormToModel; // what the window's controls put into the model
    // The link's queue: a test puts what the queue sends here, and a job withdraws from it.
    QList<TCmdBuffer> LinkQueue;

    bool Connected = true;
    bool Reconnecting = false;
    bool Silence = false; // FirmwareSilence's answer
    bool Verify = true;   // VerifyReadBack's answer
    int LinkCloses = 0;
    int RestartsFollowed = 0;
    QList<bool> Restarts; // FollowRestart's `firmware`, one per call
    QList<QList<quint8>> AreasClosed;
    struct TFlowEnd
    {
        int Notice;
        bool Ok;
        QString Message;
    };
    QList<TFlowEnd> FlowEnds;
    // Runs when a job asks for areas to be closed (a test queues the clean-up job here).
    std::function<void(const QList<quint8> &)> OnCloseAreas;

    TPrompter &JobPrompter() override { return Prompter; }
    TReaderModel &JobModel() override { return Model; }
    TWriteJournal &JobJournal() override { return Journal; }
    bool LinkConnected() const override { return Connected; }
    bool LinkReconnecting() const override { return Reconnecting; }
    TRequestFrame ComposeFrame(const std::optional<TRequest> &request) override
    {
        Requests << request;
        const TRequestFrame frame =
            request ? ComposeRequestFrame(Addr, *request) : ComposeRequestFrame(Addr, Cmd, DataVal);
        Lines << (frame.Valid ? frame.Stuffed : frame.Error);
        return frame;
    }
    void LogLine(const QString &line) override { Lines << line; }
    int PieceBytes() const override { return Pieces; }
    void FormToModel() override
    {
        ++FormsTaken;
        if (OnFormToModel)
            OnFormToModel();
    }
    void UseReaderAddress() override { Addr = QStringLiteral("02"); }
    QList<TCmdBuffer> WithdrawFrames(quint32 id, quint64 answeredSeq) override
    {
        return TakeJobFrames(LinkQueue, id, answeredSeq);
    }
    void CloseLink() override
    {
        ++LinkCloses;
        Connected = false;
    }
    bool FirmwareSilence() override { return Silence; }
    void FollowRestart(bool firmware) override
    {
        ++RestartsFollowed;
        Restarts << firmware;
    }
    void CloseAreas(const QList<quint8> &areas) override
    {
        AreasClosed << areas;
        if (OnCloseAreas)
            OnCloseAreas(areas);
    }
    void FlowEndShown(int flowEnd, bool ok, const QString &message) override
    {
        FlowEnds << TFlowEnd{flowEnd, ok, message};
    }
    bool VerifyReadBack() const override { return Verify; }
};

} // namespace tl::test
