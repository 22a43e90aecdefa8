/*
 * Checks the WAV reader in two ways: on files that sox writes, with sox's own raw output as the
 * reference, and on files built byte by byte, where the expected values are worked out by hand.
 * ReadWavHeader comes first and yields the header and the file length; WavSampleCount turns those
 * two into a number of frames, and ReadWavSamples opens the file again by path and takes the first
 * 16 bits of each frame. The expected values rest on frames starting at byte 44, whatever the
 * header says about its own layout. The sox tests skip themselves when the program is not found.
 */
#include "lang/strings.h"
#include "sound/wavfile.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <QtEndian>
#include <cstring>

using namespace Qt::StringLiterals;
using namespace tl;

namespace {

// A canonical 44-byte header, written field by field as the format describes it.
QByteArray Header(quint16 blockSize, quint32 dataSize, quint16 channels = 1, quint16 bits = 16)
{
    // The arguments are written as given and not checked against each other, so a test can declare
    // a block size of 0 or a data size that differs from the bytes it appends.
    QByteArray h;
    const auto u32 = [&](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        h.append(b, 4);
    };
    const auto u16 = [&](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        h.append(b, 2);
    };
    h += "RIFF";
    // The RIFF size leaves out its own eight leading bytes: 44 - 8 = 36 header bytes plus the
    // data, so 10 data bytes give 46.
    u32(36 + dataSize);
    h += "WAVE";
    h += "fmt ";
    u32(16);
    u16(1);
    u16(channels);
    u32(8000);
    u32(8000u * blockSize);
    u16(blockSize);
    u16(bits);
    h += "data";
    u32(dataSize);
    return h;
}

QByteArray Le16(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values) {
        // Low byte first; the masks make this work for negative values too, so -7 becomes F9 FF.
        b += char(v & 0xFF);
        b += char((v >> 8) & 0xFF);
    }
    return b;
}

} // namespace

class TestWavFile : public QObject
{
    Q_OBJECT

    QTemporaryDir Dir;
    int Serial = 0;

