/*
 * Imitates readers being plugged in by running emulators and linking their ports into a watched
 * folder. Start launches a reader but does not show it; Plug makes the link, and Unplug removes it
 * while the reader stays in Emus. Clear drops both.
 */
#include "pluggedreaders.h"

#include "devices/portwatcher.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace Qt::StringLiterals;

namespace tl::test {

TPluggedReaders::TPluggedReaders(const QString &base) : Base(base)
{
    QDir().mkpath(WatchDir());
}

QString TPluggedReaders::WatchDir() const
{
    return QDir(Base).filePath(u"by-id"_s);
}

QString TPluggedReaders::TraceOf(const QString &id) const
{
    return QDir(Base).filePath(u"trace-"_s + id);
}

QString TPluggedReaders::Start(const QString &id, const QStringList &extra)
{
    // A trace left by an earlier reader with this id would otherwise add to what WritesTo counts.
    QFile::remove(TraceOf(id));
    auto emu = std::make_unique<TTlemu>();
    if (!emu->Start(FastTlemuSwitches() + QStringList{u"--device-id"_s, id, u"--trace"_s, TraceOf(id)} + extra))
        return {};
    Emus.push_back(std::move(emu));
    return Emus.back()->Port();
}

void TPluggedReaders::Keep(std::unique_ptr<TTlemu> emu)
{
    Emus.push_back(std::move(emu));
}

bool TPluggedReaders::Plug(const QString &name, const QString &port) const
{
    return QFile::link(port, QDir(WatchDir()).filePath(name));
}

bool TPluggedReaders::Unplug(const QString &name) const
{
    return QFile::remove(QDir(WatchDir()).filePath(name));
}

void TPluggedReaders::WaitPastSettle()
{
    QTest::qWait(TPortWatcher::SettleMs() + 400);
}

int TPluggedReaders::WritesTo(const QString &id) const
{
    return TracedRequests(TraceOf(id), 0x05);
}

void TPluggedReaders::Clear()
{
    Emus.clear();
    // QDir lists device files and broken links only with the System filter, and these links are
    // one or the other.
    for (const QString &name : QDir(WatchDir()).entryList(QDir::System | QDir::NoDotAndDotDot))
        QFile::remove(QDir(WatchDir()).filePath(name));
}

} // namespace tl::test
