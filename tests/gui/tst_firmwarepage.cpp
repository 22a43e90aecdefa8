#include "emulatorport.h"
#include "firmwarepage.h"
#include "guitest.h"
#include "lang/strings.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>

using namespace Qt::StringLiterals;
using namespace tl;

namespace {

const QString EmuPort = u"emu:TL-5310?no-pacing"_s;

} // namespace

class TestFirmwarePage : public QObject, private TWindowFixture<>
{
    Q_OBJECT
private:
    TFirmwarePage &Page() { return *Find<TFirmwarePage>(*Window, u"pFirmware"_s); }
    QPushButton *Reset() { return Find<QPushButton>(Page(), u"Reset"_s); }
    QLabel *Note() { return Find<QLabel>(Page(), u"NotConnectedNote"_s); }
    QStringList LogInfo() const { return Window->Controller().LogInfo(); }

private Q_SLOTS:
    void initTestCase() { InstallEmulatorPorts(); }
    void init()
    {
        Begin();
        Make({u"/d"_s});
    }
    void cleanup() { End(); }

    void controls()
    {
        QCOMPARE(Find<QGroupBox>(Page(), u"pInstruction"_s)->title(), u" Инструкция для обновления прошивки "_s);
        QCOMPARE(Find<QLabel>(Page(), u"JvL1"_s)->text(), u"1. Нажмите на кнопку \"Обновить прошивку\";"_s);
        QCOMPARE(Find<QLabel>(Page(), u"JvL6"_s)->text(),
                 u"4. Переподключите питание USB для дальнейшей работы со считывателем."_s);
        QCOMPARE(Reset()->text(), u"Обновить прошивку"_s);
        QVERIFY(Reset()->isEnabled());
        QVERIFY(Note()->isHidden());
    }

    // Without a reader nothing is asked and nothing sent: the page says a reader must be
    // connected.
    void notConnected()
    {
        const int before = LogInfo().size();
        Reset()->click();
        QCOMPARE(Prompter->Questions, QStringList{});
        QCOMPARE(LogInfo().size(), before);
        QVERIFY(!Note()->isHidden());
        QCOMPARE(Window->Controller().StatusMode(), TReaderController::TMode::Disconnected);
        Find<QTabWidget>(*Window, u"Pages"_s)->setCurrentWidget(&Page());
        Shot(*Window, u"firmware"_s);
    }

    // With a reader: No sends nothing; Yes queues the reset twice with the two lines, the
    // reader turns into a disk, and the reconnect that follows ends in what to do next,
    // whether the port goes with the reader or stays (a pseudo-terminal, some adapters).
    void connected_data()
    {
        QTest::addColumn<QString>("port");
        QTest::newRow("port goes") << EmuPort;
        QTest::newRow("port stays") << EmuPort + u"&port-stays"_s;
    }
    void connected()
    {
        QFETCH(QString, port);
        ConnectWindow(*Window, port);
        Prompter->Infos.clear();
        Find<QLineEdit>(*Window, u"addr"_s)->setText(u"07"_s);
        const int before = LogInfo().size();
        Prompter->Answer = false;
        Reset()->click();
        QCOMPARE(Prompter->Questions, QStringList{Str(TStr::FirmwareConfirm)});
        QCOMPARE(LogInfo().size(), before);

        TReaderController &c = Window->Controller();
        QSignalSpy reconnects(&c, &TReaderController::ReconnectEnded);
        Prompter->Answer = true;
        Reset()->click();
        QVERIFY(Note()->isHidden());
        const QStringList lines = LogInfo().mid(before);
        QCOMPARE(lines.size(), 4);
        QVERIFY(lines[0].startsWith(Str(TStr::CommandSent) + u"C002050105"_s));
        QCOMPARE(lines[1], Str(TStr::FirmwareUpdateStart));
        QCOMPARE(lines[2], lines[0]);
        QCOMPARE(lines[3], Str(TStr::FirmwareUpdateEnd));
        QCOMPARE(Find<QLineEdit>(*Window, u"addr"_s)->text(), u"02"_s);
        QCOMPARE(Find<QPlainTextEdit>(*Window, u"LogInfo"_s)->toPlainText().split(u'\n').mid(before), lines);

        TL_WAIT_COMPARE(reconnects.size(), 1, 10000);
        QCOMPARE(reconnects.first().first().toBool(), false);
        // The reader in its firmware disk is the expected end: what to do next, no error.
        TL_WAIT_VERIFY(Prompter->Infos.contains(Str(TStr::FirmwareDiskMode)), 5000);
        QVERIFY(Prompter->Infos.last().contains(Str(TStr::FirmwareDiskMode)));
        QCOMPARE(Prompter->Infos.count(Str(TStr::FirmwareDiskMode)), 1);
        QVERIFY(Prompter->Errors.isEmpty());
        TL_WAIT_COMPARE(Find<QLabel>(*Window, u"l_Mode"_s)->text(), Str(TStr::NotConnected), 5000);
        QVERIFY(Window->centralWidget()->isEnabled());
    }
};

QTEST_MAIN(TestFirmwarePage)
#include "tst_firmwarepage.moc"