    QString Write(const QByteArray &data)
    {
        // A new number for each call keeps data rows from overwriting each other's files, as all
        // of them share one folder.
        const QString path = Dir.filePath(u"f%1.wav"_s.arg(++Serial));
        QFile f(path);
        // QVERIFY returns without a value and so cannot be used in a function that returns a path;
        // a failed write ends the whole run instead.
        if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    static bool HaveSox() { return !QStandardPaths::findExecutable(u"sox"_s).isEmpty(); }

    static bool Sox(const QStringList &args, QByteArray *out = nullptr)
    {
        QProcess p;
        p.start(u"sox"_s, args);
        // A program that cannot start or runs past 30 seconds also ends up here, since
        // waitForFinished returns false for both.
        if (!p.waitForFinished(30000) || p.exitCode() != 0)
            return false;
        if (out)
            *out = p.readAllStandardOutput();
        return true;
    }

    static QList<qint16> Values(const QByteArray &s16)
    {
        QList<qint16> v;
        // The bound i + 1 keeps the two-byte read inside the array; an odd last byte is dropped.
        for (qsizetype i = 0; i + 1 < s16.size(); i += 2)
            v << qFromLittleEndian<qint16>(s16.constData() + i);
        return v;
    }

private Q_SLOTS:
    void soxMono()
    {
        if (!HaveSox())
            QSKIP("sox is not installed (scripts/deps installs it)");
        const QString path = Dir.filePath(u"mono.wav"_s);
        // 0.01 s at 9000 Hz is 90 samples of two bytes: 180 data bytes, a file of 44 + 180 = 224
        // bytes and a RIFF size of 36 + 180 = 216.
        QVERIFY(Sox({u"-R"_s, u"-n"_s, u"-r"_s, u"9000"_s, u"-c"_s, u"1"_s, u"-b"_s, u"16"_s, path, u"synth"_s,
                     u"0.01"_s, u"sine"_s, u"1000"_s, u"vol"_s, u"0.5"_s}));
        TWaveHeader h;
        qint64 length = 0;
        QVERIFY(ReadWavHeader(path, h, length));
        QCOMPARE(length, 224);
        QCOMPARE(GetWavInfoStr(h),
                 Str(TStr::SoundWavFormat).arg(u"57415645 \"WAVE\""_s) + u"\r\n"_s +
                     Str(TStr::SoundWavAudioFormat).arg(1) + u"\r\n"_s + Str(TStr::SoundWavChannels).arg(1) +
                     u"\r\n"_s + Str(TStr::SoundWavSampleRate).arg(9000) + u"\r\n"_s +
                     Str(TStr::SoundWavByteRate).arg(18000) + u"\r\n"_s + Str(TStr::SoundWavBlockSize).arg(2) +
                     u"\r\n"_s + Str(TStr::SoundWavBitsPerSample).arg(16) + u"\r\n"_s +
                     Str(TStr::SoundWavDataBytes).arg(180) + u"\r\n"_s +
                     u"chunkid: 52494646 \"RIFF\" chunksize: 216\r\n"
                     "chunk1id: 666D7420 \"fmt \" chunk1size: 16\r\n"
                     "chunk2id: 64617461 \"data\" chunk2size: 180\r\n"_s);
        QCOMPARE(WavSampleCount(h, length), 90);
        QByteArray raw;
        QVERIFY(Sox({path, u"-t"_s, u"s16"_s, u"-"_s}, &raw));
        QList<qint16> values;
        QVERIFY(ReadWavSamples(path, h.BlockSize, 90, values));
        QCOMPARE(values, Values(raw));
        // Two lists of silence would also be equal, so this makes sure there is a signal; at half
        // volume the sine peaks near 16384.
        QVERIFY(*std::max_element(values.begin(), values.end()) > 10000);
    }

    void soxStereoGivesTheFirstChannel()
    {
        if (!HaveSox())
            QSKIP("sox is not installed (scripts/deps installs it)");
        const QString path = Dir.filePath(u"stereo.wav"_s);
        QVERIFY(Sox({u"-R"_s, u"-n"_s, u"-r"_s, u"8000"_s, u"-c"_s, u"2"_s, u"-b"_s, u"16"_s, path, u"synth"_s,
                     u"0.005"_s, u"sine"_s, u"440"_s, u"sine"_s, u"880"_s}));
        TWaveHeader h;
        qint64 length = 0;
        QVERIFY(ReadWavHeader(path, h, length));
        QCOMPARE(h.NumChannels, 2);
        QCOMPARE(h.BlockSize, 4);
        // 0.005 s at 8000 Hz is 40 frames; a frame holds both channels, 4 bytes, and counts once.
        QCOMPARE(WavSampleCount(h, length), 40);
        QByteArray left;
        // remix 1 makes sox put out the first channel alone, which is what ReadWavSamples must
        // pick from each frame.
        QVERIFY(Sox({path, u"-t"_s, u"s16"_s, u"-"_s, u"remix"_s, u"1"_s}, &left));
        QList<qint16> values;
        QVERIFY(ReadWavSamples(path, h.BlockSize, 40, values));
        QCOMPARE(values, Values(left));
    }

    void soxExtensibleHeaderIsReadFrom44()
    {
        if (!HaveSox())
            QSKIP("sox is not installed (scripts/deps installs it)");
        // 24-bit samples get a 40-byte format chunk: the layout this reader does not walk.
        const QString path = Dir.filePath(u"wide.wav"_s);
        QVERIFY(Sox({u"-R"_s, u"-n"_s, u"-r"_s, u"8000"_s, u"-c"_s, u"1"_s, u"-b"_s, u"24"_s, path, u"synth"_s,
                     u"0.005"_s, u"sine"_s, u"440"_s}));
        TWaveHeader h;
        qint64 length = 0;
        QVERIFY(ReadWavHeader(path, h, length));
        QCOMPARE(h.Chunk1Size, 40u);
        QCOMPARE(h.BlockSize, 3);
        // The count runs from byte 44 even though this header is longer, so the rest of the header
        // is counted as frames too.
        QCOMPARE(WavSampleCount(h, length), (length - 44) / 3);
        QList<qint16> values;
        QVERIFY(ReadWavSamples(path, 3, 2, values));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray all = f.readAll();
        // Header bytes 44,45 and then 47,48: the frame position moves by the block size.
        QVERIFY(all.size() >= 49);
        // The quint8 casts stop a byte of 0x80 or more from being sign-extended, which would set
        // all the upper bits of the result.
        const auto le16 = [&all](int at) { return qint16(quint8(all.at(at)) | quint8(all.at(at + 1)) << 8); };
        QCOMPARE(values, (QList<qint16>{le16(44), le16(47)}));
    }

    void sampleCount_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<qint64>("count");
        // The expected count is (length - 44) / block size, rounded down: 55 bytes with block 2
        // give 11 / 2 = 5, and with block 4 give 11 / 4 = 2.
        QTest::newRow("exactly 44 bytes") << Header(2, 0) << qint64(0);
        QTest::newRow("45 bytes, block 2") << Header(2, 1) + "x" << qint64(0);
        QTest::newRow("16-bit mono, 5 frames") << Header(2, 10) + QByteArray(10, 'a') << qint64(5);
        QTest::newRow("counted from the length, not chunk 2") << Header(2, 2) + QByteArray(11, 'a') << qint64(5);
        QTest::newRow("block 4") << Header(4, 8, 2) + QByteArray(11, 'a') << qint64(2);
    }
    void sampleCount()
    {
        QFETCH(QByteArray, file);
        QFETCH(qint64, count);
        TWaveHeader h;
        qint64 length = 0;
        QVERIFY(ReadWavHeader(Write(file), h, length));
        QCOMPARE(length, file.size());
        QCOMPARE(WavSampleCount(h, length), count);
    }

