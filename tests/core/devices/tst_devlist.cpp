/*
 * Checks how serial ports are named, listed and recognised again. A friendly name such as "Text
 * (COM3)" becomes the list entry "COM3: Text ", and PortNameOf takes the port back out of the
 * entry, so the two formats have to change together. Port records are matched either by where the
 * port is now or by the adapter's identity, which is what finds a reader after its port number has
 * changed. Most inputs are made up; the emulator test does query the machine's own ports.
 */
#include "devices/devlist.h"
#include "link/serialport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace tl;

class TestDevList : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void deviceName_data()
    {
        // An empty entry means that no port could be read from the name; such a name is left out
        // of the list even when all ports are asked for.
        QTest::addColumn<QString>("friendly");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("listedByDefault");
        // The blank before the parenthesis stays, which is why entries end in one.
        QTest::newRow("reader") << u"VERTO TL-5320 (COM12)"_s << u"COM12: VERTO TL-5320 "_s << true;
        QTest::newRow("other port") << u"Communications Port (COM1)"_s << u"COM1: Communications Port "_s << false;
        QTest::newRow("printer") << u"Printer Port (LPT1)"_s << QString() << false;
        // The search stops at the first pair, which holds USB, and does not go on to the COM5
        // after it.
        QTest::newRow("first parentheses win") << u"VERTO TL (USB) (COM5)"_s << QString() << false;
        QTest::newRow("not an integer") << u"VERTO TL (COM5a)"_s << QString() << false;
        QTest::newRow("no parentheses") << u"VERTO TL COM5"_s << QString() << false;
        QTest::newRow("closing first") << u"VERTO TL )COM5("_s << QString() << false;
        // The default filter compares the prefix with its case. The port is still readable, so the
        // entry appears when all are listed.
        QTest::newRow("lower-case prefix") << u"verto tl-5410 (COM3)"_s << u"COM3: verto tl-5410 "_s << false;
        // 250 characters and the 7 of the port part make 257; the result is no entry at all, not a
        // shortened one.
        QTest::newRow("too long for the buffer") << QString(250, u'x') + u" (COM3)"_s << QString() << false;
        QTest::newRow("linux acm") << u"VERTO TL-5410 (ttyACM0)"_s << u"ttyACM0: VERTO TL-5410 "_s << true;
        QTest::newRow("linux usb serial") << u"USB Serial (ttyUSB1)"_s << u"ttyUSB1: USB Serial "_s << false;
        // The bare word tty is no port; the accepted Linux names go on with ACM or USB and a
        // number.
        QTest::newRow("not a port name") << u"VERTO TL (tty)"_s << QString() << false;
    }
    void deviceName()
    {
        QFETCH(QString, friendly);
        QFETCH(QString, entry);
        QFETCH(bool, listedByDefault);
        QCOMPARE(GetDeviceName(friendly), entry);
        // The flag switches between readers only and every name with a readable port.
        QCOMPARE(FilterDeviceNames({friendly}, false), listedByDefault ? QStringList{entry} : QStringList{});
        QCOMPARE(FilterDeviceNames({friendly}, true), entry.isEmpty() ? QStringList{} : QStringList{entry});
    }

    void portNameOf()
    {
        // In all these cases the name ends at a colon followed by a blank, or at the end of the
        // text. Colons without a blank, as in emu:TL-5410 or error=03:83, belong to the name.
        QCOMPARE(PortNameOf(u"COM7: VERTO TL-5410 "_s), u"COM7"_s);
        QCOMPARE(PortNameOf(u" emu:TL-5410: VERTO TL-5410 (emulator) "_s), u"emu:TL-5410"_s);
        QCOMPARE(PortNameOf(u"/dev/pts/3"_s), u"/dev/pts/3"_s);
        // A path's own colons stay in it; a port folder's entry names the path first.
        QCOMPARE(PortNameOf(u"/dev/serial/by-path/pci-0000:00:14.0-usb-0:1:1.0"_s),
                 u"/dev/serial/by-path/pci-0000:00:14.0-usb-0:1:1.0"_s);
        QCOMPARE(PortNameOf(u"/tmp/ports/pci-0000:00:14.0: pci-0000:00:14.0 "_s), u"/tmp/ports/pci-0000:00:14.0"_s);
        QCOMPARE(PortNameOf(u"emu:TL-5310"_s), u"emu:TL-5310"_s);
        QCOMPARE(PortNameOf(u"emu:TL-5410?error=03:83"_s), u"emu:TL-5410?error=03:83"_s);
        QCOMPARE(PortNameOf(u"emu:TL-5410?error=03:83: VERTO TL-5410 (emulator) "_s), u"emu:TL-5410?error=03:83"_s);
    }

    void emulatorsListedOnRequest()
    {
        const QStringList all = ListComDevices(false, true);
        QVERIFY(all.contains(u"emu:TL-5410: VERTO TL-5410 (emulator) "_s));
        // The entries are joined so that one search finds the prefix in any of them. Real ports
        // differ from machine to machine, so nothing is said about those.
        QVERIFY(!ListComDevices(false, false).join(u'|').contains(u"emu:"_s));
    }

    // The port opened is found by its name, its system location or a link to it; the
    // adapter is found again only by its serial number with the same vendor and product.
    void portIdentity()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString device = dir.filePath(u"ttyACM0"_s), link = dir.filePath(u"by-id-reader"_s);
        // An ordinary file stands in for the device, since the link needs an existing target to
        // resolve to.
        QFile f(device);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        QVERIFY(QFile::link(device, link));
        const tl::TPortInfo reader{u"ttyACM0"_s, device, u"VERTO TL-5410"_s, u"A5012345"_s, 0x0403, 0x6001};
        // Same description, vendor and product as the reader, and placed first in the list. A
        // match on those alone would return this one.
        const tl::TPortInfo twin{u"ttyACM1"_s, u"/dev/ttyACM1"_s, u"VERTO TL-5410"_s, u"A5099999"_s, 0x0403, 0x6001};
        const QList<tl::TPortInfo> ports{twin, reader};
        QStringList names{u"ttyACM0"_s, device};
