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

    bool Connected = true;
    bool Reconnecting = false;
    bool Silence = false; // FirmwareSilence's answer
    bool Verify = true;   // VerifyReadBack's answer
    int LinkCloses = 0;
    int RestartsFollowed = 0;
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
    void CloseLink() override
    {
        ++LinkCloses;
        Connected = false;
    }
    bool FirmwareSilence() override { return Silence; }
    void FollowRestart() override { ++RestartsFollowed; }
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
