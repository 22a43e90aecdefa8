// The port list follows the system's device notices in a program with windows: Windows
// sends WM_DEVICECHANGE to every top-level window when a port comes or goes.
#include "devices/portwatcher.h"

#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <windows.h>

using namespace tl;

class TestDeviceNotice : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void noticeRefreshesThePortList()
    {
        if (QGuiApplication::platformName() != QLatin1String("windows"))
            QSKIP("needs the system's own windows (-platform windows)");
        TPortWatcher watcher({});
        QWidget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy changed(&watcher, &TPortWatcher::PortsChanged);
        // DBT_DEVNODES_CHANGED: a device was added or removed.
        QVERIFY(::PostMessageW(reinterpret_cast<HWND>(window.winId()), WM_DEVICECHANGE, 0x0007, 0));
        QVERIFY(changed.wait(5000));
        QCOMPARE(changed.size(), 1);
    }
};

QTEST_MAIN(TestDeviceNotice)
#include "tst_devicenotice.moc"