#if defined(Q_OS_UNIX)
        names << link; // a symbolic link, as /dev/serial/by-id holds them (a shortcut on Windows)
#endif
        // value_or supplies an empty record when nothing is found, so the comparison fails cleanly
        // instead of reading an empty optional.
        for (const QString &name : std::as_const(names))
            QCOMPARE(tl::PortInfoFor(ports, name).value_or(tl::TPortInfo{}).SerialNumber, u"A5012345"_s);
        QVERIFY(!tl::PortInfoFor(ports, dir.filePath(u"ttyACM9"_s)));
        QVERIFY(!tl::PortInfoFor(ports, QString()));

        const tl::TPortInfo renumbered{u"ttyACM4"_s, u"/dev/ttyACM4"_s, u"VERTO TL-5410"_s, u"A5012345"_s, 0x0403,
                                       0x6001};
        // The port name and location have changed, but serial number, vendor and product agree,
        // and that is enough.
        QCOMPARE(tl::FindSameAdapter({twin, renumbered}, reader).value_or(tl::TPortInfo{}).Name, u"ttyACM4"_s);
        tl::TPortInfo otherMaker = renumbered;
        otherMaker.VendorId = 0x10C4;
        QVERIFY(!tl::FindSameAdapter({twin, otherMaker}, reader));
        tl::TPortInfo noSerial = reader;
        noSerial.SerialNumber.clear();
        // Two empty serial numbers are equal but identify nothing, so even a record compared with
        // itself gives no match.
        QVERIFY(!tl::FindSameAdapter({noSerial}, noSerial));
        QCOMPARE(tl::PortEntryFor(renumbered), u"ttyACM4: VERTO TL-5410 "_s);
        // With no description the entry is the bare name, without a colon, and PortNameOf would
        // return it unchanged.
        QCOMPARE(tl::PortEntryFor({link, link, QString(), QString(), 0, 0}), link);
    }

    // Windows names an adapter by its instance id; what follows a renumbered reader is
    // read from it.
    void adapterIds_data()
    {
        QTest::addColumn<QString>("instanceId");
        QTest::addColumn<int>("vendor");
        QTest::addColumn<int>("product");
        QTest::addColumn<QString>("serial");
        // Here the serial number is the last part of the id.
        QTest::newRow("usb cdc") << u"USB\\VID_0483&PID_5740\\204F3A6B5431"_s << 0x0483 << 0x5740 << u"204F3A6B5431"_s;
        // This form joins its fields with plus signs and has the serial number as the third of
        // them; the final 0000 is not part of it.
        QTest::newRow("ftdi") << u"FTDIBUS\\VID_0403+PID_6001+A5012345A\\0000"_s << 0x0403 << 0x6001 << u"A5012345A"_s;
        // A last part with ampersands is generated by Windows from where the adapter is plugged
        // in. It would change with the socket, so it must not pass for a serial number.
        QTest::newRow("made-up number") << u"USB\\VID_1A86&PID_7523\\5&2C6C6F3A&0&2"_s << 0x1A86 << 0x7523 << QString();
        QTest::newRow("built-in port") << u"ACPI\\PNP0501\\0"_s << 0 << 0 << QString();
    }
    void adapterIds()
    {
        QFETCH(QString, instanceId);
        QFETCH(int, vendor);
        QFETCH(int, product);
        QFETCH(QString, serial);
        TPortInfo port;
        ReadAdapterIds(instanceId, port);
        QCOMPARE(int(port.VendorId), vendor);
        QCOMPARE(int(port.ProductId), product);
        QCOMPARE(port.SerialNumber, serial);
    }

    // A port whose system gives it a friendly name of its own is listed by that name.
    void ownFriendlyName()
    {
        // The two blanks tell the sources apart: the friendly name has two, while an entry built
        // from the description has one.
        TPortInfo port{u"COM7"_s, u"\\\\.\\COM7"_s, u"VERTO TL-5410"_s, QString(), 0, 0, u"VERTO TL-5410  (COM7)"_s};
        QCOMPARE(PortEntryFor(port), u"COM7: VERTO TL-5410  "_s);
        port.FriendlyName.clear();
        QCOMPARE(PortEntryFor(port), u"COM7: VERTO TL-5410 "_s);
    }
};

// No application object is created, so code reached from these tests cannot count on an event
// loop.
QTEST_APPLESS_MAIN(TestDevList)
#include "tst_devlist.moc"
