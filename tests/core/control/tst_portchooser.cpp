/*
 * Checks which port stays selected when the list of ports changes under the chooser. One
 * table-driven test refreshes the list twice, with an optional selection in between, and compares
 * entries, selection and signals. The other opens on a port, has the chooser remember it, swaps
 * the ports its source reports and asks it to find the same adapter again. In both, the signal
 * spies are attached only after the setup steps, so the counts cover just the step under test.
 */
#include "control/portchooser.h"
#include "lang/strings.h"
#include "link/serialport.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace tl;

namespace {

// Vendor, product and description are fixed, so two adapters made here differ only in name,
// location and serial number.
TPortInfo Adapter(const QString &name, const QString &serial)
{
    TPortInfo port;
    port.Name = name;
    port.SystemLocation = u"/dev/"_s + name;
    port.Description = u"TL-5410"_s;
    port.SerialNumber = serial;
    port.VendorId = 0x0403;
    port.ProductId = 0x6015;
    return port;
}

} // namespace

// The port list and its selection, without a system port: the list as given, the
// adapters from a fake source.
class TstPortChooser : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs the test once per row of the function with the same name plus _data; QFETCH
    // finds a column by its exact name and type.
    void selectionAcrossRefresh_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("select");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("selected");

        const QString acm0 = u"ttyACM0: TL-5410 "_s, acm1 = u"ttyACM1: TL-5420 "_s, usb0 = u"ttyUSB0: TL-5410 "_s;
        const QString none = Str(TStr::PortNotSelected);
        QTest::newRow("no ports") << QStringList{} << QString() << QStringList{} << QStringList{none} << none;
        QTest::newRow("sorted, first selected")
            << QStringList{} << QString() << QStringList{usb0, acm1, acm0} << QStringList{acm0, acm1, usb0} << acm0;
        // Selection goes by entry, not by position: usb0 moves from second to third place and
        // stays selected.
        QTest::newRow("selection kept") << QStringList{acm0, usb0} << usb0 << QStringList{usb0, acm1, acm0}
                                        << QStringList{acm0, acm1, usb0} << usb0;
        // The fallback is the first entry after sorting, acm0, although the new list was given
        // with acm1 first.
        QTest::newRow("selection gone") << QStringList{acm0, usb0} << usb0 << QStringList{acm1, acm0}
                                        << QStringList{acm0, acm1} << acm0;
        QTest::newRow("last port gone") << QStringList{acm0} << acm0 << QStringList{} << QStringList{none} << none;
        // A typed path, port name or emulator stays selected, listed or not.
        QTest::newRow("typed kept") << QStringList{acm0} << u"/dev/pts/7"_s << QStringList{acm0, acm1}
                                    << QStringList{acm0, acm1} << u"/dev/pts/7"_s;
        QTest::newRow("typed kept, no ports")
            << QStringList{acm0} << u"emu:TL-5410"_s << QStringList{} << QStringList{none} << u"emu:TL-5410"_s;
    }

    void selectionAcrossRefresh()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, select);
        QFETCH(QStringList, after);
        QFETCH(QStringList, items);
        QFETCH(QString, selected);

        TPortChooser chooser;
        chooser.PortInfoSource = {};
        chooser.RefreshPortList(before);
        if (!select.isEmpty()) {
            // Worked out before the call, because Select changes what Selected returns. With acm0
            // and usb0 listed, acm0 is selected already, so choosing usb0 must return true and
            // choosing acm0 false.
            const bool other = select != chooser.Selected();
            QCOMPARE(chooser.Select(select), other);
        }
        QVERIFY(!chooser.Select(chooser.Selected())); // the same again is no change
        const QStringList itemsBefore = chooser.Items();
        QSignalSpy listed(&chooser, &TPortChooser::PortListChanged);
        QSignalSpy shown(&chooser, &TPortChooser::PortSelected);
        chooser.RefreshPortList(after);

        QCOMPARE(chooser.Items(), items);
        QCOMPARE(chooser.Selected(), selected);
        // Depends on the selection, not on the list: with emu:TL-5410 typed and only the
        // placeholder listed, there is still a port.
        QCOMPARE(chooser.HasPort(), selected != Str(TStr::PortNotSelected));
        // The list is announced when it changed; the selection after every refresh.
        QCOMPARE(listed.count(), items == itemsBefore ? 0 : 1);
        QCOMPARE(shown.count(), 1);
        QCOMPARE(shown.first().first().toString(), selected);
    }

    void followReader_data()
    {
        QTest::addColumn<QString>("opened");         // the port the connection opened on
        QTest::addColumn<QList<TPortInfo>>("ports"); // the ports when the reconnect looks
        QTest::addColumn<QString>("followed");       // the port selected then

        // acm0 and acm1 are one adapter, serial S1, under two names; twin is another adapter, S2,
        // that took the name ttyACM1.
        const TPortInfo acm0 = Adapter(u"ttyACM0"_s, u"S1"_s), acm1 = Adapter(u"ttyACM1"_s, u"S1"_s);
        const TPortInfo twin = Adapter(u"ttyACM1"_s, u"S2"_s), bare = Adapter(u"ttyACM0"_s, QString());
        QTest::newRow("back under another name") << u"ttyACM0"_s << QList<TPortInfo>{acm1, twin} << u"ttyACM1"_s;
        QTest::newRow("back under its name") << u"ttyACM0"_s << QList<TPortInfo>{acm0, twin} << u"ttyACM0"_s;
        QTest::newRow("not back yet") << u"ttyACM0"_s << QList<TPortInfo>{twin} << u"ttyACM0"_s;
        // Only an adapter with a serial number is told apart from its twins.
        QTest::newRow("no serial number") << u"bare"_s << QList<TPortInfo>{acm1} << u"ttyACM0"_s;
        QTest::newRow("emulator") << u"emu:TL-5410"_s << QList<TPortInfo>{acm1} << u"emu:TL-5410"_s;
    }

    void followReader()
    {
        QFETCH(QString, opened);
        QFETCH(QList<TPortInfo>, ports);
        QFETCH(QString, followed);

        // "bare" is a marker, not a port name: it stands for ttyACM0 without a serial number. The
        // emulator row gets an S1 adapter too, which must not draw the selection away from the
        // emulator.
        QList<TPortInfo> now{Adapter(u"ttyACM0"_s, opened == u"bare"_s ? QString() : u"S1"_s)};
        TPortChooser chooser;
        // Captured by reference, so assigning to now later changes what the chooser sees. It is
        // declared before the chooser and so outlives it.
        chooser.PortInfoSource = [&now] { return now; };
        const QString entry = opened.startsWith(u"emu:"_s) ? opened : PortEntryFor(now.first());
        chooser.RefreshPortList({entry});
        QCOMPARE(chooser.Selected(), entry);
        // Has to come before the swap below, while the source still reports the adapter under the
        // name it was opened by.
        chooser.RememberOpenedPort();

        now = ports;
        QSignalSpy shown(&chooser, &TPortChooser::PortSelected);
        chooser.FollowReader();
        QCOMPARE(PortNameOf(chooser.Selected()), followed);
        QVERIFY(chooser.Items().contains(chooser.Selected()));
        // Unlike a refresh, following signals only a real change: ttyACM0 to ttyACM1 gives one
        // signal, staying on ttyACM0 none.
        QCOMPARE(shown.count(), PortNameOf(entry) == followed ? 0 : 1);
        // Followed once, it is the port remembered: a second look changes nothing.
        chooser.FollowReader();
        QCOMPARE(PortNameOf(chooser.Selected()), followed);
    }
};

// Runs on a QCoreApplication, so no display is needed. The moc include must follow the class, as
// its Q_OBJECT is in a source file.
QTEST_GUILESS_MAIN(TstPortChooser)
#include "tst_portchooser.moc"
