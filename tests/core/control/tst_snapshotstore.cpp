// Snapshots of a reader: the file round trip, the limit per reader, and files that are
// not whole snapshots.
#include "control/snapshotstore.h"

#include "protocol/answer.h"
#include "protocol/requestcontext.h"
#include "settings/optiontable.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace tl;

namespace {

// An image whose every part differs from its neighbours, as a reader could hold it.
TReaderImage SampleImage(int seed)
{
    // The seed decides the first option's value and the first byte of Light[4]. Seeds from 0 to
    // 199 give different images, so a test can tell from the image alone which save came back.
    // Seed 99, for example, writes 63 into that byte.
    TOptionTable options;
    TScenStore store;
    // Values are hex text with two digits to a byte, hence twice the block size in zeros. The
    // value set on the next line is padded to the same two digits per byte, so the block keeps its
    // length.
    options.SetOptionsStr(QString(2 * options.OptionBlockSize(), u'0'));
    options.At(0).Value = u"%1"_s.arg(seed % 256, 2 * options.At(0).Size, 16, QChar(u'0')).toUpper();
    store.LoadDefaultLightScens();
    TReaderImage image = TReaderImage::Of(options, store);
    image.Light[4].replace(0, 2, u"%1"_s.arg(seed % 200, 2, 16, QChar(u'0')).toUpper());
    return image;
}

TReaderSnapshot Sample(const QString &id, int seed, const QDateTime &taken)
{
    // Path is not set here. Save fills it in on the snapshot passed to it, which is why
    // fileRoundTrip can load from s.Path afterwards.
    TReaderSnapshot s;
    s.DeviceId = id;
    s.Taken = taken;
    s.Program = u"tlctl 0.1"_s;
    s.Model = u"TL-5410"_s;
    s.Firmware = u"1.07"_s;
    s.Hardware = u"2"_s;
    s.Source = u"/tmp/in.xml"_s;
    s.Planned = {u"options"_s, u"light 3"_s};
    s.Image = SampleImage(seed);
    return s;
}

} // namespace

