/*
 * Drives a connection by hand and checks what the window and the jobs would see of it. A test
 * builds its own TFixture, puts the connection in a state, sets on Conn.Worker() what a worker
 * would have reported, and calls the handler that reacts to it. The results are read back as
 * modes, as signals caught by the spies and as messages collected by the scripted prompter. The
 * order matters: worker fields must be set before the handler runs, because it reads them during
 * the call.
 */
#include "control/connection.h"
#include "control/portchooser.h"
#include "frames.h"
#include "lang/strings.h"
#include "protocol/answerdecoder.h"
#include "scriptedprompter.h"

#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;
using namespace tl;
using namespace tl::test;

namespace {

// A connection whose worker is never started: the test plays the worker's reports.
struct TFixture
{
    // Prompter and Ports stand ahead of Conn because its constructor takes both: members are built
    // in this order and destroyed in reverse, so both outlive the connection.
    TScriptedPrompter Prompter;
    TPortChooser Ports;
    TConnection Conn;
    // The spies come after Conn since they connect to it as they are built; their counts start
    // from a finished connection.
    QSignalSpy Modes{&Conn, &TConnection::ModeChanged};
    QSignalSpy Connected{&Conn, &TConnection::ConnectedChanged};
    QSignalSpy Ended{&Conn, &TConnection::Ended};
    QSignalSpy Lost{&Conn, &TConnection::ReaderLost};
    QSignalSpy OpenFailed{&Conn, &TConnection::PortOpenFailed};

    explicit TFixture(TLinkTimings timings = {})
        : Conn(
              Prompter, Ports, OptionBlockBytes, [](const QString &) { return nullptr; }, timings)
    {
        Ports.PortInfoSource = {};
    }
};

} // namespace

