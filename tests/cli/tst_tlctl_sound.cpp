/*
 * Checks the sound commands of tlctl that turn a computed sine or a WAV file into a list of
 * levels, one number per line. The sine tests compare with fixed numbers. The WAV tests create
 * their input with Python or sox and skip what they cannot create, or build broken headers by
 * hand. In both commands a level is the sample scaled to the amplitude, rounded, and moved up by
 * the zero level. Levels go to stdout or to the -o file, while the description of the WAV file and
 * the errors go to stderr.
 */
#include "clitext.h"
#include "lang/strings.h"
#include "tlctlrun.h"
#include "wavmaker.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <cmath>

using namespace Qt::StringLiterals;
using tl::Str;
using tl::TStr;
using tl::cli::Tr;
using tl::test::MakePythonWav;
using tl::test::RunProgram;
using tl::test::Tlctl;
using tl::test::TRun;

namespace {

// Builds the stdout text expected for the given levels; every number, the last one included, ends
// with a newline.
QString Lines(std::initializer_list<int> values)
{
    QString s;
    for (int v : values)
        s += QString::number(v) + u"\n"_s;
    return s;
}

} // namespace

class TestTlctlSound : public QObject
{
    Q_OBJECT

    QTemporaryDir Dir;

    // A 16-bit mono WAV file written by Python's wave module.
    QString PythonWav(const QString &name, const QList<int> &values)
    {
        const QString path = Dir.filePath(name);
        // An empty result means that Python could not write the file, so callers must test for it
        // before they use the path.
        return MakePythonWav(path, values) ? path : QString();
    }

private Q_SLOTS:
    // The texts tlctl gives under the tests' Russian locale.
    void initTestCase() { tl::cli::SetTextLanguage(tl::TTextLanguage::Russian); }
    void sine_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        // The numbers fit a zero level of 647, an amplitude of 647 and a period of 9: the second
        // is 647 + 647 * sin(40 degrees) = 647 + 416 = 1063, and the lowest is 647 - 637 = 10.
        QTest::newRow("initial settings") << QStringList{u"--count"_s, u"9"_s} << 0
                                          << Lines({647, 1063, 1284, 1207, 868, 426, 87, 10, 231}) << QString();
        QTest::newRow("no count, nothing") << QStringList{} << 0 << QString() << QString();
        // Levels are unsigned 16-bit numbers. A quarter period per step gives 0, 10, 0 and -10,
        // and -10 wraps to 65536 - 10 = 65526.
        QTest::newRow("wraps below zero")
            << QStringList{u"--count"_s, u"4"_s, u"--amplitude"_s, u"10"_s, u"--zero"_s, u"0"_s, u"--period"_s, u"4"_s}
            << 0 << Lines({0, 10, 0, 65526}) << QString();
        // A leading $ marks a hex number.
        QTest::newRow("hex count") << QStringList{u"--count"_s, u"$2"_s} << 0 << Lines({647, 1063}) << QString();
        // A period of 0 is a readable number that cannot be computed with, so it gives code 1.
        // Values that cannot be read as a number give 2.
        QTest::newRow("period 0") << QStringList{u"--count"_s, u"9"_s, u"--period"_s, u"0"_s} << 1 << QString()
                                  << Str(TStr::SoundZeroPeriod) + u"\n"_s;
        QTest::newRow("count not a number") << QStringList{u"--count"_s, u"many"_s} << 2 << QString()
                                            << u"tlctl sound: --count "_s + Tr(u"takes a whole number"_s) + u"\n"_s;
        // The value has digits alone but does not fit a 32-bit integer, and it gets the same
        // message as a word would.
        QTest::newRow("amplitude too big") << QStringList{u"--amplitude"_s, u"99999999999"_s} << 2 << QString()
                                           << u"tlctl sound: --amplitude "_s + Tr(u"takes a whole number"_s) + u"\n"_s;
        QTest::newRow("unknown option") << QStringList{u"--rate"_s, u"1"_s} << 2 << QString()
                                        << u"tlctl sound: "_s + Tr(u"unknown option %1"_s).arg(u"--rate"_s) +
                                               u"\nusage:"_s;
        QTest::newRow("empty output name")
            << QStringList{u"-o"_s, QString()} << 2 << QString()
            << u"tlctl sound: "_s + Tr(u"%1 needs a value"_s).arg(u"-o"_s) + u"\nusage:"_s;
        QTest::newRow("json offline") << QStringList{u"--json"_s} << 2 << QString()
                                      << u"tlctl sound: "_s + Tr(u"--json is for sound upload"_s) + u"\nusage:"_s;
    }
    void sine()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, out);
        QFETCH(QString, err);
        const TRun r = Tlctl(QStringList{u"sound"_s, u"sine"_s} + args);
        QCOMPARE(r.Code, code);
        QCOMPARE(r.Out, out);
        // Compared as a prefix because the usage text goes on after its first word. Where a row
        // expects no message, stderr is not checked.
        QVERIFY2(r.Err.startsWith(err), qPrintable(r.Err));
    }

    void sineCountIsCut()
    {
        const TRun r = Tlctl({u"sound"_s, u"sine"_s, u"--count"_s, u"40000"_s});
        QCOMPARE(r.Code, 0);
        // Too large a count is not an error: 32767 levels are still printed with code 0, and the
        // cut is reported on stderr.
        QCOMPARE(r.Out.count(u'\n'), 32767);
        QCOMPARE(r.Err, u"tlctl sound: "_s + Tr(u"the count is cut to %1"_s).arg(32767) + u"\n"_s);
    }

    void sineToFile()
    {
        const QString path = Dir.filePath(u"sine.txt"_s);
        const TRun r = Tlctl({u"sound"_s, u"sine"_s, u"--count"_s, u"3"_s, u"-o"_s, path});
        QCOMPARE(r.Code, 0);
        QCOMPARE(r.Out, QString());
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Files get CR LF line ends, unlike the expected stdout text that Lines builds.
        QCOMPARE(f.readAll(), QByteArray("647\r\n1063\r\n1284\r\n"));
    }

    void wavFromPython()
    {
        const QString path = PythonWav(u"py.wav"_s, {-32768, -16384, 0, 16384, 1});
        if (path.isEmpty())
            QSKIP("python3 could not write a WAV file");
        TRun r = Tlctl({u"sound"_s, u"wav"_s, path});
        QCOMPARE(r.Code, 0);
        // The peak is the largest magnitude, 32768, taken from the negative side. -16384 gives 647
        // * -0.5 = -323.5, rounded to -324, and 647 - 324 = 323; 16384 gives 971 in the same way.
        QCOMPARE(r.Out, Lines({0, 323, 647, 971, 647}));
        QVERIFY2(r.Err.startsWith(Str(TStr::SoundWavFormat).arg(u"57415645 \"WAVE\""_s) + u"\n"_s +
                                  Str(TStr::SoundWavAudioFormat).arg(1) + u"\n"_s + Str(TStr::SoundWavChannels).arg(1) +
                                  u"\n"_s + Str(TStr::SoundWavSampleRate).arg(9000) + u"\n"_s),
                 qPrintable(r.Err));
        // Five samples of two bytes each make the 10 bytes of the data chunk.
        QVERIFY(r.Err.contains(u"chunk2id: 64617461 \"data\" chunk2size: 10\n"_s));
        QVERIFY(r.Err.endsWith(Str(TStr::SoundSourceAmplitude).arg(-32768).arg(16384) + u"\n"_s));

        r = Tlctl(
            {u"sound"_s, u"wav"_s, path, u"--count"_s, u"7"_s, u"--amplitude"_s, u"100"_s, u"--zero"_s, u"1000"_s});
        QCOMPARE(r.Code, 0);
        // Frames past the end repeat the last one; 100 * 1 / 32768 rounds to 0.
        QCOMPARE(r.Out, Lines({900, 950, 1000, 1050, 1000, 1000, 1000}));
    }

    void wavFromSox()
    {
        if (QStandardPaths::findExecutable(u"sox"_s).isEmpty())
            QSKIP("sox is not installed (scripts/deps installs it)");
        const QString path = Dir.filePath(u"sox.wav"_s);
        // Two channels with different tones, 500 and 1500 Hz: if the second were read or mixed in,
        // the levels would not match. The option -R makes sox give the same samples on every run.
        QVERIFY(RunProgram(u"sox"_s, {u"-R"_s, u"-n"_s, u"-r"_s, u"9000"_s, u"-c"_s, u"2"_s, u"-b"_s, u"16"_s, path,
                                      u"synth"_s, u"0.02"_s, u"sine"_s, u"500"_s, u"sine"_s, u"1500"_s})
                    .Code == 0);
        // sox itself decodes the first channel to raw 16-bit samples, which gives a reference that
        // does not depend on tlctl's WAV reader.
        const TRun decoded = RunProgram(u"sox"_s, {path, u"-t"_s, u"s16"_s, u"-"_s, u"remix"_s, u"1"_s});
        QCOMPARE(decoded.Code, 0);
        const QByteArray raw = decoded.RawOut;
        QList<int> left;
        int peak = 0;
        for (qsizetype i = 0; i + 1 < raw.size(); i += 2) {
            left << qFromLittleEndian<qint16>(raw.constData() + i);
            // The peak comes from the left channel alone, because it is what the levels are scaled
            // by.
            peak = std::max(peak, std::abs(left.last()));
        }
        // 0.02 s at 9000 frames per second.
        QCOMPARE(left.size(), 180);
        QString expected;
        // Same steps as in tlctl: scale to 647, round, add 647, keep 16 bits.
        for (int v : left) // nearbyint rounds halves to even in the default rounding mode
            expected += QString::number(quint16(qint64(std::nearbyint(647.0 * v / peak)) + 647)) + u"\n"_s;
        const TRun r = Tlctl({u"sound"_s, u"wav"_s, path});
        QCOMPARE(r.Code, 0);
        QCOMPARE(r.Out, expected);
        QVERIFY(r.Err.contains(Str(TStr::SoundWavChannels).arg(2) + u"\n"_s));
    }

    void wavErrors()
    {
        // Writes the bytes to a file in the shared folder and returns its path, ready to be used
        // as an argument.
        const auto write = [&](const QString &name, const QByteArray &data) {
            const QString path = Dir.filePath(name);
            QFile f(path);
            if (f.open(QIODevice::WriteOnly))
                f.write(data);
            return path;
        };
        TRun r = Tlctl({u"sound"_s, u"wav"_s, Dir.filePath(u"missing.wav"_s)});
        QCOMPARE(r.Code, 1);
        QVERIFY(r.Err.startsWith(Str(TStr::SoundCannotOpen)));

        // A plain WAV header takes 44 bytes, so this file is one byte short, and it is reported
        // like a file that cannot be opened.
        r = Tlctl({u"sound"_s, u"wav"_s, write(u"short.wav"_s, QByteArray(43, 'R'))});
        QCOMPARE(r.Code, 1);
        QVERIFY(r.Err.startsWith(Str(TStr::SoundCannotOpen)));

        // Block size 0: the header is described, then the file is refused.
        QByteArray zeroBlock(44, '\0');
        zeroBlock.replace(0, 4, "RIFF");
        // Four data bytes follow the header, so the refusal is due to the block size and not to a
        // lack of data. The zero bytes of the format field are shown as dots.
        r = Tlctl({u"sound"_s, u"wav"_s, write(u"zero-block.wav"_s, zeroBlock + "abcd")});
        QCOMPARE(r.Code, 1);
        QVERIFY(r.Err.startsWith(Str(TStr::SoundWavFormat).arg(u"00000000 \"....\""_s) + u"\n"_s));
        QVERIFY(r.Err.contains(u"chunkid: 52494646 \"RIFF\" chunksize: 0\n"_s));
        QVERIFY(r.Err.endsWith(Str(TStr::SoundZeroBlockSize) + u"\n"_s));
        QCOMPARE(r.Out, QString());

        const QString silent = PythonWav(u"silent.wav"_s, {0, 0, 0});
        if (!silent.isEmpty()) {
            // With a peak of 0 there is nothing to divide by. The amplitudes are still printed
            // before the error, and the output file must not be created.
            r = Tlctl({u"sound"_s, u"wav"_s, silent, u"-o"_s, Dir.filePath(u"never.txt"_s)});
            QCOMPARE(r.Code, 1);
            QVERIFY(r.Err.endsWith(Str(TStr::SoundSourceAmplitude).arg(0).arg(0) + u"\n"_s + Str(TStr::SoundZeroPeak) +
                                   u"\n"_s));
            QVERIFY(!QFile::exists(Dir.filePath(u"never.txt"_s)));
            // With a count of 0 there is nothing to scale: an empty result, not an error.
            r = Tlctl({u"sound"_s, u"wav"_s, silent, u"--count"_s, u"0"_s});
            QCOMPARE(r.Code, 0);
            QCOMPARE(r.Out, QString());
        }

        // A file without frames (a header alone, or a byte short of one frame) gives no
        // levels: said so, not an empty success.
        const QString empty = PythonWav(u"empty.wav"_s, {});
        if (!empty.isEmpty()) {
            QFile f(empty);
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QByteArray header = f.readAll();
            // The file must be a bare header, since the loop adds a single byte to it to get half
            // of a two-byte frame.
            QCOMPARE(header.size(), 44);
            for (const QString &path : {empty, write(u"odd.wav"_s, header + "x")}) {
                r = Tlctl({u"sound"_s, u"wav"_s, path});
                QCOMPARE(r.Code, 1);
                QVERIFY2(
                    r.Err.endsWith(u"tlctl sound: "_s + path + u": "_s + Tr(u"the file holds no samples"_s) + u"\n"_s),
                    qPrintable(r.Err));
                QCOMPARE(r.Out, QString());
            }
        }

        // The period belongs to sine; for wav it is a usage error, code 2, and not a fault of the
        // file.
        r = Tlctl({u"sound"_s, u"wav"_s, silent, u"--period"_s, u"9"_s});
        QCOMPARE(r.Code, 2);
    }
};

QTEST_GUILESS_MAIN(TestTlctlSound)
#include "tst_tlctl_sound.moc"
