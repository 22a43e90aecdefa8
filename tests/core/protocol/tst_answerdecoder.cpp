/*
 * Feeds hex answer frames to the decoder and checks the verdict, the text and what reaches the
 * models. A frame gets its CRC, is decoded in the light of the request context, is stored into the
 * option table, scenario store or device info, and is described last, because the text also says
 * whether the payload was taken. Acceptance of the frame and acceptance of its payload are
 * separate results. The last tests leave the fixture aside: one covers the wiping of the receive
 * buffer, the other the short verdict on block writes.
 */
#include "indication/scenstore.h"
#include "lang/strings.h"
#include "link/frame.h"
#include "protocol/answerdecoder.h"
#include "protocol/requestcontext.h"
#include "settings/deviceinfo.h"
#include "settings/optiontable.h"
#include "util/hexutil.h"

#include "recordinglog.h"

#include <QTest>

#include <array>

using namespace Qt::StringLiterals;
using namespace tl;

Q_DECLARE_METATYPE(tl::TAnswerKind)

namespace {

// An answer frame as hex text: C0 02 04 N CODE 00 PAYLOAD CRC.
QString Answer(quint8 code, const QString &payload = QString(), bool withSecondByte = true)
{
    // N counts bytes, so the digits are halved: code 01 with its second byte is 0100, four digits,
    // and N is 02. The CRC then covers everything from C0 to the last data byte.
    const QString data = IntToHex(code, 2) + (withSecondByte ? u"00"_s : QString()) + payload;
    const QString frame = u"C00204"_s + IntToHex(quint32(data.size() / 2), 2) + data;
    return frame + CrcHexStr(frame);
}

QString Fill(const QString &unit, int times)
{
    return unit.repeated(times);
}

// 32 digits, the 16 bytes of a whole option block. The tests compare it with GetOptionsStr digit
// for digit, so it must come back from the table unchanged.
const QString GoodOptions = u"0001180001000201016464000001B80B"_s;
// One green step of 1000 ms, endless: count, H, S, V, duration, repeats, then fill.
const QString GoodLight = u"0100"_s + u"780064006400E803"_s + u"FE00"_s + Fill(u"FFFFFFFFFFFFFFFF"_s, 14);
// Count word 16: the store refuses it.
const QString BadLight = u"1000"_s + GoodLight.mid(4);
// 12 digits and 14 fills of 6 make 96, the 48 bytes of a sound scenario. GoodLight is made up the
// same way: 4 + 16 + 4 + 14 * 16 = 248 digits, or 124 bytes.
const QString GoodSound = u"0100AABBCC00"_s + Fill(u"FFFFFF"_s, 14);

// A fresh model and a decoder for it: decode, store, describe, as the controller does.
struct TFixture
{
    TOptionTable Options;
    TScenStore Store;
    TDeviceInfo Info;
    TRequestContext Context;
    // Members are initialised in the order they are declared, so Options and Context must stay
    // above the decoder that is built from them. Tests set the context after this point, and the
    // decoder has to see the change.
    TAnswerDecoder Decoder{Context, Options.OptionBlockSize()};
    TAnswer Last;

    // Known defaults let a test prove that nothing was stored by comparing GetOptionsStr with
    // GetDefaultsStr.
    TFixture() { Options.ValuesToDefaults(); }

    // Returns whether the frame was accepted, which says nothing about its payload: a light
    // scenario the store refuses still gives true. Last keeps the answer for closer checks.
    bool Decode(const QString &hex, QString &result)
    {
        Last = Decoder.ReadCMDBuffer(HexToBytes(hex));
        StoreAnswer(Last, Options, Store, Info);
        result = AnswerText(Last);
        return Last.Accepted;
    }
};

using K = TAnswerKind;

} // namespace

