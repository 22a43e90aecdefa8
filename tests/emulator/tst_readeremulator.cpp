// The emulated reader, driven through the frame codec over the in-process port.
#include "emulatoroptions.h"
#include "emulatorport.h"
#include "frames.h"
#include "link/frame.h"
#include "link/framelink.h"
#include "readeremulator.h"
#include "settings/deviceinfo.h"
#include "util/hexutil.h"
#include "waitfor.h"

#include <QRandomGenerator>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace tl;
using tl::test::ReadData;
using tl::test::WriteData;

namespace {

// Outside 0 to 255, so it cannot be mistaken for an answer code, which is one byte.
constexpr int NoAnswer = -1;

// Reads wait at most this long per call, so a missing answer costs little time.
constexpr TPortTimeouts ShortReads{0, 0, 50, 5, 500};
// An unpaced reader without latency has its whole answer out the moment the request is
// written: a read this short sees it, or sees that none comes.
constexpr TPortTimeouts UnpacedReads{0, 0, 10, 5, 500};

QByteArray Hex(const QString &text)
{
    return HexToBytes(text);
}

// Without pacing the reader spends no wire time on its answers, so tests that are not about timing
// run fast. The other options keep their defaults.
TEmulatorOptions Unpaced(const QString &model = u"TL-5410"_s)
{
    TEmulatorOptions o;
    o.Model = model;
    o.Pacing = false;
    return o;
}

// One emulated reader behind an open in-process port, talked to with the codec.
struct TBench
{
    // Declared before Port because members are built in this order and Port is constructed from
    // Reader.
    std::shared_ptr<TReaderEmulator> Reader;
    TEmulatorPort Port;

    // The port is handed its reader here, so the name given to Open() needs no registered
    // emulator. The reader starts in text mode: a test has to call BinaryMode() before its frames
    // are answered.
    explicit TBench(TEmulatorOptions options = Unpaced())
        : Reader(std::make_shared<TReaderEmulator>(options)), Port(Reader)
    {
        Port.Open(u"emu:test"_s);
        Port.SetTimeouts(ShortReads);
    }

    // Puts the bytes on the line as they are, past WriteStaff(), so tests can also send noise,
    // halves of a command and damaged frames.
    void Send(const QByteArray &raw)
    {
        int written = 0;
        Port.Write(reinterpret_cast<const quint8 *>(raw.constData()), int(raw.size()), written);
    }
    void BinaryMode() { Send("#BIN\r"); }

    // Sends a request, reads one answer frame; false when none came whole and good.
    bool Exchange(quint8 cmd, const QByteArray &data, QByteArray &answer, quint8 addr = 0x02)
    {
        // A frame is C0, address, command, count, then count bytes of data and a two-byte CRC. In
        // an answer the data begins with the code at index 4 and the status at index 5.
        const QByteArray frame = test::MakeFrame(cmd, data, addr);
        if (!WriteStaff(Port, reinterpret_cast<const quint8 *>(frame.constData()), int(frame.size()), true, 1000))
            return false;
        quint8 buf[MaxFrameBytes + 8] = {};
        int length = 0;
        const bool ok = ReadPkt(Port, buf, MaxFrameBytes, 100, length);
        // Filled in even when ReadPkt() fails, so callers must look at the result before they
        // index into the answer.
        answer = QByteArray(reinterpret_cast<const char *>(buf), length);
        return ok;
    }
    // The answer code of a request, or NoAnswer when no good answer came.
    int Code(quint8 cmd, const QByteArray &data)
    {
        QByteArray answer;
        return Exchange(cmd, data, answer) ? quint8(answer[4]) : NoAnswer;
    }
    // The payload of a successful memory read.
    QByteArray Read(int address, int length)
    {
        QByteArray answer;
        // The order of the tests matters: the answer is indexed only once Exchange() has vouched
        // for a whole frame. Status 0 means success.
        if (!Exchange(0x04, ReadData(address, length), answer) || quint8(answer[4]) != 0x04 || answer[5] != 0)
            return QByteArray("failed");
        // Six bytes stand before the payload and two CRC bytes after it, so an 8-byte answer gives
        // an empty payload, which is what a read of length 0 expects.
        return answer.mid(6, answer.size() - 8);
    }
    // Everything on the line within a short wait, raw.
    QByteArray Drain()
    {
        QByteArray all;
        quint8 buf[512];
        int got = 0;
        // The first read that brings nothing ends the loop, so a pause in the answer longer than
        // the port's read timeout would cut the result short.
        do {
            Port.Read(buf, sizeof buf, got);
            all.append(reinterpret_cast<const char *>(buf), got);
        } while (got > 0);
        return all;
    }
};

const QString IdentityPort = u"emu:TL-5410?no-pacing"_s;

} // namespace

