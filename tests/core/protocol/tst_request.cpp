/*
 * Pins down how requests become bytes on the line. The builders fill a TRequest, and
 * ComposeRequestFrame adds the header, length and CRC and stuffs reserved bytes. WriteRequests and
 * BlockWritePieces cut long data into pieces that each travel in a frame of their own. The
 * expected frames are written out in full, so a change of address, length or byte order shows up
 * as a different string.
 */
#include "lang/strings.h"
#include "protocol/readermap.h"
#include "protocol/request.h"
#include "protocol/requestframe.h"
#include "util/hexutil.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace tl;

Q_DECLARE_METATYPE(tl::TRequest)

// The request builders against the frames of the reader's documentation; the CRCs were
// worked out apart from this program (CRC-16/MODBUS, high byte first).
class TestRequest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void framesOfTheBuilders_data()
    {
        QTest::addColumn<TRequest>("request");
        QTest::addColumn<QString>("data");    // the DATA bytes as the panel shows them
        QTest::addColumn<QString>("stuffed"); // the frame as it goes on the line
        QTest::newRow("identity") << IdentityRequest() << u"06"_s << u"C002040106FAE5"_s;
        // DATA is the code 04, the address with its high byte first and a one-byte length: 001B is
        // 27 and 10 is 16 bytes.
        QTest::newRow("read the option block")
            << ReadRequest(OptionBlockAddress, OptionBlockBytes) << u"04001B10"_s << u"C002040404001B10D395"_s;
        QTest::newRow("read sound scenario 1")
            << ReadRequest(SoundScenAddress(1), SoundScenBytes) << u"04002F30"_s << u"C002040404002F30CB82"_s;
        QTest::newRow("read sound scenario 20")
            << ReadRequest(SoundScenAddress(20), SoundScenBytes) << u"0403BF30"_s << u"C00204040403BF30CB1E"_s;
        QTest::newRow("read light scenario 1")
            << ReadRequest(LightScenAddress(1), LightScenBytes) << u"0403F37C"_s << u"C00204040403F37CFE2B"_s;
        QTest::newRow("read light scenario 20")
            << ReadRequest(LightScenAddress(20), LightScenBytes) << u"040D277C"_s << u"C0020404040D277C3D15"_s;
        // Area, write, apply and reset requests carry 05 as the third byte of the frame, where
        // reads and the identity request carry 04.
        QTest::newRow("open the sound area") << AreaRequest(SubOpen, AreaSound) << u"0102"_s << u"C002050201028649"_s;
        QTest::newRow("close the light area") << AreaRequest(SubClose, AreaLight) << u"0203"_s << u"C00205020203B688"_s;
        QTest::newRow("apply") << ApplyRequest() << u"07"_s << u"C002050107FA75"_s;
        QTest::newRow("firmware reset") << FirmwareResetRequest() << u"05"_s << u"C0020501053BF4"_s;
        // C0 goes out as DB DC and DB as DB DD, while the C0 that opens the frame stays as it is.
        // N is 06, the count before stuffing: 03, 00 1B, 02, C0 and DB.
        QTest::newRow("write bytes that need stuffing") << WriteRequest(OptionBlockAddress, QByteArray::fromHex("C0DB"))
                                                        << u"03001B02C0DB"_s << u"C002050603001B02DBDCDBDD287D"_s;
    }
    void framesOfTheBuilders()
    {
        QFETCH(TRequest, request);
        QFETCH(QString, data);
        QFETCH(QString, stuffed);
        QCOMPARE(request.DataText(), data);
        const TRequestFrame frame = ComposeRequestFrame(u"02"_s, request);
        QVERIFY(frame.Valid);
        QCOMPARE(frame.Stuffed, stuffed);
        QCOMPARE(frame.Bytes, HexToBytes(stuffed));
    }

    void scenarioPlaces()
    {
        // The places of the first and the last scenarios the reader keeps.
        QCOMPARE(SoundScenAddress(1), 47);
        // Sound scenarios lie 48 bytes apart, so number 20 is at 47 + 19 * 48 = 959.
        QCOMPARE(SoundScenAddress(2), 95);
        QCOMPARE(SoundScenAddress(20), 959);
        QCOMPARE(LightScenAddress(1), 1011);
        // Light scenarios lie 124 bytes apart: 1011 + 19 * 124 = 3367.
        QCOMPARE(LightScenAddress(2), 1135);
        QCOMPARE(LightScenAddress(20), 3367);
    }

    void writesAreCutIntoPieces_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("piece");
        QTest::addColumn<QList<int>>("sizes");
        // The last piece takes what is left: 124 - 2 * 48 = 28.
        QTest::newRow("light scenario, 48") << LightScenBytes << 48 << QList<int>{48, 48, 28};
        QTest::newRow("light scenario, 16") << LightScenBytes << 16 << QList<int>{16, 16, 16, 16, 16, 16, 16, 12};
        QTest::newRow("sound scenario, 16") << SoundScenBytes << 16 << QList<int>{16, 16, 16};
        QTest::newRow("option block, 256") << OptionBlockBytes << 256 << QList<int>{16};
        // An exact fit must not leave an empty piece at the end.
        QTest::newRow("exactly one piece") << 48 << 48 << QList<int>{48};
    }
    void writesAreCutIntoPieces()
    {
        QFETCH(int, length);
        QFETCH(int, piece);
        QFETCH(QList<int>, sizes);
        QByteArray bytes(length, '\0');
        // Every byte differs from the others, as length is at most 124, so a piece cut from the
        // wrong place is noticed.
        for (int i = 0; i < length; ++i)
            bytes[i] = char(i);
        const QList<TRequest> pieces = WriteRequests(LightScenAddress(1), bytes, piece);
        QCOMPARE(pieces.size(), sizes.size());
        int offset = 0;
        for (int i = 0; i < pieces.size(); ++i) {
            QCOMPARE(pieces[i].Length, sizes[i]);
            // Each address moves on by the bytes already cut, so the pieces join without gaps or
            // overlaps.
            QCOMPARE(pieces[i].Address, LightScenAddress(1) + offset);
            QCOMPARE(pieces[i].Bytes, bytes.mid(offset, sizes[i]));
            QVERIFY(ComposeRequestFrame(u"02"_s, pieces[i]).Valid);
            offset += sizes[i];
        }
    }

    void aPieceOverAByteLongFailsTheComposersTest()
    {
        // 256 bytes in one piece: the length takes three digits, so the frame fails the
        // validity test and says so, as the raw panel's would.
        const QList<TRequest> pieces = WriteRequests(0, QByteArray(300, '\x11'), 256);
        // 300 bytes make pieces of 256 and 44. Only the first has a length that needs more than
        // two digits; 44 is 2C, so the second frame stays valid.
        QCOMPARE(pieces.size(), 2);
        QVERIFY(pieces[0].DataText().startsWith(u"030000100"_s));
        const TRequestFrame frame = ComposeRequestFrame(u"02"_s, pieces[0]);
        QVERIFY(!frame.Valid);
        QVERIFY(frame.Error.startsWith(Str(TStr::BadCommand)));
        QVERIFY(ComposeRequestFrame(u"02"_s, pieces[1]).Valid);
    }

    void blockWritePieces()
    {
        // A block past the end of the 16-bit address space: each piece's frame holds the
        // low 16 bits of its address, its progress figures the whole address.
        QByteArray bytes(300, '\0');
        for (int i = 0; i < bytes.size(); ++i)
            bytes[i] = char(i);
        const QList<TBlockPiece> pieces = BlockWritePieces(65500, bytes);
        // 300 bytes make 128 + 128 + 44.
        QCOMPARE(pieces.size(), 3);
        for (int k = 0; k < 3; ++k) {
            const quint32 done = quint32(k * BlockPieceBytes);
            QCOMPARE(pieces[k].Address, 65500 + done);
            QCOMPARE(pieces[k].Done, done);
            QCOMPARE(pieces[k].Length, k < 2 ? 128u : 44u);
            // The expected frame is built by the ordinary write path from the wrapped address, so
            // both ways of writing must agree byte for byte.
            const TRequestFrame frame =
                ComposeRequestFrame(u"02"_s, WriteRequest(int((65500 + done) & 0xFFFF), bytes.mid(done, 128)));
            QVERIFY(frame.Valid);
            QCOMPARE(pieces[k].Frame, frame.Bytes);
        }
        // The second piece lies at 65500 + 128 = 65628, whose low 16 bits are 92, or 005C. N is
        // 84, that is 132: the code, two address bytes, the length byte and 128 data bytes.
        QVERIFY(BytesToHex(pieces[1].Frame).startsWith(u"C002058403005C80"_s));
        QVERIFY(BlockWritePieces(0, {}).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestRequest)
#include "tst_request.moc"
