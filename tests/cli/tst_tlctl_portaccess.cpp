// tlctl against a port this user may not open, through the real serial port code.
// Root may open anything, so as root the run drops to the unprivileged "nobody".
#include "lang/strings.h"
#include "tlctlrun.h"
#include "tlemuprocess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSerialPort>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace tl;

class TestTlctlPortAccess : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir Dir;
    QString Program;         // tlctl, or setpriv running tlctl as nobody
    QStringList ProgramArgs; // what comes before tlctl's own arguments
    QString Device;          // a "device" this user may not open
    QString DeviceGroup;

    QString LogText() const
    {
        QFile log(Dir.filePath(u"Pultset.log"_s));
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(Dir.isValid());
        // Everyone may pass through the folder and read the copy of tlctl in it: the
        // build tree need not be reachable for nobody.
        QVERIFY(QFile::setPermissions(Dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                      QFile::ReadOther | QFile::ExeOther | QFile::ReadGroup |
                                                      QFile::ExeGroup));
        const QString tlctl = Dir.filePath(u"tlctl"_s);
        QVERIFY(QFile::copy(qEnvironmentVariable("TLCTL"), tlctl));

        Device = Dir.filePath(u"ttyACM9"_s);
        QFile dev(Device);
        QVERIFY(dev.open(QIODevice::WriteOnly));
        dev.close();
        if (::geteuid() == 0) {
            const QString setpriv = QStandardPaths::findExecutable(u"setpriv"_s);
            if (setpriv.isEmpty())
                QSKIP("running as root and setpriv (util-linux) is missing: cannot drop to an unprivileged user");
            // A serial device as Debian has them: root's, group dialout, rw for both.
            const struct group *dialout = ::getgrnam("dialout");
            if (!dialout)
                QSKIP("no dialout group on this system");
            QCOMPARE(::chown(QFile::encodeName(Device).constData(), 0, dialout->gr_gid), 0);
            QCOMPARE(::chmod(QFile::encodeName(Device).constData(), 0660), 0);
            DeviceGroup = u"dialout"_s;
            Program = setpriv;
            ProgramArgs = {u"--reuid=65534"_s, u"--regid=65534"_s, u"--clear-groups"_s, tlctl};
        } else {
            QCOMPARE(::chmod(QFile::encodeName(Device).constData(), 0), 0);
            DeviceGroup = QFileInfo(Device).group();
            Program = tlctl;
        }

        // The log on at its finest level, into a file anyone may write.
        QDir(Dir.path()).mkpath(u"config/ZVB"_s);
        QFile conf(Dir.filePath(u"config/ZVB/Logging.conf"_s));
        QVERIFY(conf.open(QIODevice::WriteOnly));
        conf.write("[Pultset.log]\nMaxLevel=9\nMode=0\n");
        conf.close();
        QFile log(Dir.filePath(u"Pultset.log"_s));
        QVERIFY(log.open(QIODevice::WriteOnly));
        log.close();
        QVERIFY(QFile::setPermissions(log.fileName(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                                          QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther));
        for (const QString &d : {u"config"_s, u"config/ZVB"_s})
            QFile::setPermissions(Dir.filePath(d), QFileInfo(Dir.path()).permissions());
        QFile::setPermissions(conf.fileName(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(Dir.filePath(u"config"_s)));
        qputenv("TLCONF_LOG_DIR", QFile::encodeName(Dir.path()));
        qputenv("HOME", QFile::encodeName(Dir.path()));
    }

    // A port that is there but forbidden says so and names the fix; a missing one keeps
    // the inactive-port message. Both end with exit code 3.
    void deniedPortNamesTheFix()
    {
        const test::TRun r = test::RunProgram(Program, ProgramArgs + QStringList{u"--port"_s, Device, u"info"_s});
        QCOMPARE(r.Code, 3);
        const QString expected = Str(TStr::PortAccessDenied).arg(Device, DeviceGroup);
        QVERIFY2(r.Err.contains(expected), qPrintable(r.Err));
        QVERIFY2(!r.Err.contains(Str(TStr::PortOpenError)), qPrintable(r.Err));
        // The log keeps the system's own reason and what the device looked like.
        const QString log = LogText();
        QVERIFY2(log.contains(u"cannot be opened, err="_s + qt_error_string(EACCES)), qPrintable(log));
        QVERIFY2(log.contains(u"group "_s + DeviceGroup), qPrintable(log));
    }

    void missingPortKeepsTheInactiveMessage()
    {
        const QString missing = Dir.filePath(u"ttyACM404"_s);
        const test::TRun r = test::RunProgram(Program, ProgramArgs + QStringList{u"--port"_s, missing, u"info"_s});
        QCOMPARE(r.Code, 3);
        QVERIFY2(r.Err.contains(Str(TStr::PortOpenError).trimmed()), qPrintable(r.Err));
        QVERIFY2(!r.Err.contains(u"usermod"_s), qPrintable(r.Err));
    }

    // Qt words a port held by another program like a forbidden one: it says the port is
    // busy, and does not send the user off to join a group.
    void busyPortSaysBusy()
    {
        test::TTlemu emu;
        QVERIFY(emu.Start({u"--no-pacing"_s}));
        const QString pty = emu.Port();
        QSerialPort holder(pty);
        QVERIFY2(holder.open(QIODevice::ReadWrite), qPrintable(holder.errorString()));
        const test::TRun r = test::Tlctl({u"--port"_s, pty, u"info"_s});
        holder.close();
        emu.Stop();
        QCOMPARE(r.Code, 3);
        QVERIFY2(r.Err.contains(Str(TStr::PortBusy).arg(pty)), qPrintable(r.Err));
        QVERIFY2(!r.Err.contains(u"usermod"_s), qPrintable(r.Err));
    }
};

QTEST_GUILESS_MAIN(TestTlctlPortAccess)
#include "tst_tlctl_portaccess.moc"
