#pragma once

#include "readeremulator.h"

#include <QString>

#include <atomic>
#include <memory>

namespace tl {

// Serves an emulated reader on a pseudo-terminal (Linux, macOS): any serial client
// opens the slave side as it would a reader's port. The server holds only the master
// side, so the client may close and reopen the port as often as it likes, and the
// exclusive mode a client sets ends with the client's own descriptor.
class TPtyServer
{
public:
    explicit TPtyServer(std::shared_ptr<TReaderEmulator> reader);
    ~TPtyServer();
    TPtyServer(const TPtyServer &) = delete;
    TPtyServer &operator=(const TPtyServer &) = delete;

    // Opens the pseudo-terminal pair in raw mode. False with `error` set.
    bool Start(QString &error);
    // The path a client opens (/dev/pts/N).
    QString SlavePath() const { return Slave; }
    // Makes `path` a symbolic link to the slave. An older symbolic link there is
    // replaced; anything else there is left alone and refused.
    bool MakeLink(const QString &path, QString &error);
    // Removes the link, if it still points to this server's slave.
    void RemoveLink();
    // The next restart moves the link: the old one goes when the reader starts restarting,
    // `path` points to the port once it is back (as a USB port renumbered by the system).
    void MoveLinkAtRestart(const QString &path) { NextLink = path; }
    // Serves until `stop` is set (checked at least every 50 ms).
    void Serve(const std::atomic<bool> &stop);

private:
    std::shared_ptr<TReaderEmulator> Emu;
    int Master = -1;
    QString Slave;
    QString Link;
    QString NextLink;
    bool LinkHidden = false;

    void MoveLinkIfRestarting(qint64 nowNs);
};

} // namespace tl