// Every test builds its own objects, and those that write files do so below their own
// QTemporaryDir, which is deleted when the function ends. The tests can therefore run alone or in
// any order.
class TestSnapshotStore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Feeds answers to an empty image one at a time. Take files a payload by its RequestKind and
    // Index, and Whole turns true once the options and both scenarios of every number from 1 to
    // ScenCount are in.
    void imageIsTakenFromReadAnswers()
    {
        TReaderImage image;
        TAnswer options;
        options.Kind = TAnswerKind::DataRead;
        options.Read = TReadResult::Taken;
        options.RequestKind = KindOptions;
        options.Payload = QString(32, u'a');
        QVERIFY(image.Take(options));
        // Take stores the hex in upper case, so images can be compared as text whatever case the
        // answer came in.
        QCOMPARE(image.Options, QString(32, u'A'));
        // A refused read carries nothing to keep.
        TAnswer refused = options;
        // The payload differs from the first one on purpose: had the refused answer been stored,
        // the options would now read as ones.
        refused.Read = TReadResult::NoPayload;
        refused.Payload = QString(32, u'1');
        QVERIFY(!image.Take(refused));
        QCOMPARE(image.Options, QString(32, u'A'));
        QVERIFY(!image.Whole());
        for (int n = 1; n <= ScenCount; ++n) {
            TAnswer light = options;
            light.RequestKind = KindLight;
            light.Index = n;
            light.Payload = QString(LightScenHexLength, u'0');
            QVERIFY(image.Take(light));
            // This holds in the last round too, when the options and all light scenarios are in
            // but the sound scenario of the same number is still to come.
            QCOMPARE(image.Whole(), false);
            TAnswer sound = light;
            sound.RequestKind = KindSound;
            sound.Payload = QString(SoundScenHexLength, u'0');
            QVERIFY(image.Take(sound));
        }
        QVERIFY(image.Whole());
    }

    void fileRoundTrip()
    {
        QTemporaryDir dir;
        // The subfolder does not exist yet, so Save has to create it.
        TSnapshotStore store(dir.filePath(u"snapshots"_s));
        const QString id = u"no device id, port /dev/pts/7"_s; // any key text names a reader
        TReaderSnapshot s = Sample(id, 7, QDateTime::currentDateTimeUtc());
        QVERIFY(store.Save(s));
        QVERIFY(QFileInfo::exists(s.Path));
        QVERIFY(IsSnapshotFile(s.Path));
        TReaderSnapshot back;
        QString error;
        QVERIFY2(LoadSnapshot(s.Path, back, &error), qPrintable(error));
        QCOMPARE(back.Image, s.Image);
        QCOMPARE(back.DeviceId, id);
        // The time is taken from the clock with its milliseconds, so a file format that kept whole
        // seconds would fail here.
        QCOMPARE(back.Taken, s.Taken);
        QCOMPARE(back.Planned, s.Planned);
        QCOMPARE(back.Source, s.Source);
        QCOMPARE(back.Model, s.Model);
        QCOMPARE(back.Firmware, s.Firmware);
        // The id holds blanks and slashes and could not serve as a plain file name, yet the list
        // must give back the exact text.
        QCOMPARE(store.Devices(), QStringList{id});
        // The options are kept by key, as a settings file keeps them.
        QFile f(s.Path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll().contains("<Option ID=\"Volume\">"));
        // The image goes into a table and a store and comes out the same.
        TOptionTable options;
        TScenStore scens;
        QVERIFY(back.Image.ApplyTo(options, scens));
        QCOMPARE(TReaderImage::Of(options, scens), s.Image);
    }

    void oldestDroppedBeyondTheLimit()
    {
        QTemporaryDir dir;
        TSnapshotStore store(dir.filePath(u"snapshots"_s));
        const QDateTime start = QDateTime::currentDateTimeUtc();
        // Saves snapshots 0 to MaxPerDevice + 2. With the twin below that makes MaxPerDevice + 4
        // for reader A, so numbers 0 to 3 must go and number 4 is the oldest left.
        for (int i = 0; i < TSnapshotStore::MaxPerDevice + 3; ++i) {
            TReaderSnapshot s = Sample(u"A"_s, i, start.addSecs(i));
            QVERIFY(store.Save(s));
        }
        // Two in the same millisecond are both kept.
        TReaderSnapshot twin = Sample(u"A"_s, 99, start.addSecs(TSnapshotStore::MaxPerDevice + 2));
        QVERIFY(store.Save(twin));
        // Reader B's snapshot is as old as the first one dropped from A. It stays, because the
        // limit counts per reader.
        TReaderSnapshot other = Sample(u"B"_s, 1, start);
        QVERIFY(store.Save(other));
        const QList<TReaderSnapshot> list = store.List(u"A"_s);
        QCOMPARE(list.size(), TSnapshotStore::MaxPerDevice);
        // The twin shares its time with the save before it, so among equal times the one saved
        // later has to come first.
        QCOMPARE(list.first().Image, twin.Image); // newest first
        QCOMPARE(list.last().Taken, start.addSecs(4));
        QCOMPARE(store.List(u"B"_s).size(), 1);
    }

    void cannotBeSaved()
    {
        QTemporaryDir dir;
        // A plain file stands where a parent folder is needed. Creating the folder then fails
        // whatever rights the user has, which a write-protected folder would not ensure.
        QFile blocker(dir.filePath(u"file"_s));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        TSnapshotStore store(dir.filePath(u"file/snapshots"_s));
        TReaderSnapshot s = Sample(u"A"_s, 1, QDateTime::currentDateTimeUtc());
        QString error;
        QVERIFY(!store.Save(s, &error));
        QVERIFY(!error.isEmpty());
    }

    void notWhole_data()
    {
        // Each row damages a good file by replacing one piece of text, and names a fragment the
        // error must contain, so that a refusal for another reason does not pass.
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::addColumn<QString>("why");
        QTest::newRow("other root") << QByteArray("<Snapshot Format=\"1\">") << QByteArray("<Config>") << u"root"_s;
        QTest::newRow("other format") << QByteArray("Format=\"1\"") << QByteArray("Format=\"2\"") << u"format"_s;
        QTest::newRow("unknown option") << QByteArray("ID=\"Volume\"") << QByteArray("ID=\"Nope\"")
                                        << u"unknown option"_s;
        // The added digit makes 249 where exactly 248 are wanted, so a text that is too long is
        // refused as well.
        QTest::newRow("scenario short") << QByteArray("<Light N=\"3\">") << QByteArray("<Light N=\"3\">0")
                                        << u"Light 3 is not 248"_s;
        // Renumbering 20 to 21 leaves the count of elements unchanged, so counting them would not
        // reveal the gap.
        QTest::newRow("scenario missing")
            << QByteArray("<Sound N=\"20\">") << QByteArray("<Sound N=\"21\">") << u"number"_s;
        // The entity is declared but never used; the declaration alone is enough for refusal. The
        // closing tag starts with a slash and is not touched by the replacement.
        QTest::newRow("entity") << QByteArray("<Snapshot") << QByteArray("<!DOCTYPE x [<!ENTITY a \"b\">]><Snapshot")
                                << u"declaration"_s;
    }
    void notWhole()
    {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QFETCH(QString, why);
        QByteArray xml = SnapshotXml(Sample(u"A"_s, 1, QDateTime::currentDateTimeUtc()));
        // Without this check a row whose text no longer occurs would change nothing, and the
        // failure would look like the reader accepting a damaged file.
        QVERIFY(xml.contains(from));
        xml.replace(from, to);
        TReaderSnapshot s;
        QString error;
        QVERIFY(!ReadSnapshotXml(xml, s, &error));
        QVERIFY2(error.contains(why), qPrintable(error));
    }
};

// Runs the tests with a QCoreApplication and no GUI, so no display is needed.
QTEST_GUILESS_MAIN(TestSnapshotStore)
#include "tst_snapshotstore.moc"
