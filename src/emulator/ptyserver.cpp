#include "ptyserver.h"

#include <QtGlobal>

#if defined(Q_OS_UNIX)

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace tl {

namespace {

constexpr qint64 NsPerMs = 1000000;
// Longest wait of one round, so a stop request is seen promptly.
constexpr qint64 RoundNs = 50 * NsPerMs;
// While no client has the slave open, the master reports a hang-up at once: look
// again after this pause rather than spin.
constexpr auto HangupPause = std::chrono::milliseconds(20);

QString ErrnoText()
{
    return QString::fromLocal8Bit(strerror(errno));
}

} // namespace

TPtyServer::TPtyServer(std::shared_ptr<TReaderEmulator> reader) : Emu(std::move(reader))
{
}

TPtyServer::~TPtyServer()
{
    RemoveLink();
    if (Master >= 0)
        ::close(Master);
}

bool TPtyServer::Start(QString &error)
{
    Master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (Master < 0 || ::grantpt(Master) != 0 || ::unlockpt(Master) != 0) {
        error = u"cannot open a pseudo-terminal: "_s + ErrnoText();
        return false;
    }
    const char *name = ::ptsname(Master);
    if (!name) {
        error = u"cannot name the pseudo-terminal: "_s + ErrnoText();
        return false;
    }
    Slave = QString::fromLocal8Bit(name);
    // Raw mode before any client comes: a line discipline that echoes or edits would
    // mangle frames sent before the client sets its own mode. The slave is opened
    // only for this and closed again at once.
    const int slave = ::open(name, O_RDWR | O_NOCTTY);
    if (slave < 0) {
        error = u"cannot open %1: %2"_s.arg(Slave, ErrnoText());
        return false;
    }
    termios tio{};
    if (::tcgetattr(slave, &tio) == 0) {
        ::cfmakeraw(&tio);
        ::cfsetispeed(&tio, B115200);
        ::cfsetospeed(&tio, B115200);
        ::tcsetattr(slave, TCSANOW, &tio);
    }
    ::close(slave);
    ::fcntl(Master, F_SETFL, ::fcntl(Master, F_GETFL) | O_NONBLOCK);
    return true;
}

bool TPtyServer::MakeLink(const QString &path, QString &error)
{
    const QByteArray p = QFile::encodeName(path);
    struct stat st
    {
    };
    if (::lstat(p.constData(), &st) == 0) {
        if (!S_ISLNK(st.st_mode)) {
            error = u"%1 exists and is not a symbolic link; leaving it alone"_s.arg(path);
            return false;
        }
        ::unlink(p.constData());
    }
    if (::symlink(QFile::encodeName(Slave).constData(), p.constData()) != 0) {
        error = u"cannot make the link %1: %2"_s.arg(path, ErrnoText());
        return false;
    }
    Link = path;
    return true;
}

void TPtyServer::RemoveLink()
{
    if (Link.isEmpty())
        return;
    // Only our own link: another emulator may have taken the name meanwhile.
    if (QFileInfo(Link).symLinkTarget() == Slave)
        ::unlink(QFile::encodeName(Link).constData());
    Link.clear();
}

void TPtyServer::MoveLinkIfRestarting(qint64 nowNs)
{
    if (NextLink.isEmpty())
        return;
    const bool restarting = Emu->Mode(nowNs) == TReaderEmulator::TMode::Restarting;
    if (restarting && !LinkHidden) {
        RemoveLink();
        LinkHidden = true;
        Emu->Note(u"link removed while restarting"_s);
    } else if (!restarting && LinkHidden) {
        QString error;
        const QString path = NextLink;
        NextLink.clear();
        LinkHidden = false;
        Emu->Note(MakeLink(path, error) ? u"back as "_s + path : error);
    }
}

void TPtyServer::Serve(const std::atomic<bool> &stop)
{
    bool connected = false;
    QByteArray backlog; // answer bytes due but not yet taken by the pseudo-terminal
    char buf[4096];
    const auto hangUp = [&] {
        if (connected)
            Emu->Note(u"port closed"_s);
        connected = false;
        backlog.clear();
        Emu->DropOutput(); // nobody is listening: bytes on their way are lost
    };
    while (!stop.load()) {
        qint64 now = Emu->NowNs();
        MoveLinkIfRestarting(now);
        if (connected) {
            backlog += Emu->TakeArrived(now);
            if (!backlog.isEmpty()) {
                const ssize_t n = ::write(Master, backlog.constData(), size_t(backlog.size()));
                if (n > 0)
                    backlog.remove(0, n);
                else if (n < 0 && errno == EIO)
                    hangUp();
            }
        }
        // Wait for input, or until the next answer byte is due.
        const qint64 due = Emu->ArrivalOf(1);
        qint64 waitNs = RoundNs;
        if (!backlog.isEmpty())
            waitNs = NsPerMs;
        else if (connected && due >= 0)
            waitNs = qBound<qint64>(0, due - now, RoundNs);
        pollfd pfd{Master, POLLIN, 0};
        // poll counts whole milliseconds; a shorter wait is slept after a quick look.
        const int pollMs = waitNs >= 2 * NsPerMs ? int(waitNs / NsPerMs) : 0;
        const int ready = ::poll(&pfd, 1, pollMs);
        if (ready < 0) {
            if (errno != EINTR)
                std::this_thread::sleep_for(HangupPause);
            continue;
        }
        if (ready == 0) {
            if (pollMs == 0 && waitNs > 0)
                std::this_thread::sleep_for(std::chrono::nanoseconds(waitNs));
            continue;
        }
        if (pfd.revents & POLLIN) {
            const ssize_t n = ::read(Master, buf, sizeof buf);
            if (n > 0) {
                if (!connected)
                    Emu->Note(u"port opened"_s);
                connected = true;
                Emu->Receive(QByteArray(buf, int(n)), Emu->NowNs());
                continue;
            }
            if (n < 0 && (errno == EAGAIN || errno == EINTR))
                continue;
        }
        // EIO or a hang-up: no client holds the slave. Wait and look again.
        if (pfd.revents & (POLLHUP | POLLERR | POLLIN)) {
            hangUp();
            std::this_thread::sleep_for(HangupPause);
        }
    }
}

} // namespace tl

#endif
