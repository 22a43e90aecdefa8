// The Windows serial port against a reader on a real COM port: scripts/windows-test maps
// a tlemu pseudo-terminal as one under wine and names it in TL_TEST_COM_PORT.
#include "link/winserialport.h"
#include "protocol/requestframe.h"

#include <QTest>
#include <QThread>

#include <windows.h>

using namespace Qt::StringLiterals;
using namespace tl;

class TestWinSerialPort : public QObject
{
    Q_OBJECT
    QString Port;

    // Reads until `count` bytes came or a read brings nothing more.
    static QByteArray ReadUpTo(TWinSerialPort &port, int count)
    {
        QByteArray bytes(count, '\0');
        int have = 0;
        while (have < count) {
            int got = 0;
            if (!port.Read(reinterpret_cast<quint8 *>(bytes.data()) + have, count - have, got) || got == 0)
                break;
            have += got;
        }
        return bytes.left(have);
    }

private Q_SLOTS:
    void initTestCase()
    {
        Port = qEnvironmentVariable("TL_TEST_COM_PORT");
        if (Port.isEmpty())
            QSKIP("TL_TEST_COM_PORT names no COM port with a reader behind it");
    }

    void devicePath()
    {
        QCOMPARE(TWinSerialPort::DevicePath(u"COM7"_s), u"\\\\.\\COM7"_s);
        QCOMPARE(TWinSerialPort::DevicePath(u"COM12"_s), u"\\\\.\\COM12"_s);
        QCOMPARE(TWinSerialPort::DevicePath(u"\\\\.\\COM3"_s), u"\\\\.\\COM3"_s);
    }

    void missingPort()
    {
        TWinSerialPort port;
        QVERIFY(!port.Open(u"COM231"_s));
        QVERIFY(!port.Busy());
        QVERIFY(!port.IsOpen());
        QVERIFY2(!port.ErrorText().isEmpty(), "a failed open says why");
    }

    // The link's answer: the identity request, then its answer within the exchange time-out;
    // with nothing to read, an idle read returns at once and an exchange read after its time.
    void exchange()
    {
        TWinSerialPort port;
        QVERIFY2(port.Open(Port), qPrintable(port.ErrorText()));
        port.SetTimeouts(TPortTimeouts::Idle());
        port.Purge();
        int written = 0;
        QVERIFY(port.Write(reinterpret_cast<const quint8 *>("#BIN\r"), 5, written));
        QCOMPARE(written, 5);
        QThread::msleep(100);
        quint8 buffer[257];
        int got = -1;
        QVERIFY(port.Read(buffer, sizeof buffer, got));
        QCOMPARE(got, 0);

        const TRequestFrame frame = ComposeRequestFrame(u"02"_s, IdentityRequest());
        QVERIFY(frame.Valid);
        port.SetTimeouts(TPortTimeouts::Exchange());
        QVERIFY(
            port.Write(reinterpret_cast<const quint8 *>(frame.Bytes.constData()), int(frame.Bytes.size()), written));
        QCOMPARE(written, int(frame.Bytes.size()));
        const QByteArray header = ReadUpTo(port, 4);
        QCOMPARE(header.size(), 4);
        QCOMPARE(quint8(header[0]), quint8(0xC0));
        QCOMPARE(quint8(header[2]), quint8(0x04));

        port.SetTimeouts(TPortTimeouts::Exchange(300));
        ReadUpTo(port, 512); // the rest of the answer
        QVERIFY(port.Read(buffer, 4, got));
        QCOMPARE(got, 0);
    }

    // One program at a time: a second open of the same port is refused as busy.
    void busy()
    {
        // Windows' serial drivers let one handle at a time have a port; wine's stand-in for
        // them does not, so there this is the real system's to show.
        if (::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version"))
            QSKIP("wine lets a serial port be opened twice");
        TWinSerialPort first;
        QVERIFY2(first.Open(Port), qPrintable(first.ErrorText()));
        TWinSerialPort second;
        QVERIFY(!second.Open(Port));
        QVERIFY2(second.Busy(), qPrintable(second.ErrorText()));
        first.Close();
        QVERIFY2(second.Open(Port), qPrintable(second.ErrorText()));
    }
};

QTEST_GUILESS_MAIN(TestWinSerialPort)
#include "tst_winserialport.moc"