// Checks the emulated reader at three levels. Most tests build a TBench, switch it to binary mode
// and compare answers with the reader's memory, which they can see directly. Tests of `emu:` names
// go through the registry of named readers, where a reader keeps its memory, mode and counters
// between opens. The wire timing tests use no port at all: they pass their own nanosecond times to
// Receive() and ask when each byte arrives.
class TestReaderEmulator : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs after every test and every data row. A named reader would otherwise live on and bring
    // its changed memory and its answer count into the next one.
    void cleanup() { ForgetEmulators(); }

    void framesWaitForBinaryMode()
    {
        TBench b;
        // Still in text mode, so even a good identity request gets no answer.
        QCOMPARE(b.Code(0x04, Hex(u"06"_s)), NoAnswer);
        b.Send("#BI");
        b.Send("N\r"); // the switch may come in pieces
        QCOMPARE(b.Code(0x04, Hex(u"06"_s)), 0x06);
        // A reconnecting host sends "#BIN\r" again: noise between frames, ignored.
        b.BinaryMode();
        QCOMPARE(b.Code(0x04, Hex(u"06"_s)), 0x06);
    }

    void identity_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("type");
        // Two models report a card type in the name field instead of their own name; the other
        // texts go out unchanged.
        QTest::newRow("TL-5410") << u"TL-5410"_s << u"MIFARE"_s;
        QTest::newRow("TL-5310") << u"TL-5310"_s << u"HID_EM"_s;
        QTest::newRow("TL-5420") << u"TL-5420"_s << u"TL-5420"_s;
        QTest::newRow("TL-5320") << u"TL-5320"_s << u"TL-5320"_s;
        QTest::newRow("any text") << u"ACME-7"_s << u"ACME-7"_s;
    }
    void identity()
    {
        QFETCH(QString, model);
        QFETCH(QString, type);
        TBench b(Unpaced(model));
        b.BinaryMode();
        QByteArray answer;
        QVERIFY(b.Exchange(0x04, Hex(u"06"_s), answer, 0x07));
        // Four header bytes, code and status, the 58-byte identity block and the CRC make 66. The
        // count byte checked below covers code, status and block, which is 60.
        QCOMPARE(answer.size(), 4 + 2 + 58 + 2);
        QCOMPARE(quint8(answer[1]), 0x07); // the address asked
        QCOMPARE(quint8(answer[2]), 0x04);
        QCOMPARE(quint8(answer[3]), 60);
        QCOMPARE(quint8(answer[4]), 0x06);
        QCOMPARE(quint8(answer[5]), 0x00);
        TDeviceInfo info;
        info.SetDevInfoStr(BytesToHex(answer.mid(6, 58)));
        QCOMPARE(FieldText(info.Name), type);
        // The field is 10 characters wide whatever the name, so the shorter type compared above
        // comes from FieldText() removing the fill.
        QCOMPARE(info.Name.size(), 10);
        QVERIFY(!FieldText(info.HwVer).isEmpty());
        QVERIFY(!FieldText(info.SwVer).isEmpty());
        QCOMPARE(FieldText(info.Uid).size(), 16);
    }

    void identityFieldsFromOptions()
    {
        TEmulatorOptions o = Unpaced();
        QString error;
        QVERIFY(ApplyEmulatorOption(o, u"firmware-id"_s, u"AB12"_s, error));
        QVERIFY(ApplyEmulatorOption(o, u"firmware-version"_s, u"2.5"_s, error));
        QVERIFY(ApplyEmulatorOption(o, u"device-id"_s, u"0123456789ABCDEF"_s, error));
        // Seventeen characters, one too many. The refused value must also leave the option alone:
        // the check of Uid below still finds the sixteen set before.
        QVERIFY(!ApplyEmulatorOption(o, u"device-id"_s, u"0123456789ABCDEF0"_s, error));
        TDeviceInfo info;
        info.SetDevInfoStr(BytesToHex(TReaderEmulator(o).IdentityBlock()));
        QCOMPARE(FieldText(info.HwVer), u"AB12"_s);
        QCOMPARE(FieldText(info.SwVer), u"2.5"_s);
        QCOMPARE(FieldText(info.Uid), u"0123456789ABCDEF"_s);

        // Russian texts go out in Windows-1251, one byte a letter, as a reader's do.
        QVERIFY(ApplyEmulatorOption(o, u"model"_s, u"Считыватель"_s.left(10), error));
        QVERIFY(ApplyEmulatorOption(o, u"firmware-id"_s, u"ПО-1"_s, error));
        const QByteArray block = TReaderEmulator(o).IdentityBlock();
        // The firmware id starts at offset 12 of the block. CF and CE are the two Cyrillic letters
        // in Windows-1251; in UTF-8 the same text would take six bytes instead of four.
        QCOMPARE(block.mid(12, 4), QByteArray("\xCF\xCE-1"));
        info.SetDevInfoStr(BytesToHex(block));
        QCOMPARE(FieldText(info.Name), u"Считывател"_s);
        QCOMPARE(FieldText(info.HwVer), u"ПО-1"_s);
    }

    void readsAtTheConfiguratorsPlaces_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<int>("address");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("expected");
        // Eight erased bytes, the size of one unused light step. Light 8 adds up to 124 bytes as 2
        // + 8 + 8 + 2 + 13 * 8. Times are stored low byte first: 0E01 is 0x010E, 270 ms, and E803
        // is 0x03E8, 1000 ms.
        const QString ffStep = u"FFFFFFFFFFFFFFFF"_s;
        // The 16 option bytes start at address 27. They differ from model to model, and a reader
        // whose model is given as MIFARE has the same ones as a TL-5410.
        QTest::newRow("TL-5410 options") << u"TL-5410"_s << 27 << 16 << u"0001180001000201016464000001B80B"_s;
        QTest::newRow("TL-5420 options") << u"TL-5420"_s << 27 << 16 << u"0001180001000201006464000001B80B"_s;
        QTest::newRow("TL-5310 options") << u"TL-5310"_s << 27 << 16 << u"0000180000000201016464010101B80B"_s;
        QTest::newRow("TL-5320 options") << u"TL-5320"_s << 27 << 16 << u"0000180000000201006464010001B80B"_s;
        QTest::newRow("MIFARE options") << u"MIFARE"_s << 27 << 16 << u"0001180001000201016464000001B80B"_s;
        // Default light scenario 8: red and black, 270 ms each.
        QTest::newRow("light 8") << u"TL-5410"_s << 124 * 8 + 887 << 124
                                 << u"0200"_s + u"0000640064000E01"_s + u"0000000000000E01"_s + u"0000"_s +
                                        ffStep.repeated(13);
        // Default light scenario 2: endless green, 1000 ms.
        QTest::newRow("light 2") << u"TL-5310"_s << 124 * 2 + 887 << 124
                                 << u"0100"_s + u"7800640064"_s + u"00E803"_s + u"FE00"_s + ffStep.repeated(14);
        // Sounds are 48 bytes apart from address 47, so sound 20 is at 47 + 19 * 48 = 959. A
        // default sound is three zero bytes and 45 erased ones.
        QTest::newRow("sound 1") << u"TL-5410"_s << 47 << 48 << u"000000"_s + u"FFFFFF"_s.repeated(15);
        QTest::newRow("sound 20") << u"TL-5420"_s << 959 << 48 << u"000000"_s + u"FFFFFF"_s.repeated(15);
        QTest::newRow("erased elsewhere") << u"TL-5410"_s << 0x8000 << 4 << u"FFFFFFFF"_s;
        // Address 65535 with length 1 just fits; one byte more would be refused.
        QTest::newRow("last byte") << u"TL-5410"_s << 0xFFFF << 1 << u"FF"_s;
        // Reading nothing succeeds with an empty payload, whereas a write of nothing is refused.
        QTest::newRow("zero length") << u"TL-5410"_s << 100 << 0 << QString();
    }
    void readsAtTheConfiguratorsPlaces()
    {
        QFETCH(QString, model);
        QFETCH(int, address);
        QFETCH(int, length);
        QFETCH(QString, expected);
        TBench b(Unpaced(model));
        b.BinaryMode();
        QCOMPARE(BytesToHex(b.Read(address, length)), expected);
    }

    void writesReadBack()
    {
        TBench b;
        b.BinaryMode();
        // Light scenario n starts at 124 * n + 887, here 1507.
        const int light5 = 124 * 5 + 887;
        QByteArray image(124, char(0xFF));
        for (int i = 0; i < 40; ++i)
            image[i] = char(i == 3 ? 0xC0 : i == 7 ? 0xDB : i); // bytes that need stuffing
        // Sub-command 01 opens an area, here area 3, and 02 closes it after the writes. A success
        // is answered with the sub-command itself as the code.
        QCOMPARE(b.Code(0x05, Hex(u"0103"_s)), 0x01);
        // As the configurator splits it with a block size of 48.
        QCOMPARE(b.Code(0x05, WriteData(light5, image.left(48))), 0x03);
        QCOMPARE(b.Code(0x05, WriteData(light5 + 48, image.mid(48, 48))), 0x03);
        // The last piece holds what is left: 124 - 96 = 28 bytes.
        QCOMPARE(b.Code(0x05, WriteData(light5 + 96, image.mid(96))), 0x03);
        QCOMPARE(b.Code(0x05, Hex(u"0203"_s)), 0x02);
        // Read both over the line and straight from memory: the first also proves that C0 and DB
        // survive stuffing in each direction, the second that they were stored unstuffed.
        QCOMPARE(b.Read(light5, 124), image);
        QCOMPARE(b.Reader->Memory(light5, 124), image);
        // The neighbours are untouched.
        QCOMPARE(b.Read(light5 - 124, 124), b.Reader->Memory(light5 - 124, 124));
        QCOMPARE(quint8(b.Read(light5 + 124, 1)[0]), quint8(b.Reader->Memory(light5 + 124, 1)[0]));
    }

    void blockWritePieces()
    {
        TBench b;
        b.BinaryMode();
        // 300 bytes at 4096 in pieces of 128, 128 and 44, without opening an area.
        QByteArray block(300, '\0');
        // 7 is odd, so any 256 bytes in a row hold every byte value once, among them the ones that
        // need stuffing.
        for (int i = 0; i < block.size(); ++i)
            block[i] = char(i * 7);
        // The loop starts pieces at 0, 128 and 256, and mid() shortens the last one to 44 bytes.
        for (int done = 0; done < block.size(); done += 128) {
            QByteArray answer;
            QVERIFY(b.Exchange(0x05, WriteData(4096 + done, block.mid(done, 128)), answer));
            // Accepted as a piece: count 2 and code 03, status 0.
            QCOMPARE(BytesToHex(answer.mid(3, 3)), u"020300"_s);
        }
        QCOMPARE(b.Reader->Memory(4096, 300), block);
        // A piece running past the end of memory is refused and stores nothing.
        QByteArray answer;
        // 0xFFF0 leaves room for 16 of the 32 bytes. Those 16 are compared below, to show that the
        // part that would fit is not stored either.
        QVERIFY(b.Exchange(0x05, WriteData(0xFFF0, QByteArray(32, 'x')), answer));
        // A refusal carries the sub-command with its high bit set, 03 becoming 83, and a status
        // other than 0.
        QCOMPARE(quint8(answer[4]), 0x83);
        QVERIFY(answer[5] != 0);
        QCOMPARE(b.Reader->Memory(0xFFF0, 16), QByteArray(16, char(0xFF)));
    }

    void requestsItCannotServe_data()
    {
        QTest::addColumn<int>("cmd");
        QTest::addColumn<QString>("data");
        QTest::addColumn<int>("code");
        // Areas 1 to 3 lie between the refused 0 and 4; the two rows at the end of the table show
        // 1 and 3 accepted.
        QTest::newRow("open area 0") << 0x05 << u"0100"_s << 0x81;
        QTest::newRow("open area 4") << 0x05 << u"0104"_s << 0x81;
        QTest::newRow("open without area") << 0x05 << u"01"_s << 0x81;
        QTest::newRow("close area 9") << 0x05 << u"0209"_s << 0x82;
        // Address FFF8 plus 16 bytes ends at 0x10008, eight past the end of memory.
        QTest::newRow("read past the end") << 0x04 << u"04FFF810"_s << 0x84;
        // 254 bytes with code and status make 256, one more than the count byte of a frame can
        // say.
        QTest::newRow("read too long for a frame") << 0x04 << u"040000FE"_s << 0x84;
        QTest::newRow("read without length") << 0x04 << u"040010"_s << 0x84;
        // The count byte says 3 but one data byte follows.
        QTest::newRow("write count disagrees") << 0x05 << u"0300100301"_s << 0x83;
        QTest::newRow("write of nothing") << 0x05 << u"03001000"_s << 0x83;
        // The request is well formed, but a write belongs under command 05. The rows below try the
        // same mix-up with the identity and apply requests.
        QTest::newRow("write under the read command") << 0x04 << u"0300100101"_s << 0x83;
        QTest::newRow("identity under the write command") << 0x05 << u"06"_s << 0x86;
        QTest::newRow("apply under the read command") << 0x04 << u"07"_s << 0x87;
        // A sub-command the reader does not know, or none at all, gets silence and not a refusal,
        // as there is no code to refuse it with.
        QTest::newRow("unknown sub-command") << 0x05 << u"09"_s << NoAnswer;
        QTest::newRow("no sub-command") << 0x04 << QString() << NoAnswer;
        QTest::newRow("open area 3") << 0x05 << u"0103"_s << 0x01;
        QTest::newRow("close area 1") << 0x05 << u"0201"_s << 0x02;
    }
    void requestsItCannotServe()
    {
        QFETCH(int, cmd);
        QFETCH(QString, data);
        QFETCH(int, code);
        TBench b;
        b.BinaryMode();
        // A copy of the whole memory, so that a stray store at any address shows. The rows that
        // succeed only open or close an area, which changes no byte, so they pass the same
        // comparison.
        const QByteArray before = b.Reader->Memory(0, TReaderEmulator::MemorySize);
        QByteArray answer;
        const bool answered = b.Exchange(quint8(cmd), Hex(data), answer);
        QCOMPARE(answered ? quint8(answer[4]) : NoAnswer, code);
        if (answered) {
            // Refusals and the open and close answers are alike in size: code and status, no
            // payload.
            QCOMPARE(quint8(answer[3]), 2);
            QCOMPARE(answer[5] == 0, code < 0x80); // status 0 only on success
        }
        QCOMPARE(b.Reader->Memory(0, TReaderEmulator::MemorySize), before);
        // And it still serves what follows.
        QCOMPARE(b.Code(0x04, Hex(u"06"_s)), 0x06);
    }

    void damagedRequestsGoUnanswered()
    {
        TBench b;
        b.BinaryMode();
        QByteArray bad = test::MakeFrame(0x04, Hex(u"06"_s));
        // One flipped bit in the last byte damages the CRC and leaves the rest of the frame good.
        bad[bad.size() - 1] = char(bad[bad.size() - 1] ^ 1);
        b.Send(bad);
        QCOMPARE(b.Drain(), QByteArray());
        // A frame cut short is given up when the next one starts.
        b.Send(test::MakeFrame(0x05, WriteData(200, "abcd")).left(7));
        QCOMPARE(b.Code(0x04, Hex(u"06"_s)), 0x06);
        // The seven bytes sent of the cut frame reach as far as the address 200, so none of its
        // data may have been stored.
        QCOMPARE(b.Reader->Memory(200, 4), QByteArray(4, char(0xFF)));
        // Neither the damaged frame nor the cut one counts as a request.
        QCOMPARE(b.Reader->RequestCount(), 1);
    }

    void garbageNeverBreaksIt()
    {
        TBench b;
        b.BinaryMode();
        b.Port.SetTimeouts(TPortTimeouts::Idle());
        // The fixed seed gives the same noise on every run, so a failure can be repeated.
        QRandomGenerator rng(12345);
        for (int round = 0; round < 200; ++round) {
            QByteArray noise(int(rng.bounded(1, 600)), '\0');
            for (char &c : noise)
                c = char(rng.bounded(4) == 0 ? 0xC0 : rng.bounded(256)); // plenty of frame starts
            b.Send(noise);
            b.Drain();
        }
        b.Port.SetTimeouts(ShortReads);
        // Noise can by chance hold something that takes the reader out of binary mode, and then no
        // answer is due. The test is mainly that the reader gets through all 200 rounds.
        if (b.Reader->Mode(b.Reader->NowNs()) == TReaderEmulator::TMode::Binary)
            QCOMPARE(b.Code(0x04, Hex(u"06"_s)), 0x06);
    }

    void applyRestartsTheReader()
    {
        TEmulatorOptions o = Unpaced();
        o.RestartMs = 800; // away for every step up to the reopen
        auto reader = std::make_shared<TReaderEmulator>(o);
        // The port below is made without a reader and finds this one by name each time it opens.
        // That lets the test close and reopen it across the restart.
        RegisterEmulator(u"emu:restart"_s, reader);
        TEmulatorPort port;
        QVERIFY(port.Open(u"emu:restart"_s));
        port.SetTimeouts(ShortReads);
        const auto send = [&port](const QByteArray &raw) {
            int w = 0;
            port.Write(reinterpret_cast<const quint8 *>(raw.constData()), int(raw.size()), w);
        };
        const auto code = [&](quint8 cmd, const QString &data) {
            const QByteArray f = test::MakeFrame(cmd, Hex(data));
            WriteStaff(port, reinterpret_cast<const quint8 *>(f.constData()), int(f.size()), true, 1000);
            quint8 buf[300] = {};
            int len = 0;
            return ReadPkt(port, buf, 300, 100, len) ? int(buf[4]) : NoAnswer;
        };
        send("#BIN\r");
        // Stores 0x42 at address 27, where the default is 0, so the last check can tell kept
        // memory from memory filled anew.
        QCOMPARE(code(0x05, u"03001B0142"_s), 0x03);
        // The apply request is still answered; the reader goes away after that.
        QCOMPARE(code(0x05, u"07"_s), 0x07);
        QCOMPARE(code(0x04, u"06"_s), NoAnswer); // away
        port.Close();
        QVERIFY(!port.Open(u"emu:restart"_s));
        QVERIFY(!port.ErrorText().isEmpty());
        // Back after its restart, in text mode again, with its memory kept.
        TL_WAIT_VERIFY(port.Open(u"emu:restart"_s), 10000);
        port.SetTimeouts(ShortReads);
        // The restart has undone binary mode, so a host must send the switch again after
        // reopening.
        QCOMPARE(code(0x04, u"06"_s), NoAnswer);
        send("#BIN\r");
        QCOMPARE(code(0x04, u"06"_s), 0x06);
        QCOMPARE(reader->Memory(27, 1), QByteArray("\x42"));
    }

    void neverComingBack()
    {
        TEmulatorOptions o = Unpaced();
        o.RestartMs = 10;
        o.Faults.NoComeback = true;
        TBench b(o);
        b.BinaryMode();
        QCOMPARE(b.Code(0x05, Hex(u"07"_s)), 0x07);
        // Well past the 10 ms restart, so a reader that was going to return would be back by now.
        QTest::qWait(50);
        QCOMPARE(b.Reader->Mode(b.Reader->NowNs()), TReaderEmulator::TMode::Gone);
        b.BinaryMode();
        QCOMPARE(b.Code(0x04, Hex(u"06"_s)), NoAnswer);
        // The port that stayed open gets no answers, and a closed one cannot be opened again.
        b.Port.Close();
        QVERIFY(!b.Port.Open(u"emu:test"_s));
    }

    void firmwareResetLeavesForDiskMode()
    {
        TBench b;
        b.BinaryMode();
        QCOMPARE(b.Code(0x05, Hex(u"05"_s)), 0x05);
        QCOMPARE(b.Code(0x05, Hex(u"05"_s)), NoAnswer); // the configurator sends it twice
        // The binary mode switch does not bring the reader back from disk mode.
        b.BinaryMode();
        QCOMPARE(b.Code(0x04, Hex(u"06"_s)), NoAnswer);
        QCOMPARE(b.Reader->Mode(b.Reader->NowNs()), TReaderEmulator::TMode::Disk);
        b.Port.Close();
        QVERIFY(!b.Port.Open(u"emu:test"_s));
    }

    // Each fault switch, given as the options of an `emu:` name, over five identity
    // requests. Outcomes: ok, none (nothing came), crc (a whole frame with a bad CRC),
    // stray (stray bytes, then the good frame), or a hex answer code.
    void faultSwitches_data()
    {
        QTest::addColumn<QString>("options");
        QTest::addColumn<QString>("outcomes");
        QTest::newRow("drop 2") << u"drop=2"_s << u"ok none ok ok ok"_s;
        // Every counts answers from the first, so 2 hits the second and the fourth.
        QTest::newRow("drop every 2") << u"drop-every=2"_s << u"ok none ok none ok"_s;
        QTest::newRow("corrupt 1") << u"corrupt=1"_s << u"crc ok ok ok ok"_s;
        QTest::newRow("corrupt every 3") << u"corrupt-every=3"_s << u"ok ok crc ok ok"_s;
        QTest::newRow("stray 2") << u"stray=2&stray-bytes=0102"_s << u"ok stray ok ok ok"_s;
        QTest::newRow("stray every 2") << u"stray-every=2"_s << u"ok stray ok stray ok"_s;
        QTest::newRow("stop after 3") << u"stop-after=3"_s << u"ok ok ok none none"_s;
        QTest::newRow("identity refused") << u"error=06:86"_s << u"86 86 86 86 86"_s;
        // Refusals are set per sub-command: one for writes leaves the identity answers as they
        // are.
        QTest::newRow("another sub-command refused") << u"error=03:83"_s << u"ok ok ok ok ok"_s;
        QTest::newRow("refused, dash form") << u"error=06-86"_s << u"86 86 86 86 86"_s;
        // A dropped answer still takes its number. The first is lost as number 1, so
        // corrupt-every=2 hits the second and the fourth request.
        QTest::newRow("drop and corrupt") << u"drop=1&corrupt-every=2"_s << u"none crc ok crc ok"_s;
    }
    void faultSwitches()
    {
        QFETCH(QString, options);
        QFETCH(QString, outcomes);
        // The options are part of the name, so EmulatorFor() makes a reader with these faults and
        // Open() finds the same one.
        const QString name = u"emu:TL-5410?no-pacing&"_s + options;
        QString error;
        auto reader = EmulatorFor(name, error);
        QVERIFY2(reader, qPrintable(error));
        TEmulatorPort port;
        QVERIFY(port.Open(name));
        port.SetTimeouts(UnpacedReads);
        int w = 0;
        port.Write(reinterpret_cast<const quint8 *>("#BIN\r"), 5, w);
        const QByteArray request = test::MakeFrame(0x04, Hex(u"06"_s));
        const QByteArray good = reader->IdentityBlock();
        QStringList got;
        for (int i = 0; i < 5; ++i) {
            port.Write(reinterpret_cast<const quint8 *>(request.constData()), int(request.size()), w);
            QByteArray line;
            quint8 buf[512];
            int n = 0;
            // Reads raw bytes because ReadPkt() would not tell a lost answer from a damaged one,
            // nor show stray bytes. No unstuffing is needed: the identity answer holds no byte
            // that is stuffed.
            do {
                port.Read(buf, sizeof buf, n);
                line.append(reinterpret_cast<const char *>(buf), n);
            } while (n > 0);
            // The first C0 marks where the frame begins. An index above 0 means that other bytes
            // came before it, which is how stray is recognised at the end.
            const qsizetype start = line.indexOf(char(FEND));
            const QByteArray frame = start < 0 ? QByteArray() : line.mid(start);
            const quint16 crc = frame.size() < 6
                                    ? 0
                                    : Crc16(reinterpret_cast<const quint8 *>(frame.constData()), int(frame.size() - 2));
            // The CRC covers the frame from its C0 up to the last two bytes, which hold it high
            // byte first. The size test guards the indexing here and that of the code below.
            const bool crcOk = frame.size() >= 6 &&
                               crc == quint16((quint8(frame[frame.size() - 2]) << 8) | quint8(frame[frame.size() - 1]));
            if (line.isEmpty())
                got << u"none"_s;
            else if (!crcOk)
                got << u"crc"_s;
            else if (quint8(frame[4]) != 0x06)
                got << IntToHex(quint8(frame[4]), 2);
            else if (frame.mid(6, 58) != good)
                got << u"wrong"_s;
            else
                got << (start > 0 ? u"stray"_s : u"ok"_s);
        }
        QCOMPARE(got.join(u' '), outcomes);
    }

    void refusedRequestsHaveNoEffect()
    {
        TEmulatorOptions o = Unpaced();
        // Requests with sub-command 03 are answered with 83, and those with 07 with 87 below, in
        // place of being carried out.
        o.Faults.ErrorCodes.insert(0x03, 0x83);
        o.Faults.ErrorCodes.insert(0x07, 0x87);
        TBench b(o);
        b.BinaryMode();
        QCOMPARE(b.Code(0x05, WriteData(27, "\x01\x02")), 0x83);
        // The first two default option bytes: the refused write has not reached memory.
        QCOMPARE(b.Reader->Memory(27, 2), QByteArray::fromHex("0001"));
        QCOMPARE(b.Code(0x05, Hex(u"07"_s)), 0x87); // no restart follows
        QCOMPARE(b.Code(0x04, Hex(u"06"_s)), 0x06);
    }

    void splitAnswersStillDecode()
    {
        TEmulatorOptions o = Unpaced();
        // Pieces of 5 bytes cut the 66-byte answer into 14, so ReadPkt() has to carry a frame over
        // 13 gaps.
        o.Faults.SplitBytes = 5;
        o.Faults.SplitGapMs = 2;
        TBench b(o);
        b.BinaryMode();
        QByteArray answer;
        QVERIFY(b.Exchange(0x04, Hex(u"06"_s), answer));
        QCOMPARE(answer.mid(6, 58), b.Reader->IdentityBlock());
    }

    // Wire timing on the emulator's own clock: exact, whatever the machine's load.
    void wireTiming_data()
    {
        QTest::addColumn<bool>("pacing");
        QTest::addColumn<int>("latencyMs");
        QTest::addColumn<int>("splitBytes");
        QTest::addColumn<int>("gapMs");
        QTest::newRow("paced") << true << 0 << 0 << 0;
        QTest::newRow("paced with latency") << true << 7 << 0 << 0;
        QTest::newRow("paced in pieces") << true << 0 << 10 << 3;
        QTest::newRow("unpaced") << false << 0 << 0 << 0;
        QTest::newRow("unpaced with latency and pieces") << false << 4 << 16 << 5;
    }
    void wireTiming()
    {
        QFETCH(bool, pacing);
        QFETCH(int, latencyMs);
        QFETCH(int, splitBytes);
        QFETCH(int, gapMs);
        TEmulatorOptions o;
        o.Pacing = pacing;
        o.Faults.LatencyMs = latencyMs;
        o.Faults.SplitBytes = splitBytes;
        o.Faults.SplitGapMs = gapMs;
        TReaderEmulator emu(o);
        const qint64 ms = 1000000;
        // Any start will do, since the test supplies all times itself. The request follows 100 ms
        // later, when the switch to binary mode is long off the line.
        const qint64 t0 = 1000 * ms;
        emu.Receive("#BIN\r", t0);
        const QByteArray request = test::MakeFrame(0x04, Hex(u"06"_s)); // 7 bytes, nothing to stuff
        const qint64 t1 = t0 + 100 * ms;
        emu.Receive(request, t1);
        const int answerBytes = 4 + 60 + 2; // the identity answer holds no byte to stuff
        QCOMPARE(emu.PendingOutput(), answerBytes);
        // Paced, the 7 bytes of the request and the 66 of the answer take their time one after the
        // other, about 6.3 ms together. Unpaced, the line takes none.
        const qint64 wire = pacing ? TReaderEmulator::WireNs(request.size()) + TReaderEmulator::WireNs(answerBytes) : 0;
        // Rounded up: 66 bytes in pieces of 10 make 7, in pieces of 16 they make 5. Gaps lie
        // between pieces, so there is one fewer; unpaced with 4 ms latency, the last byte is due 4
        // + 4 * 5 = 24 ms after the request.
        const int pieces = splitBytes > 0 ? (answerBytes + splitBytes - 1) / splitBytes : 1;
        const qint64 last = t1 + wire + latencyMs * ms + (pieces - 1) * gapMs * ms;
        // Whole nanoseconds per piece: allow one of rounding for each.
        QVERIFY2(qAbs(emu.ArrivalOf(answerBytes) - last) <= pieces,
                 qPrintable(u"%1 vs %2"_s.arg(emu.ArrivalOf(answerBytes)).arg(last)));
        // Asking for a byte beyond the pending output gives -1 and not a time.
        QCOMPARE(emu.ArrivalOf(answerBytes + 1), -1);
        // One byte takes about 87 us at 115200 baud.
        QVERIFY(TReaderEmulator::WireNs(1) > 86000 && TReaderEmulator::WireNs(1) < 88000);
        // What the full pieces leave over: 66 - 6 * 10 = 6, or 66 - 4 * 16 = 2. Without splitting
        // it is the whole answer.
        const int lastPiece = answerBytes - (pieces - 1) * splitBytes;
        // Asked before anything is taken, because TakeArrived() removes the bytes it returns and
        // the next call sees only the rest.
        const qint64 end = emu.ArrivalOf(answerBytes);
        // One nanosecond early, a paced line lacks just the last byte. An unpaced one lacks the
        // whole last piece, since the bytes of a piece arrive together.
        QCOMPARE(emu.TakeArrived(end - 1).size(), pacing ? answerBytes - 1 : answerBytes - lastPiece);
        QCOMPARE(emu.TakeArrived(end).size(), pacing ? 1 : lastPiece);
        if (splitBytes > 0) {
            // The first piece is whole before the gap, the second not yet begun.
            TReaderEmulator again(o);
            again.Receive("#BIN\r", t0);
            again.Receive(request, t1);
            // A fresh emulator is needed here, as the first one has been emptied by the calls
            // above.
            const qint64 firstPieceEnd = again.ArrivalOf(splitBytes);
            QCOMPARE(again.ArrivalOf(splitBytes + 1) - firstPieceEnd,
                     gapMs * ms + (pacing ? TReaderEmulator::WireNs(1) : 0));
        }
    }

    void pacedExchangeOverThePort()
    {
        // A request and its answer cross a 115200 baud line: about 6 ms for the identity.
        TEmulatorOptions o;
        // The options are left at their defaults, so pacing stays on, unlike in a TBench built
        // without arguments.
        TBench b(o);
        b.BinaryMode();
        QByteArray answer;
        QVERIFY(b.Exchange(0x04, Hex(u"06"_s), answer));
        QCOMPARE(answer.mid(6, 58), b.Reader->IdentityBlock());
    }

    void purgeDropsOnlyWhatHasArrived()
    {
        TEmulatorOptions o;
        TReaderEmulator emu(o);
        emu.Receive("#BIN\r", 0);
        emu.Receive(test::MakeFrame(0x04, Hex(u"06"_s)), 0);
        // Both inputs came at time 0, so the answer is still on its way. The first byte's arrival
        // is the point from which nine more are counted.
        const qint64 firstArrives = emu.ArrivalOf(1);
        // The extra nanosecond absorbs rounding in the byte times, so that the tenth byte counts
        // as arrived.
        emu.DropArrived(firstArrives + TReaderEmulator::WireNs(9) + 1); // ten bytes are in
        QCOMPARE(emu.PendingOutput(), 66 - 10);
        // Unlike DropArrived(), this also discards the 56 bytes that have not arrived yet.
        emu.DropOutput();
        QCOMPARE(emu.PendingOutput(), 0);
    }

    void trace()
    {
        TEmulatorOptions o = Unpaced();
        QStringList lines;
        // The callback keeps a reference to lines, which is declared before the bench and so
        // outlives the reader that calls it.
        o.Trace = [&lines](const QString &line) { lines << line; };
        o.Faults.Drop.Nth = 2;
        TBench b(o);
        b.BinaryMode();
        QCOMPARE(b.Code(0x04, Hex(u"06"_s)), 0x06);
        QCOMPARE(b.Code(0x04, Hex(u"06"_s)), NoAnswer);
        const QString all = lines.join(u'\n');
        QVERIFY2(all.contains(u"binary mode"_s), qPrintable(all));
        QVERIFY2(all.contains(u"IN    C0 02 04 01 06 FA E5"_s), qPrintable(all));
        // 3C is the count of 60, followed by code 06 and status 00.
        QVERIFY2(all.contains(u"OUT   C0 02 04 3C 06 00"_s), qPrintable(all));
        // A dropped answer is still traced, with a mark at the end of its line.
        QVERIFY2(lines.last().endsWith(u"(dropped)"_s), qPrintable(all));
        // Each line starts with its time in seconds.
        bool ok = false;
        lines.first().section(u' ', 0, 0).toDouble(&ok);
        QVERIFY(ok);
    }

    void portNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("error");
        QTest::newRow("plain") << u"emu:TL-5310"_s << QString();
        // An empty error column means the name must be accepted. Latency may be 0, while a 0 for
        // drop is refused further down, as answers are counted from 1.
        QTest::newRow("with faults") << u"emu:TL-5320?drop-every=3&corrupt=2&no-pacing&error=03:83&latency=0"_s
                                     << QString();
        QTest::newRow("model left out") << u"emu:?stop-after=4"_s << QString();
        QTest::newRow("unknown option") << u"emu:TL-5410?speed=9"_s << u"unknown option speed"_s;
        QTest::newRow("zero is no Nth") << u"emu:TL-5410?drop=0"_s << u"drop takes"_s;
        QTest::newRow("not a number") << u"emu:TL-5410?latency=soon"_s << u"latency takes"_s;
        QTest::newRow("flag with value") << u"emu:TL-5410?no-pacing=1"_s << u"takes no value"_s;
        QTest::newRow("error without code") << u"emu:TL-5410?error=03"_s << u"error takes"_s;
        QTest::newRow("odd stray hex") << u"emu:TL-5410?stray-bytes=ABC"_s << u"stray-bytes takes"_s;
        // Eleven characters, one more than the name field of the identity block holds.
        QTest::newRow("type too long") << u"emu:ABCDEFGHIJK"_s << u"model takes"_s;
    }
    void portNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, error);
        TEmulatorOptions o;
        QString got;
        const bool ok = ParseEmulatorPortName(name, o, got);
        QCOMPARE(ok, error.isEmpty());
        // For accepted names the expected text is empty, which any string contains, so this line
        // only tests the refused ones.
        QVERIFY2(got.contains(error), qPrintable(got));
    }

    void portNameOptionsTakeEffect()
    {
        TEmulatorOptions o;
        QString error;
        QVERIFY(ParseEmulatorPortName(u"emu:TL-5320?drop-every=3&corrupt=2&no-pacing&error=03:83&split=8&split-gap=2"_s,
                                      o, error));
        QCOMPARE(o.Model, u"TL-5320"_s);
        // Drop and Corrupt each have an Nth and an Every: the plain option sets Nth and the one
        // ending in -every sets Every.
        QCOMPARE(o.Faults.Drop.Every, 3);
        QCOMPARE(o.Faults.Corrupt.Nth, 2);
        QCOMPARE(o.Pacing, false);
        // Both numbers of an error option are read as hexadecimal.
        QCOMPARE(o.Faults.ErrorCodes.value(0x03), 0x83);
        QCOMPARE(o.Faults.SplitBytes, 8);
        QCOMPARE(o.Faults.SplitGapMs, 2);
    }

    void emuNamesOpenTheSameReaderEachTime()
    {
        // Makes CreatePortFor() return an emulator port for `emu:` names.
        InstallEmulatorPorts();
        std::unique_ptr<SerialPort> first = CreatePortFor(IdentityPort);
        QVERIFY(dynamic_cast<TEmulatorPort *>(first.get()));
        QVERIFY(first->Open(IdentityPort));
        // A serial port is exclusive.
        std::unique_ptr<SerialPort> second = CreatePortFor(IdentityPort);
        // Both ports stand for one reader, and the first still has it open. The same Open()
        // succeeds below once the first is closed.
        QVERIFY(!second->Open(IdentityPort));
        int w = 0;
        const QByteArray write = test::MakeFrame(0x05, WriteData(27, "\x07"));
        first->Write(reinterpret_cast<const quint8 *>("#BIN\r"), 5, w);
        first->Write(reinterpret_cast<const quint8 *>(write.constData()), int(write.size()), w);
        first->Close();
        // Reopened, it is the same reader with what was written.
        QVERIFY(second->Open(IdentityPort));
        QString error;
        // Looking the name up again gives the reader that was written to, not a new one with the
        // default 0 at address 27.
        QCOMPARE(EmulatorFor(IdentityPort, error)->Memory(27, 1), QByteArray("\x07"));
        // A name with bad options cannot be opened, and says why.
        std::unique_ptr<SerialPort> bad = CreatePortFor(u"emu:TL-5410?drop=x"_s);
        // The port itself is created even for a bad name; the mistake is reported by Open() and
        // ErrorText(), as for any port that fails to open.
        QVERIFY(!bad->Open(u"emu:TL-5410?drop=x"_s));
        QVERIFY(bad->ErrorText().contains(u"drop"_s));
        // Other names still go to the real port.
        QVERIFY(!dynamic_cast<TEmulatorPort *>(CreatePortFor(u"/dev/ttyACM9"_s).get()));
    }
};

QTEST_GUILESS_MAIN(TestReaderEmulator)
#include "tst_readeremulator.moc"