class TestAnswerDecoder : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void answerCodes_data()
    {
        QTest::addColumn<QString>("hex");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("result"); // "%1" is the whole hex text
        QTest::addColumn<TAnswerKind>("kind");
        QTest::addColumn<int>("errorOf");
        const auto row = [](const char *name, quint8 code, bool accepted, const QString &text, K kind,
                            int errorOf = 0) {
            QTest::newRow(name) << Answer(code) << accepted << text << kind << errorOf;
        };
        // Every code of the reader's answer list, its kind and its exact text.
        row("01 file opened", 0x01, true, Str(TStr::AnsFileOpened) + u"%1,"_s, K::AreaOpened);
        row("02 file closed", 0x02, true, Str(TStr::AnsFileClosed) + u"%1,"_s, K::AreaClosed);
        row("03 written", 0x03, true, Str(TStr::AnsDataWritten) + u"%1,"_s, K::WriteTaken);
        row("04 without payload", 0x04, true, u", "_s, K::DataRead);
        row("05 firmware reset", 0x05, true, Str(TStr::AnsFirmwareReset) + u"%1,"_s, K::FirmwareReset);
        row("06 device info", 0x06, true, Str(TStr::AnsDevInfoRead) + u"%1"_s, K::Identity);
        row("07 apply", 0x07, true, Str(TStr::AnsSettingsApplied) + u"%1,"_s, K::Applied);
        // An error answer can still be accepted: 81 and 82 are, while 83 to 87 are not.
        row("81 open error", 0x81, true, Str(TStr::AnsFileOpenError) + u"%1,"_s, K::Error, SubOpen);
        row("82 close error", 0x82, true, Str(TStr::AnsFileCloseError) + u"%1,"_s, K::Error, SubClose);
        row("83 write error", 0x83, false, Str(TStr::AnsWriteError) + u"%1,"_s, K::Error, SubWrite);
        row("84 without payload", 0x84, false, Str(TStr::AnsReadError) + u", "_s, K::Error, SubRead);
        row("85 reset error", 0x85, false, Str(TStr::AnsFirmwareResetError) + u"%1,"_s, K::Error, SubReset);
        // This text holds no %1, so the frame is not shown at all.
        row("86 device info error", 0x86, false, Str(TStr::AnsDevInfoError), K::Error, SubIdentity);
        row("87 restart error", 0x87, false, Str(TStr::AnsRestartError) + u"%1,"_s, K::Error, SubApply);
        // The unknown codes sit right beside both known ranges, 01 to 07 and 81 to 87, with FF as
        // the far end. They name no failed request, so errorOf stays 0.
        row("00 unknown", 0x00, false, Str(TStr::AnsUnknownCommand) + u"%1,"_s, K::Unknown);
        row("08 unknown", 0x08, false, Str(TStr::AnsUnknownCommand) + u"%1,"_s, K::Unknown);
        row("80 unknown", 0x80, false, Str(TStr::AnsUnknownCommand) + u"%1,"_s, K::Unknown);
        row("88 unknown", 0x88, false, Str(TStr::AnsUnknownCommand) + u"%1,"_s, K::Unknown);
        row("FF unknown", 0xFF, false, Str(TStr::AnsUnknownCommand) + u"%1,"_s, K::Unknown);
        // The second byte may be missing: the code alone gives the same text and kind as 0100
        // does.
        QTest::newRow("code only, N = 1")
            << Answer(0x01, QString(), false) << true << Str(TStr::AnsFileOpened) + u"%1,"_s << K::AreaOpened << 0;

        QString flipped = Answer(0x01);
        // Turns over the lowest bit of the last CRC digit: A (10) becomes B (11), 5 becomes 4. The
        // result stays within 0 to 15, so it is still a hex digit.
        flipped.replace(flipped.size() - 1, 1, QString(QChar(u"0123456789ABCDEF"[HexDigitValue(flipped.back()) ^ 1])));
        QTest::newRow("CRC altered by one bit")
            << flipped << false << Str(TStr::AnsBadCrcOrLength) + u"%1,"_s << K::BadFrame << 0;
        // Correct CRC, but N says one byte more than there is.
        QString longN = u"C0020404010000"_s;
        // The CRC is taken with the wrong N already in place, so the length is the only thing
        // wrong: N is 04 and the data are 01 00 00.
        longN += CrcHexStr(longN);
        QTest::newRow("length disagrees with N")
            << longN << false << Str(TStr::AnsBadCrcOrLength) + u"%1,"_s << K::BadFrame << 0;
        QTest::newRow("too short to hold a CRC")
            << u"C0"_s << false << Str(TStr::AnsBadCrcOrLength) + u"C0,"_s << K::BadFrame << 0;
    }
    void answerCodes()
    {
        QFETCH(QString, hex);
        QFETCH(bool, accepted);
        QFETCH(QString, result);
        QFETCH(TAnswerKind, kind);
        QFETCH(int, errorOf);
        test::TRecordingLog log;
        TFixture f;
        QString text;
        QCOMPARE(f.Decode(hex, text), accepted);
        // QString::arg warns when the text has no place marker, so rows without %1 are compared as
        // they stand.
        QCOMPARE(text, result.contains(u"%1"_s) ? result.arg(hex) : result);
        QCOMPARE(f.Last.Kind, kind);
        QCOMPARE(int(f.Last.ErrorOf), errorOf);
        // Unknown codes and bad frames count as errors too, although their ErrorOf is 0.
        QCOMPARE(f.Last.IsError(), kind == K::Error || kind == K::Unknown || kind == K::BadFrame);
        // C0 02 04 N fill digits 0 to 7, so the code starts at digit 8. The one-byte frame does
        // not reach that far.
        if (kind != K::BadFrame)
            QCOMPARE(int(f.Last.Code), HexToInt(hex.mid(8, 2)));
        QCOMPARE(f.Options.GetOptionsStr(), f.Options.GetDefaultsStr()); // nothing stored
    }

    void readAnswers_data()
    {
        QTest::addColumn<quint8>("code");
        // 0 stands for options, 1 for light and 2 for sound; index is -1 where the kind has no
        // numbered scenarios.
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("payload");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("result"); // "%1" is the frame without its CRC

        QTest::newRow("options") << quint8(0x04) << 0 << -1 << GoodOptions << true
                                 << Str(TStr::AnsDataRead) + u"options: %1, "_s;
        // 30 digits are 15 bytes, one short of the block. The frame itself is sound, so it is
        // accepted, and only the text tells that the payload was refused.
        QTest::newRow("options of 30 digits") << quint8(0x04) << 0 << -1 << GoodOptions.left(30) << true
                                              << Str(TStr::AnsBadDataRead) + u"options: %1, "_s;
        QTest::newRow("light 7") << quint8(0x04) << 1 << 7 << GoodLight << true
                                 << Str(TStr::AnsDataRead) + u"light 7, "_s;
        QTest::newRow("light the store refuses")
            << quint8(0x04) << 1 << 7 << BadLight << true << Str(TStr::AnsBadDataRead) + u"light 7:%1, "_s;
        // The payload is good but the scenario number is one past 20, the last one, so the refusal
        // comes from the index alone.
        QTest::newRow("light 21") << quint8(0x04) << 1 << 21 << GoodLight << true
                                  << Str(TStr::AnsBadDataRead) + u"light 21:%1, "_s;
        QTest::newRow("sound 3") << quint8(0x04) << 2 << 3 << GoodSound << true
                                 << Str(TStr::AnsDataRead) + u"sound 3, "_s;
        QTest::newRow("sound too short") << quint8(0x04) << 2 << 3 << u"000000"_s << true
                                         << Str(TStr::AnsBadDataRead) + u"sound 3:%1, "_s;
        // Even a payload that would suit the options must leave them at their defaults here,
        // though the text reports data as read.
        QTest::newRow("kind 3 stores nothing")
            << quint8(0x04) << 3 << -1 << GoodOptions << true << Str(TStr::AnsDataRead) + u"undefined, "_s;
        // The read error comes first in the text and the usual report on the payload follows it;
        // the frame as a whole stays unaccepted.
        QTest::newRow("84 with options") << quint8(0x84) << 0 << -1 << GoodOptions << false
                                         << Str(TStr::AnsReadError) + Str(TStr::AnsDataRead) + u"options: %1, "_s;
    }
    void readAnswers()
    {
        QFETCH(quint8, code);
        QFETCH(int, kind);
        QFETCH(int, index);
        QFETCH(QString, payload);
        QFETCH(bool, accepted);
        QFETCH(QString, result);
        TFixture f;
        // A read answer carries only the bytes, not what they belong to, so the context must be
        // set before decoding.
        f.Context.SetRequestContext(quint8(kind), index, FlowNone);
        const QString lightBefore = f.Store.GetLightStr(7);
        const QString hex = Answer(code, payload);
        QString text;
        QCOMPARE(f.Decode(hex, text), accepted);
        // The text shows the frame without its CRC, which is the last 4 digits.
        QCOMPARE(text, result.contains(u"%1"_s) ? result.arg(hex.left(hex.size() - 4)) : result);

        // The models are held to Read both ways: taken means the model now gives back the payload,
        // anything else means its content is unchanged.
        const bool stored = f.Last.Read == TReadResult::Taken;
        QCOMPARE(f.Options.GetOptionsStr(), kind == 0 && stored ? payload : f.Options.GetDefaultsStr());
        QCOMPARE(f.Store.GetLightStr(7), kind == 1 && stored ? payload : lightBefore);
        if (kind == 2 && stored)
            QCOMPARE(f.Store.GetSoundStr(3, true), payload);
    }

    void deviceInfoIsStored()
    {
        TFixture f;
        // The whole block is 58 bytes. Name follows the 2-byte prefix and is 10 wide, so HwVer
        // starts at 12. Each replacement is as long as what it covers, which keeps the size, and
        // the zeros left in Uid make its text empty.
        QByteArray block(58, '\0');
        block.replace(2, 6, "MIFARE");
        block.replace(12, 4, "HW01");
        const QString hex = Answer(0x06, BytesToHex(block));
        QString text;
        QVERIFY(f.Decode(hex, text));
        QCOMPARE(text, Str(TStr::AnsDevInfoRead) + hex);
        QCOMPARE(FieldText(f.Info.Name), u"MIFARE"_s);
        QCOMPARE(FieldText(f.Info.HwVer), u"HW01"_s);
        QCOMPARE(FieldText(f.Info.Uid), QString());
    }

    void bufferIsClearedAfterwards()
    {
        TFixture f;
        std::array<quint8, AnswerBufferSize> buffer{};
        const QByteArray bytes = HexToBytes(Answer(0x03));
        std::copy(bytes.begin(), bytes.end(), buffer.begin());
        // A mark far behind the 8-byte frame shows that the whole buffer is wiped, not just the
        // bytes that were counted.
        buffer[AnswerBufferSize - 1] = 0x55;
        QCOMPARE(f.Decoder.ReadCMDBuffer(buffer, int(bytes.size())).Kind, K::WriteTaken);
        QVERIFY(std::all_of(buffer.begin(), buffer.end(), [](quint8 b) { return b == 0; }));

        // A count beyond the buffer reads the buffer only.
        std::copy(bytes.begin(), bytes.end(), buffer.begin());
        // The first call wiped the buffer, hence the second copy. The zeros behind the frame now
        // count as part of it, so it no longer passes.
        QCOMPARE(f.Decoder.ReadCMDBuffer(buffer, 100000).Kind, K::BadFrame);
    }

    void blockAnswers_data()
    {
        // Code 03 is taken whatever its status, and code 04 only with status 0. An error code is
        // never taken, and Refusal then holds that code; it is 0 in the other rows.
        QTest::addColumn<QByteArray>("data"); // code, status and anything after them
        QTest::addColumn<bool>("taken");
        QTest::addColumn<int>("refusal");
        QTest::newRow("written") << QByteArray::fromHex("0300") << true << 0;
        QTest::newRow("written, status set") << QByteArray::fromHex("0301") << true << 0;
        QTest::newRow("other code, status 0") << QByteArray::fromHex("040000") << true << 0;
        QTest::newRow("other code, status set") << QByteArray::fromHex("0405") << false << 0;
        // A refusal stays one whatever status byte follows it.
        QTest::newRow("refused, status 0") << QByteArray::fromHex("8300") << false << 0x83;
        QTest::newRow("refused") << QByteArray::fromHex("8501") << false << 0x85;
    }
    void blockAnswers()
    {
        QFETCH(QByteArray, data);
        QFETCH(bool, taken);
        QFETCH(int, refusal);
        QByteArray frame = QByteArray::fromHex("C00205") + char(data.size()) + data;
        const quint16 crc = Crc16(reinterpret_cast<const quint8 *>(frame.constData()), int(frame.size()));
        // The CRC goes in high byte first, the order JudgeBlockAnswer expects.
        frame.append(char(crc >> 8)).append(char(crc & 0xFF));
        const TBlockVerdict verdict =
            JudgeBlockAnswer(reinterpret_cast<const quint8 *>(frame.constData()), int(frame.size()));
        QCOMPARE(verdict.Taken, taken);
        QCOMPARE(int(verdict.Refusal), refusal);
    }
};

QTEST_GUILESS_MAIN(TestAnswerDecoder)
#include "tst_answerdecoder.moc"
