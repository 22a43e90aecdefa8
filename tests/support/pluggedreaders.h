#pragma once

#include "tlemuprocess.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace tl::test {

// tlemu readers plugged in and out of a station as links appearing in and leaving a
// watched folder, the way /dev/serial/by-id behaves. Each reader keeps a trace of the
// requests it got, beside the folder.
class TPluggedReaders
{
public:
    // `base`: the test's folder; the watched folder is made in it.
    explicit TPluggedReaders(const QString &base);

    QString WatchDir() const;
    QString TraceOf(const QString &id) const;
    // A fast reader with its own device identifier and `extra` switches; the port it
    // serves, empty when it did not start.
    QString Start(const QString &id, const QStringList &extra = {});
    // Keeps a reader the test started itself running as long as the others.
    void Keep(std::unique_ptr<TTlemu> emu);
    // The link `name` to `port` in the watched folder, and away again.
    bool Plug(const QString &name, const QString &port) const;
    bool Unplug(const QString &name) const;
    // Sleeps until a watcher has surely seen the last change of the folder: the time it
    // lets a change settle (TL_PORT_SETTLE_MS) and 400 ms for a loaded machine.
    static void WaitPastSettle();
    // Memory writes the reader was asked for, from its own trace.
    int WritesTo(const QString &id) const;
    // Every reader stopped and every link gone.
    void Clear();

private:
    QString Base;
    std::vector<std::unique_ptr<TTlemu>> Emus;
};

} // namespace tl::test
