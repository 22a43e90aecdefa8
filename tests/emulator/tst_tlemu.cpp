// tlemu on a real pseudo-terminal, reached through the real serial port.
#include "frames.h"
#include "link/frame.h"
#include "link/framelink.h"
#include "link/qtserialport.h"
#include "settings/deviceinfo.h"
#include "tlemuprocess.h"
#include "util/hexutil.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace tl;

namespace {

// Runs the emulator program as a separate process and checks it from outside: serial traffic over
// its pseudo-terminal, the trace file, the link and the exit codes. The serial tests share one
// path: start the process, open the port, send "#BIN\r" to leave text mode, then ask for the
// identity and read the type out of the answer. The other tests start the program with arguments
// it must refuse and look at its exit code and error output. Each test starts its own process, so
// no emulator state passes between them.
QString TlemuPath()
{
    return qEnvironmentVariable("TLEMU");
}

// Sends the identity request and returns the answer frame; empty when none came good.
QByteArray AskIdentity(SerialPort &port)
{
    // On the wire this is C0 02 04 01 06 FA E5: the count 01 covers the single byte 06, and the
    // last two bytes are the CRC.
    const QByteArray f = test::MakeFrame(0x04, QByteArray(1, '\x06'));
    if (!WriteStaff(port, reinterpret_cast<const quint8 *>(f.constData()), int(f.size()), true, 1000))
        return QByteArray();
    quint8 buf[MaxFrameBytes] = {};
    int length = 0;
    if (!ReadPkt(port, buf, MaxFrameBytes, 1000, length))
        return QByteArray();
    return QByteArray(reinterpret_cast<const char *>(buf), length);
}

QString TypeOf(const QByteArray &answer)
{
    TDeviceInfo info;
    // Drops six leading bytes and the two CRC bytes. With a count of 3C (60) the frame has 66
    // bytes, so 58 are left for the device info.
    info.SetDevInfoStr(BytesToHex(answer.mid(6, answer.size() - 8)));
    return FieldText(info.Name);
}

} // namespace

class TestTlemu : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // A skip in initTestCase skips the whole class, so a run without the variable does not
        // count as a failure.
        if (TlemuPath().isEmpty())
            QSKIP("TLEMU is not set (run through ctest)");
#if !defined(Q_OS_UNIX)
        QSKIP("pseudo-terminals need Linux or macOS");
#endif
    }

    void answersOnThePseudoTerminal()
    {
        QTemporaryDir dir;
        const QString link = dir.filePath(u"reader"_s);
        const QString tracePath = dir.filePath(u"trace.txt"_s);
        // Declared after the temporary directory, so it is destroyed first, while the directory
        // holding its link and trace still exists.
        test::TTlemu tlemu;
        QVERIFY(tlemu.Start({u"--model"_s, u"TL-5410"_s, u"--link"_s, link, u"--trace"_s, tracePath}));
        const QString slave = tlemu.Port();
        QVERIFY(slave.startsWith(u"/dev/"_s));
        QCOMPARE(QFileInfo(link).symLinkTarget(), slave);

        TQtSerialPort port;
        QVERIFY2(port.Open(link), qPrintable(port.ErrorText()));
        port.SetTimeouts(TPortTimeouts::Exchange());
        int written = 0;
        // The length 5 leaves out the terminating zero; only "#BIN" and the carriage return go
        // out.
        QVERIFY(port.Write(reinterpret_cast<const quint8 *>("#BIN\r"), 5, written));
        QByteArray answer = AskIdentity(port);
        QVERIFY(!answer.isEmpty());
        // Byte 4, the first one the count covers, repeats the 06 of the request.
        QCOMPARE(quint8(answer[4]), 0x06);
        QCOMPARE(TypeOf(answer), u"MIFARE"_s);

        // The configurator closes and reopens the port: the reader is still there.
        port.Close();
        QTest::qWait(100);
        QVERIFY2(port.Open(link), qPrintable(port.ErrorText()));
        port.SetTimeouts(TPortTimeouts::Exchange());
        QVERIFY(port.Write(reinterpret_cast<const quint8 *>("#BIN\r"), 5, written));
        answer = AskIdentity(port);
        QCOMPARE(TypeOf(answer), u"MIFARE"_s);
        port.Close();

        tlemu.Process().terminate();
        QVERIFY(tlemu.Process().waitForFinished(10000));
        // A process killed by an unhandled signal would give CrashExit, so this shows that the
        // emulator catches the termination request and shuts down itself.
        QCOMPARE(tlemu.Process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(tlemu.Process().exitCode(), 0);
        // exists() follows links and is false for a dangling one, so isSymLink() is needed to
        // prove that the link itself is gone.
        QVERIFY(!QFileInfo::exists(link) && !QFileInfo(link).isSymLink());

        QFile trace(tracePath);
        QVERIFY(trace.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(trace.readAll());
        // One request and one answer per session, and there were two sessions. The trace is read
        // only after the process has ended, so it is complete.
        QCOMPARE(text.count(u"IN    C0 02 04 01 06 FA E5"_s), 2);
        QCOMPARE(text.count(u"OUT   C0 02 04 3C 06 00"_s), 2);
    }

    void faultSwitchesReachTheReader()
    {
        test::TTlemu tlemu;
        QVERIFY(tlemu.Start({u"--model"_s, u"TL-5320"_s, u"--drop"_s, u"1"_s, u"--no-pacing"_s}));
        TQtSerialPort port;
        QVERIFY2(port.Open(tlemu.Port()), qPrintable(port.ErrorText()));
        port.SetTimeouts(TPortTimeouts::Exchange());
        int written = 0;
        port.Write(reinterpret_cast<const quint8 *>("#BIN\r"), 5, written);
        // With a drop count of 1 the first answer is lost and the second request gets through, so
        // the order of these two calls matters.
        QVERIFY(AskIdentity(port).isEmpty());
        QCOMPARE(TypeOf(AskIdentity(port)), u"TL-5320"_s);
        port.Close();
        tlemu.Process().terminate();
        QVERIFY(tlemu.Process().waitForFinished(10000));
    }

    void leavesOtherFilesAlone()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"precious"_s);
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("keep me");
        f.close();
        QProcess tlemu;
        tlemu.start(TlemuPath(), {u"--link"_s, path});
        QVERIFY(tlemu.waitForFinished(10000));
        // A refused link path ends with 1, while the usage errors below end with 2.
        QCOMPARE(tlemu.exitCode(), 1);
        QVERIFY(tlemu.readAllStandardError().contains("not a symbolic link"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("keep me"));
    }

    void usageErrors_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("unknown switch") << QStringList{u"--bogus"_s};
        QTest::newRow("missing value") << QStringList{u"--model"_s};
        // Zero is refused, although 1 is a valid count in the test above.
        QTest::newRow("bad count") << QStringList{u"--drop"_s, u"0"_s};
        QTest::newRow("bad error code") << QStringList{u"--error=3"_s};
        QTest::newRow("value on a flag") << QStringList{u"--no-pacing=yes"_s};
        QTest::newRow("stray word") << QStringList{u"TL-5410"_s};
    }
    void usageErrors()
    {
        QFETCH(QStringList, args);
        QProcess tlemu;
        tlemu.start(TlemuPath(), args);
        QVERIFY(tlemu.waitForFinished(10000));
        QCOMPARE(tlemu.exitCode(), 2);
        QVERIFY(tlemu.readAllStandardOutput().isEmpty());
        QVERIFY(!tlemu.readAllStandardError().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestTlemu)
#include "tst_tlemu.moc"
