// A reader that comes back from its restart under another port name is found again by
// the adapter it was opened on: the controller over the real serial port code against a
// tlemu that moves its link at the restart.
#include "control/readercontroller.h"
#include "devices/devlist.h"
#include "scriptedprompter.h"
#include "tlemuprocess.h"
#include "waitfor.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace tl;

class TestFollowReader : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void comesBackUnderNewName_data()
    {
        QTest::addColumn<QString>("serial");
        QTest::addColumn<bool>("followed");
        QTest::newRow("adapter with a serial number") << u"A5012345"_s << true;
        // Twins without a serial number cannot be told apart: no guessing.
        QTest::newRow("adapter without one") << QString() << false;
    }
    void comesBackUnderNewName()
    {
        QFETCH(QString, serial);
        QFETCH(bool, followed);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString before = dir.filePath(u"ttyACM0"_s), after = dir.filePath(u"ttyACM1"_s);
        test::TTlemu emu;
        QVERIFY(emu.Start(test::FastTlemuSwitches() + QStringList{u"--link"_s, before, u"--comeback-link"_s, after}));

        test::TScriptedPrompter prompter;
        TReaderController c(prompter);
        // The system's list: whichever of the two names exists, the same adapter behind
        // it, and another reader's adapter beside it.
        c.PortInfoSource = [&] {
            QList<TPortInfo> ports{{u"ttyUSB7"_s, u"/dev/ttyUSB7"_s, u"VERTO TL-5310"_s, u"OTHER"_s, 0x0403, 0x6001}};
            for (const QString &path : {before, after})
                if (QFileInfo::exists(path))
                    ports.append({path, path, u"VERTO TL-5410"_s, serial, 0x0403, 0x6001});
            return ports;
        };
        int readsOk = 0, readsFailed = 0;
        connect(&c, &TReaderController::ActionEnded, this,
                [&](quint32, TReaderController::TAction action, bool ok, const QString &) {
                    if (action == TReaderController::TAction::Read)
                        ++(ok ? readsOk : readsFailed);
                });
        bool gaveUp = false;
        connect(&c, &TReaderController::ReconnectEnded, this, [&](bool connected) { gaveUp = !connected; });

        c.SelectPort(before);
        c.TurnCOM();
        TL_WAIT_COMPARE(readsOk, 1, 15000);
        c.WriteSettingsAndScens();
        if (followed) {
            TL_WAIT_COMPARE(readsOk, 2, 20000);
            QCOMPARE(PortNameOf(c.SelectedPort()), after);
            QVERIFY(c.PortItems().contains(c.SelectedPort()));
            QVERIFY(c.Connected());
            QCOMPARE(c.DevName(), u"TL-5410"_s);
        } else {
            TL_WAIT_VERIFY(gaveUp, 20000);
            QCOMPARE(PortNameOf(c.SelectedPort()), before);
            QVERIFY(!c.Connected());
            QCOMPARE(readsOk, 1);
        }
        QCOMPARE(readsFailed, 0);
    }
};

QTEST_GUILESS_MAIN(TestFollowReader)
#include "tst_follow_reader.moc"