    void unreadable()
    {
        TWaveHeader h;
        qint64 length = 0;
        QVERIFY(!ReadWavHeader(Dir.filePath(u"missing.wav"_s), h, length));
        // One byte short of the 44 that a header takes, so the file opens but the header cannot be
        // read in full.
        QVERIFY(!ReadWavHeader(Write(Header(2, 0).left(43)), h, length));
        QList<qint16> values;
        QVERIFY(!ReadWavSamples(Dir.filePath(u"missing.wav"_s), 2, 3, values));
    }

    void zeroBlockSize()
    {
        const QString path = Write(Header(0, 4) + "abcd");
        TWaveHeader h;
        qint64 length = 0;
        QVERIFY(ReadWavHeader(path, h, length));
        // A zero block size does not make the header unreadable, but there is nothing to divide
        // by: the count is an empty optional, not 0, and reading samples fails.
        QVERIFY(!WavSampleCount(h, length).has_value());
        QList<qint16> values;
        QVERIFY(!ReadWavSamples(path, 0, 3, values));
    }

    void fourCC_data()
    {
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("RIFF") << QByteArray("RIFF") << u"52494646 \"RIFF\""_s;
        // The length is passed because the zero byte would otherwise end the literal early. In the
        // text a zero byte shows as a dot, while other control characters, such as 01 in the next
        // row, stay as they are.
        QTest::newRow("zero byte") << QByteArray("da\0a", 4) << u"64610061 \"da.a\""_s;
        // Bytes at 0x80 and above are Windows-1251, as the readers' texts are.
        QTest::newRow("high byte") << QByteArray("\xFF\x01xy", 4) << u"FF017879 \"я\u0001xy\""_s;
        QTest::newRow("Cyrillic") << QByteArray("\xD0\xC8\xD4\xD4") << u"D0C8D4D4 \"РИФФ\""_s;
        QTest::newRow("signs") << QByteArray("\xB9\x98\xA8\x88") << u"B998A888 \"№\u0098Ё€\""_s;
    }
    void fourCC()
    {
        QFETCH(QByteArray, code);
        QFETCH(QString, text);
        TWaveHeader::TFourCC c{};
        // Stops a row whose code is not four bytes long before memcpy reads or writes past an end.
        QCOMPARE(size_t(code.size()), c.size());
        std::memcpy(c.data(), code.constData(), c.size());
        QCOMPARE(FourCCStr(c), text);
    }

    void frames_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("blockSize");
        QTest::addColumn<int>("n");
        QTest::addColumn<QList<qint16>>("values");
        QTest::newRow("16-bit mono") << Header(2, 6) + Le16({-32768, -1, 32767}) << 2 << 3
                                     << QList<qint16>{-32768, -1, 32767};
        // Asking for more frames than the file has is not an error: two are read, and the last
        // value, -7, fills the other two places.
        QTest::newRow("past the end repeats the last")
            << Header(2, 4) + Le16({5, -7}) << 2 << 4 << QList<qint16>{5, -7, -7, -7};
        QTest::newRow("no frame data gives zeros") << Header(2, 0) << 2 << 3 << QList<qint16>{0, 0, 0};
        QTest::newRow("stereo takes the left")
            << Header(4, 8, 2) + Le16({100, -100, 200, -200}) << 4 << 2 << QList<qint16>{100, 200};
        // With a block of one byte only the low half of each value is filled and the high half
        // stays zero, so 0x80 gives 128, with no shift to a signed range.
        QTest::newRow("8-bit unsigned bytes")
            << Header(1, 3, 1, 8) + QByteArray("\x00\x80\xFF", 3) << 1 << 3 << QList<qint16>{0, 128, 255};
        // A short last frame: its first byte is new, the second is left from the frame before.
        QTest::newRow("short last frame")
            << Header(4, 5) + QByteArray("\x01\x02\x03\x04\x09", 5) << 4 << 3 << QList<qint16>{0x0201, 0x0209, 0x0209};
        // An 18-byte format chunk: the frames still start at 44, inside the header.
        QByteArray eighteen = Header(2, 4);
        eighteen[16] = 18;
        // The two extra bytes move "data" to 38 and its size to 42..45. Bytes 44 and 45 are
        // therefore the upper half of that size, set to 5 here so that it shows up as the first
        // value, before 1000 at 46 and 2000 at 48.
        eighteen = eighteen.left(36) + QByteArray("\x00\x00", 2) + "data" + QByteArray("\x04\x00\x05\x00", 4) +
                   Le16({1000, 2000});
        QTest::newRow("18-byte format chunk") << eighteen << 2 << 3 << QList<qint16>{5, 1000, 2000};
        QTest::newRow("none asked") << Header(2, 2) + Le16({1}) << 2 << 0 << QList<qint16>{};
    }
    void frames()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, blockSize);
        QFETCH(int, n);
        QFETCH(QList<qint16>, values);
        QList<qint16> got;
        QVERIFY(ReadWavSamples(Write(file), blockSize, n, got));
        QCOMPARE(got, values);
    }
};

QTEST_GUILESS_MAIN(TestWavFile)
#include "tst_wavfile.moc"