// The connection's side of the window and the jobs: modes, what an open that failed says,
// how a connection ends, and which frame an answer or a loss belongs to.
class TstConnection : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void openFailure_data()
    {
        QTest::addColumn<bool>("busy");
        // An empty group is a case of its own, access denied with no group known, so "not denied"
        // needs a marker that differs from it.
        QTest::addColumn<QString>("deniedGroup"); // "-": not denied
        QTest::addColumn<bool>("afterFirmware");
        QTest::addColumn<TOutcomeCode>("code");
        QTest::addColumn<QString>("error");

        const QString noGroup = u"-"_s;
        // The port name in the expected text is empty because no test row chooses a port.
        QTest::newRow("busy") << true << noGroup << false << TOutcomeCode::PortBusy
                              << Str(TStr::PortBusy).arg(QString());
        QTest::newRow("denied") << false << u"uucp"_s << false << TOutcomeCode::NoAccess
                                << Str(TStr::PortAccessDenied).arg(QString(), u"uucp"_s);
        // With no group to name, the message falls back to "dialout", while the code stays
        // NoAccess.
        QTest::newRow("denied, group unknown") << false << QString() << false << TOutcomeCode::NoAccess
                                               << Str(TStr::PortAccessDenied).arg(QString(), u"dialout"_s);
        QTest::newRow("not there") << false << noGroup << false << TOutcomeCode::NoPort << Str(TStr::PortOpenError);
        // The reader left its serial port for its firmware disk: said as what comes next.
        QTest::newRow("after firmware reset") << false << noGroup << true << TOutcomeCode::NoPort << QString();
    }

    void openFailure()
    {
        QFETCH(bool, busy);
        QFETCH(QString, deniedGroup);
        QFETCH(bool, afterFirmware);
        QFETCH(TOutcomeCode, code);
        QFETCH(QString, error);

        TFixture f;
        if (afterFirmware) {
            // A firmware reset confirmed, the reconnect ended: the next open fails.
            f.Conn.StartReconnect(true);
            // Returns true only because the reconnect was started with true. It ends the
            // reconnect, but the connection still remembers the firmware reset, and the failed
            // open below is then told as an info instead of an error.
            QVERIFY(f.Conn.FirmwareSilence());
        }
        f.Conn.Worker().OpenBusy = busy;
        // Left unassigned for "-": once assigned, even an empty string counts as denied.
        if (deniedGroup != u"-"_s)
            f.Conn.Worker().OpenDeniedGroup = deniedGroup;
        f.Conn.ShowPortError();

        QCOMPARE(f.Conn.OpenFailure(), code);
        // An empty error in the row means no error at all, so it is compared with an empty list; a
        // list holding one empty string would not be equal.
        QCOMPARE(f.Prompter.Errors, error.isEmpty() ? QStringList{} : QStringList{error});
        QCOMPARE(f.Prompter.Infos, afterFirmware ? QStringList{Str(TStr::FirmwareDiskMode)} : QStringList{});
        QCOMPARE(f.OpenFailed.count(), 1);
        QCOMPARE(f.Ended.count(), 1);
        QVERIFY(!f.Conn.Connected());
        QCOMPARE(f.Conn.StatusMode(), int(TReaderStates::ModeDisconnected));
        QVERIFY(f.Conn.WindowEnabled());
    }

    // During a reconnect a failed open is the next attempt's business: nothing is said,
    // only that the port was busy is kept for the end.
    void openFailureWhileReconnecting()
    {
        TFixture f;
        f.Conn.StartReconnect(false);
        f.Conn.Worker().OpenBusy = true;
        f.Conn.ShowPortError();
        QVERIFY(f.Conn.Reconnecting());
        // The busy port is kept as a flag here, in place of the PortBusy error that openFailure
        // expects outside a reconnect.
        QVERIFY(f.Conn.ReconnectFoundPortBusy());
        QVERIFY(f.Prompter.Errors.isEmpty());
        QCOMPARE(f.OpenFailed.count(), 0);
        QCOMPARE(f.Ended.count(), 0);
        // Not after a firmware reset: no firmware disk to end it with.
        QVERIFY(!f.Conn.FirmwareSilence());
        QVERIFY(f.Conn.Reconnecting());
    }

    void connectionEnds_data()
    {
        // The slot reads this text by its start and its end: "restart..." begins a reconnect,
        // "...unplugged" marks the device lost. So "restart unplugged" does both, and expects no
        // loss reported, while plain "unplugged" expects one.
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("ended");
        QTest::addColumn<int>("lost");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("infos");

        using S = TReaderStates;
        QTest::newRow("closed") << u"closed"_s << 1 << 0 << int(S::ModeDisconnected) << QStringList{};
        QTest::newRow("unplugged") << u"unplugged"_s << 1 << 1 << int(S::ModeDisconnected) << QStringList{};
        // A restart the connection waits for is no end of it.
        QTest::newRow("restarting") << u"restart"_s << 0 << 0 << int(S::ModeExchange) << QStringList{};
        QTest::newRow("restarting, unplugged")
            << u"restart unplugged"_s << 0 << 0 << int(S::ModeExchange) << QStringList{};
        QTest::newRow("firmware disk") << u"firmware"_s << 1 << 0 << int(S::ModeDisconnected)
                                       << QStringList{Str(TStr::FirmwareDiskMode)};
    }

    void connectionEnds()
    {
        QFETCH(QString, how);
        QFETCH(int, ended);
        QFETCH(int, lost);
        QFETCH(int, mode);
        QFETCH(QStringList, infos);

        TFixture f;
        f.Conn.SetConnected();
        QVERIFY(f.Conn.Connected());
        QCOMPARE(f.Conn.StatusMode(), int(TReaderStates::ModeConnected));
        QVERIFY(f.Conn.LoadEnabled());
        QCOMPARE(f.Connected.count(), 1);
        QCOMPARE(f.Connected.first().first().toBool(), true);

        if (how.startsWith(u"restart"_s))
            f.Conn.StartReconnect(false);
        if (how == u"firmware"_s) {
            f.Conn.StartReconnect(true);
            // The firmware row ends its reconnect while still connected, so the close that follows
            // counts as a real end: Ended once, mode disconnected.
            QVERIFY(f.Conn.FirmwareSilence());
            QVERIFY(!f.Conn.Reconnecting());
        }
        // Must be set before SetDisconnected, which reads it to decide on ReaderLost and clears it
        // again.
        f.Conn.Worker().DeviceLost = how.endsWith(u"unplugged"_s);
        f.Conn.SetDisconnected();

        QVERIFY(!f.Conn.Connected());
        // One signal came from SetConnected and one from the close. The close is signalled in the
        // restart rows too, where Ended stays at 0.
        QCOMPARE(f.Connected.count(), 2);
        QCOMPARE(f.Connected.last().first().toBool(), false);
        QCOMPARE(f.Ended.count(), ended);
        QCOMPARE(f.Lost.count(), lost);
        QCOMPARE(f.Conn.StatusMode(), mode);
        QCOMPARE(f.Prompter.Infos, infos);
        QVERIFY(f.Prompter.Errors.isEmpty());
        // The unplug was taken by this close: the next one does not repeat it.
        QVERIFY(!f.Conn.Worker().DeviceLost.load());
    }

    void modes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("windowEnabled");
        QTest::addColumn<bool>("loadEnabled");

        using S = TReaderStates;
        QTest::newRow("disconnected") << int(S::ModeDisconnected) << true << false;
        QTest::newRow("connected") << int(S::ModeConnected) << true << true;
        QTest::newRow("exchange") << int(S::ModeExchange) << false << true;
        QTest::newRow("idle") << int(S::ModeIdle) << true << true;
    }

    void modes()
    {
        QFETCH(int, mode);
        QFETCH(bool, windowEnabled);
        QFETCH(bool, loadEnabled);

        TFixture f;
        // Starting from connected makes the disconnected row a real change. The last signal is
        // compared, not the count, so the connected row, which sets the same mode twice, passes
        // whether or not a repeat is signalled.
        f.Conn.SetMode(TReaderStates::ModeConnected);
        f.Conn.SetMode(mode);
        QCOMPARE(f.Conn.StatusMode(), mode);
        QCOMPARE(f.Conn.WindowEnabled(), windowEnabled);
        QCOMPARE(f.Conn.LoadEnabled(), loadEnabled);
        QCOMPARE(f.Modes.last().first().toInt(), mode);
    }

    void exchangeEnded_data()
    {
        QTest::addColumn<bool>("connected");
        QTest::addColumn<bool>("reconnecting");
        QTest::addColumn<int>("mode");

        using S = TReaderStates;
        QTest::newRow("connected") << true << false << int(S::ModeIdle);
        QTest::newRow("closed") << false << false << int(S::ModeDisconnected);
        // Still waiting for its reader: the window stays in the exchange.
        QTest::newRow("reconnect waiting") << false << true << int(S::ModeExchange);
    }

    void exchangeEnded()
    {
        QFETCH(bool, connected);
        QFETCH(bool, reconnecting);
        QFETCH(int, mode);

        TFixture f;
        if (connected)
            f.Conn.SetConnected();
        if (reconnecting)
            f.Conn.StartReconnect(false);
        // Every row enters the exchange first, so the closed and connected rows prove that
        // ExchangeEnded leaves it, and the waiting row that it does not.
        f.Conn.SetMode(TReaderStates::ModeExchange);
        f.Conn.ExchangeEnded();
        QCOMPARE(f.Conn.StatusMode(), mode);
    }

    // An answer and a loss reach the job whose frame was on the wire.
    void answersCarryTheirFrame()
    {
        TFixture f;
        QSignalSpy answers(&f.Conn, &TConnection::AnswerArrived);
        QSignalSpy lost(&f.Conn, &TConnection::FramesLost);
        TCmdBuffer frame;
        // FlowId, Seq and the notice are given distinct values, so that a mix-up between them
        // shows in the event below.
        frame.FlowId = 5;
        frame.Seq = 9;
        frame.Flow = FlowWriteEnd;
        f.Conn.Send({frame, frame});
        QCOMPARE(f.Conn.Queue().Count(), 2);
        QVERIFY(f.Conn.Worker().QueueBusy.load());

        // Has to come before the answer: the event takes its FlowId, Seq and Notice from this
        // frame.
        f.Conn.SetRequestContext(frame);
        // The worker's answer buffer, as it hands it over.
        std::array<quint8, AnswerBufferSize> buffer{};
        // The length is given because the payload ends in a zero byte; without it the array would
        // stop after the first byte.
        const QByteArray good = MakeFrame(CmdWrite, QByteArray("\x03\x00", 2));
        std::copy(good.cbegin(), good.cend(), buffer.begin());
        QString text;
        QVERIFY(f.Conn.DecodeAnswer(buffer.data(), int(good.size()), text));
        QVERIFY(!text.isEmpty());
        // Plays the worker's part of passing on the decoded text. AnswerReady moves it into the
        // event and leaves the field empty, so a later answer cannot carry it again.
        f.Conn.Worker().ResultText = text;
        f.Conn.AnswerReady();
        QCOMPARE(answers.count(), 1);
        const TAnswerEvent event = answers.first().first().value<TAnswerEvent>();
        QCOMPARE(event.FlowId, quint32(5));
        QCOMPARE(event.Seq, quint64(9));
        QCOMPARE(event.Notice, quint8(FlowWriteEnd));
        QCOMPARE(event.Answer.Kind, TAnswerKind::WriteTaken);
        QCOMPARE(event.Text, text);
        QVERIFY(f.Conn.Worker().ResultText.isEmpty());

        // A broken answer is not taken: the link tries again.
        frame.Seq = 10;
        f.Conn.SetRequestContext(frame);
        std::copy(good.cbegin(), good.cend(), buffer.begin());
        // XOR with a nonzero value changes the last byte whatever it was, and the fresh copy above
        // makes that the only difference from the frame accepted before.
        buffer[size_t(good.size() - 1)] ^= 0x55;
        QVERIFY(!f.Conn.DecodeAnswer(buffer.data(), int(good.size()), text));

        f.Conn.FramesDropped({frame});
        QCOMPARE(lost.count(), 1);
        // The second argument is the Seq of the lost frame: 10, not the 9 already answered.
        QCOMPARE(lost.first().at(1).value<quint64>(), quint64(10));
    }

    // The error dot stays for its time after the last failure.
    void errorDotGoes()
    {
        TLinkTimings timings;
        timings.ErrorDotMs = 30;
        TFixture f(timings);
        QSignalSpy dot(&f.Conn, &TConnection::ErrorDotChanged);
        f.Conn.ShowErrorDot();
        f.Conn.ShowErrorDot();
        QCOMPARE(dot.count(), 2);
        // The dot goes by a timer, which needs the event loop that wait() runs. Two calls to show
        // it gave two signals; the third is the single one that turns it off.
        QVERIFY(dot.wait(2000));
        QCOMPARE(dot.count(), 3);
        QCOMPARE(dot.last().first().toBool(), false);
    }
};

QTEST_GUILESS_MAIN(TstConnection)
#include "tst_connection.moc"
