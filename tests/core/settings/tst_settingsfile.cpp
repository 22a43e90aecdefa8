/*
 * Checks saving the options, colours and sound to an XML settings file and loading them back. A
 * typical loading test fills a TOptionTable and a TScenStore with ApplySettingsDefaults, writes a
 * small document into a temporary directory and lets ReadFromXMLFile change the pair, so whatever
 * the document leaves out shows up as a default. The reader returns true only when it took
 * everything. The optional report tells two kinds of false apart: a refused file has an Error and
 * Applied is false, while a file with skipped elements has Applied true and a list of them.
 */
#include "indication/scenstore.h"
#include "lang/strings.h"
#include "settings/optiontable.h"
#include "settings/settingsdefaults.h"
#include "settings/settingsfile.h"

#include "recordinglog.h"
#include "texts.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace tl;

namespace {

// How a skipped element is named in the report, before why it was skipped.
QString At(const QString &tag, int line)
{
    return Str(TStr::SetFileElementAt).arg(tag, QString::number(line)) + u": "_s;
}
QString IdAt(const QString &tag, const QString &id, int line)
{
    return Str(TStr::SetFileElementIdAt).arg(tag, id, QString::number(line)) + u": "_s;
}

} // namespace

namespace {

// The options that ApplySettingsDefaults gives. The rows below spell out the whole string with
// just their own bytes changed: the tenth byte is the volume and the eleventh the brightness, so a
// volume of 50 turns 1E64 into 5064.
const QString Defaults = u"0001180001010201001E640100018813"_s;

// The accept colour the store gives back after being set to `color` (the store keeps
// colours as HSV, so compare through it).
TColor StoredAccept(TColor color)
{
    // The result also serves to judge the not-accept colour, which works as long as the store
    // converts both colours in the same way.
    TScenStore store;
    store.SetAcceptColor(color);
    return store.GetAcceptColor();
}

QString Doc(const QString &children)
{
    return u"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Config>"_s + children + u"</Config>\n"_s;
}

QString Opt(const QString &id, const QString &value)
{
    return u"<Option ID=\""_s + id + u"\">"_s + value + u"</Option>"_s;
}

QString Light(const QString &id, const QString &value)
{
    return u"<Light ID=\""_s + id + u"\">"_s + value + u"</Light>"_s;
}

} // namespace

class TestSettingsFile : public QObject
{
    Q_OBJECT
private:
    // One directory serves the whole class and is removed along with it.
    QTemporaryDir Dir;

    // Gives the path of the written document, or an empty path if the file cannot be opened. The
    // file is emptied first because the tests share one name, and a shorter document would
    // otherwise keep the tail of the one before. It is flushed and closed when f goes out of
    // scope.
    QString WriteDoc(const QString &text)
    {
        const QString path = Dir.filePath(u"in.xml"_s);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return QString();
        f.write(text.toUtf8());
        return path;
    }

private Q_SLOTS:
    void roundTrip()
    {
        TOptionTable options;
        TScenStore store;
        ApplySettingsDefaults(options, store);
        // The values are chosen away from the defaults, such as interface type 01 for 00 and
        // period FFFF for 8813. The second pair below starts from defaults, so a value that was
        // not written or not read back would show as a difference.
        QVERIFY(options.SetOptionsStr(u"0100400101020001020064000000FFFF"_s));
        // Blue sits in the high byte of a colour and red in the low one, so this is blue and
        // 0x000000FF in the next line is red.
        store.SetAcceptColor(0x00FF0000); // blue
        store.SetWRGColor(0x000000FF);
        store.SetStandardSoundStr(u"0100AABBCC00"_s);
        const QString path = Dir.filePath(u"round.xml"_s);
        QVERIFY(WriteToXMLFile(path, options, store));

        TOptionTable back;
        TScenStore backStore;
        ApplySettingsDefaults(back, backStore);
        QVERIFY(ReadFromXMLFile(path, back, backStore));
        QCOMPARE(back.GetOptionsStr(), options.GetOptionsStr());
        QCOMPARE(backStore.GetAcceptColor(), store.GetAcceptColor());
        QCOMPARE(backStore.GetNotAcceptColor(), store.GetNotAcceptColor());
        QCOMPARE(backStore.GetWaitColor(), store.GetWaitColor());
        QCOMPARE(backStore.GetWRGColor(), store.GetWRGColor());
        QCOMPARE(backStore.GetStandardSoundStr(), u"0100AABBCC00"_s);
    }

    void writtenForm()
    {
        TOptionTable options;
        TScenStore store;
        ApplySettingsDefaults(options, store);
        const QString path = Dir.filePath(u"defaults.xml"_s);
        QVERIFY(WriteToXMLFile(path, options, store));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        QVERIFY(text.startsWith(u"<?xml version=\"1.0\" encoding=\"utf-8\"?>"_s));
        QStringList ids;
        // Collects the IDs in file order. The searched text is four characters long, so the name
        // starts at at + 4 and runs up to the next quote. Each search goes on from at + 1, and the
        // loop ends when indexOf gives -1.
        for (qsizetype at = text.indexOf(u"ID=\""_s); at >= 0; at = text.indexOf(u"ID=\""_s, at + 1))
            ids << text.mid(at + 4, text.indexOf(u'"', at + 4) - at - 4);
        QStringList expected;
        for (int i = 0; i < options.Count(); ++i)
            expected << options.At(i).Name;
        // The order in the file is fixed: options in table order, then the sound, then the four
        // colours.
        expected << u"StandartSound"_s << u"AcceptColor"_s << u"NotAcceptColor"_s << u"WaitColor"_s << u"WG_RGColor"_s;
        QCOMPARE(ids, expected);
        QVERIFY(text.contains(u"<Option ID=\"AutoRepeatPeriod\">8813</Option>"_s));
        // Options keep their hex text with the low byte first, while colours are written as
        // decimal numbers: green 0x008000 is 32768 and red 0x0000FF is 255.
        QVERIFY(text.contains(u"<Light ID=\"AcceptColor\">32768</Light>"_s));
        QVERIFY(text.contains(u"<Light ID=\"NotAcceptColor\">255</Light>"_s));
        QVERIFY(text.contains(u"<Sound ID=\"StandartSound\">000000</Sound>"_s));
    }

    void failedSaveKeepsTheOldFile()
    {
        test::TRecordingLog log;
        TOptionTable options;
        TScenStore store;
        ApplySettingsDefaults(options, store);
        // The target directory does not exist, so nothing can be written. The caller must get
        // false, and the log exactly one record for it, at level 2.
        QVERIFY(!WriteToXMLFile(Dir.filePath(u"missing/dir/x.xml"_s), options, store));
        QCOMPARE(log.Starting(u"WriteToXMLFile: "_s).size(), 1);
        QCOMPARE(log.Records().first().Level, 2);

        // A directory in the file's place cannot be replaced; it stays as it is.
        const QString busy = Dir.filePath(u"busy.xml"_s);
        QVERIFY(QDir().mkpath(busy));
        QVERIFY(!WriteToXMLFile(busy, options, store));
        QVERIFY(QFileInfo(busy).isDir());
    }

    void read_data()
    {
        QTest::addColumn<QString>("doc");
        QTest::addColumn<bool>("whole");
        QTest::addColumn<QString>("options");
        QTest::addColumn<TColor>("accept"); // set through the store for comparison
        QTest::addColumn<TColor>("notAccept");
        QTest::addColumn<QString>("sound");
        QTest::addColumn<QString>("logged"); // start of the level-2 record, if any

        const TColor green = 0x008000;
        const TColor red = 0x0000FF;
        // Elements may come in any order. The bytes not named here keep their defaults, and so
        // does the accept colour, which is green already; only the not-accept colour turns from
        // red to green.
        QTest::newRow("any order, some missing")
            << Doc(Opt(u"AutoRepeatPeriod"_s, u"B80B"_s) + Light(u"NotAcceptColor"_s, u"32768"_s) +
                   Opt(u"InterfaceType"_s, u"01"_s) + Opt(u"Volume"_s, u"64"_s))
            << true << u"0101180001010201006464010001B80B"_s << green << green << u"000000"_s << QString();
        QTest::newRow("hex colour with $")
            << Doc(Light(u"AcceptColor"_s, u"$FF"_s)) << true << Defaults << red << red << u"000000"_s << QString();
        // A colour that cannot be read ends the load, but what came before it stays: volume 50 and
        // the green not-accept colour are kept, while the brightness that follows remains 64 and
        // does not become 10.
        QTest::newRow("colour green stops the read")
            << Doc(Opt(u"Volume"_s, u"50"_s) + Light(u"NotAcceptColor"_s, u"32768"_s) +
                   Light(u"AcceptColor"_s, u"green"_s) + Opt(u"Brightness"_s, u"10"_s) + Light(u"WaitColor"_s, u"0"_s))
            << false << u"00011800010102010050640100018813"_s << green << green << u"000000"_s
            << u"ReadFromXMLFile: "_s;
        // The ID is checked before the value, so "green" under an unknown light ID is merely
        // skipped and does not end the load as in the row above. IDs need their exact case, and an
        // element called Other is not taken for an option even though its ID is Volume.
        QTest::newRow("unknown, lower-case and missing IDs skipped")
            << Doc(Opt(u"volume"_s, u"50"_s) + Opt(u"Nope"_s, u"01"_s) + u"<Option>01</Option>"_s +
                   Light(u"OtherColor"_s, u"green"_s) + u"<Other ID=\"Volume\">50</Other>"_s)
            << false << Defaults << green << red << u"000000"_s << u"skipped Option \"volume\""_s;
        // An option needs exactly two hex digits for each of its bytes: 1 is too short for Volume,
        // 88 is half of the two-byte period, and 0G is not hex. The good TypeOfCard after them is
        // still taken and becomes the seventh byte, 01.
        QTest::newRow("option of the wrong width is skipped")
            << Doc(Opt(u"Volume"_s, u"1"_s) + Opt(u"AutoRepeatPeriod"_s, u"88"_s) + Opt(u"Brightness"_s, u"0G"_s) +
                   Opt(u"TypeOfCard"_s, u"01"_s))
            << false << u"0001180001010101001E640100018813"_s << green << red << u"000000"_s
            << u"skipped Option \"Volume\""_s;
        // Held upper case like every value the tool produces, so what is sent compares
        // equal to what the reader gives back.
        QTest::newRow("lower-case digits")
            << Doc(Opt(u"AutoRepeatPeriod"_s, u"b80b"_s) + Opt(u"Volume"_s, u"3c"_s)) << true
            << u"0001180001010201003C64010001B80B"_s << green << red << u"000000"_s << QString();
        QTest::newRow("sound") << Doc(u"<Sound ID=\"StandartSound\">010011223300</Sound>"_s) << true << Defaults
                               << green << red << u"010011223300"_s << QString();
        QTest::newRow("sound of another ID skipped")
            << Doc(u"<Sound ID=\"Other\">0100AABBCC00</Sound>"_s) << false << Defaults << green << red << u"000000"_s
            << u"skipped Sound \"Other\""_s;
        // Blanks and line breaks around a value are dropped before its digits are counted, so this
        // volume has the two digits it needs.
        QTest::newRow("blanks around values")
            << Doc(u"\n  "_s + Opt(u"Volume"_s, u" 50\n"_s) + u"\n  "_s + Light(u"AcceptColor"_s, u"\n 255 \n"_s))
            << true << u"00011800010102010050640100018813"_s << red << red << u"000000"_s << QString();
        // The break comes after a good Volume, yet the volume stays 1E. A document that is not
        // well formed must be refused before anything is applied, unlike an unreadable colour,
        // which leaves the earlier values in place.
        QTest::newRow("not XML: nothing changes")
            << u"<Config>"_s + Opt(u"Volume"_s, u"50"_s) + u"<Option ID=\"x\">"_s << false << Defaults << green << red
            << u"000000"_s << u"ReadFromXMLFile: "_s;
        QTest::newRow("other root: nothing read")
            << u"<Settings>"_s + Opt(u"Volume"_s, u"50"_s) + u"</Settings>"_s << false << Defaults << green << red
            << u"000000"_s << u"ReadFromXMLFile: "_s;
    }
    void read()
    {
        QFETCH(QString, doc);
        QFETCH(bool, whole);
        QFETCH(QString, options);
        QFETCH(TColor, accept);
        QFETCH(TColor, notAccept);
        QFETCH(QString, sound);
        QFETCH(QString, logged);
        test::TRecordingLog log;
        TOptionTable table;
        TScenStore store;
        ApplySettingsDefaults(table, store);
        const TColor waitBefore = store.GetWaitColor();
        QCOMPARE(ReadFromXMLFile(WriteDoc(doc), table, store), whole);
        QCOMPARE(table.GetOptionsStr(), options);
        QCOMPARE(store.GetAcceptColor(), StoredAccept(accept));
        QCOMPARE(store.GetNotAcceptColor(), StoredAccept(notAccept));
        QCOMPARE(store.GetWaitColor(), waitBefore); // after the failing colour, or absent
        QCOMPARE(store.GetStandardSoundStr(), sound);
        // A row expected to load whole must leave no level-2 record at all. When several elements
        // are skipped, the row names the first of them, because only the first record is looked
        // at.
        const QStringList errors = log.Texts(2);
        if (logged.isEmpty()) {
            QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
        } else {
            QVERIFY(!errors.isEmpty());
            QVERIFY2(errors.first().startsWith(u"ReadFromXMLFile: "_s) && errors.first().contains(logged),
                     qPrintable(errors.first()));
        }
    }

    // Files of any size and shape: refused whole with a reason, or read; never a crash and
    // never more memory than the file's size calls for.
    void limits_data()
    {
        QTest::addColumn<QByteArray>("doc");
        QTest::addColumn<QString>("error"); // part of the reason; empty: read whole
        QTest::addColumn<QString>("volume");
        // The value sits in the innermost element, so a deep row passes only if the reader gathers
        // the option's text through all the levels around it.
        const auto nested = [](int levels) {
            return "<Config><Option ID=\"Volume\">" + QByteArray("<a>").repeated(levels) + "32" +
                   QByteArray("</a>").repeated(levels) + "</Option></Config>";
        };
        const QString tooDeep = test::TextHead(Str(TStr::SetFileTooDeep).arg(SettingsFileMaxDepth));
        // Config and Option are two levels; the text of inner elements belongs to the option.
        QTest::newRow("nested to the limit") << nested(SettingsFileMaxDepth - 2) << QString() << u"32"_s;
        QTest::newRow("one level deeper") << nested(SettingsFileMaxDepth - 1) << tooDeep << u"1E"_s;
        QTest::newRow("100 000 levels") << nested(100000) << tooDeep << u"1E"_s;
        // Blanks after the root element are legal XML, so the padding changes nothing but the
        // size: the first file is exactly SettingsFileMaxBytes long and the next is one byte
        // longer.
        const QByteArray valid = Doc(Opt(u"Volume"_s, u"32"_s)).toUtf8();
        QTest::newRow("just within the size")
            << valid + QByteArray(SettingsFileMaxBytes - valid.size(), ' ') << QString() << u"32"_s;
        QTest::newRow("one byte over the size")
            << valid + QByteArray(SettingsFileMaxBytes - valid.size() + 1, ' ') << u"larger than"_s << u"1E"_s;
        // Each element carries its ID; more attributes than the limit refuse the file
        // before the XML reader sees it (its duplicate check grows with their square).
        const auto attributes = [](int count, const QByteArray &quote) {
            QByteArray list;
            // Counting starts at 1 because the ID is the first attribute: a count of 32 adds a1 to
            // a31. The names all differ, so the document stays well formed and only their number
            // can get it refused.
            for (int i = 1; i < count; ++i)
                list += " a" + QByteArray::number(i) + '=' + quote + quote;
            return "<Config><Option ID=\"Volume\"" + list + ">32</Option></Config>";
        };
        const QString tooMany = test::TextHead(Str(TStr::SetFileTooManyAttributes).arg(SettingsFileMaxAttributes));
        QTest::newRow("attributes to the limit") << attributes(SettingsFileMaxAttributes, "\"") << QString() << u"32"_s;
        QTest::newRow("one attribute more") << attributes(SettingsFileMaxAttributes + 1, "'")
                                            << Str(TStr::SetFileTooManyAttributes).arg(32).arg(1) << u"1E"_s;
        QTest::newRow("100 000 attributes") << attributes(100000, "\"") << tooMany << u"1E"_s;
        const auto utf16 = [](const QByteArray &doc) {
            const QString text = QString::fromUtf8(doc);
            // FF FE marks UTF-16 with the low byte first. The units are copied in the machine's
            // own byte order, so these rows rely on a little-endian host. They make sure that the
            // attribute limit also holds where each ASCII character takes two bytes.
            return QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
        };
        QTest::newRow("UTF-16, attributes to the limit")
            << utf16(attributes(SettingsFileMaxAttributes, "\"")) << QString() << u"32"_s;
        QTest::newRow("UTF-16, one attribute more")
            << utf16(attributes(SettingsFileMaxAttributes + 1, "\"")) << tooMany << u"1E"_s;
        // Each run holds 40 equals signs, more than the limit of 32, but none of them belongs to
        // an attribute of its own: the Option tag has just two, ID and note. A check that counted
        // bare equals signs would refuse this valid file.
        QTest::newRow("'=' in values, comments and instructions")
            << "<?xml version=\"1.0\"?>\n<?note " + QByteArray("a=1 ").repeated(40) + "?>\n<Config>\n<!-- " +
                   QByteArray("a=\"1\" ").repeated(40) + "-->\n<Option ID=\"Volume\" note=\"" +
                   QByteArray("a=1 ").repeated(40) + "\">32</Option></Config>"
            << QString() << u"32"_s;
        // Its entities could make a small file huge, and a settings file never has one.
        QTest::newRow("document type declaration")
            << QByteArray("<?xml version=\"1.0\"?>\n<!DOCTYPE Config [<!ENTITY v \"32\">]>\n"
                          "<Config><Option ID=\"Volume\">&v;</Option></Config>")
            << Str(TStr::SetFileDoctype).arg(2) << u"1E"_s;
        QTest::newRow("empty file") << QByteArray() << u"Premature end of document"_s << u"1E"_s;
        const QString lineOne = Str(TStr::SetFileElementAt).arg(QString(), u"1"_s);
        QTest::newRow("not XML") << QByteArray("Volume=32\n") << lineOne << u"1E"_s;
        QTest::newRow("two roots") << QByteArray("<Config/><Config/>") << lineOne << u"1E"_s;
    }
    void limits()
    {
        QFETCH(QByteArray, doc);
        QFETCH(QString, error);
        const QString path = Dir.filePath(u"limits.xml"_s);
        {
            // The inner block closes the file, and so flushes it, before the reader opens the same
            // path.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(doc);
        }
        TOptionTable table;
        TScenStore store;
        ApplySettingsDefaults(table, store);
        TSettingsFileReport report;
        // An empty error column stands for a file read whole: the call gives true, the reason is
        // empty and Applied is set. Otherwise all three turn round, and the volume must still be
        // the default 1E, since a refused file may not be applied in part.
        QCOMPARE(ReadFromXMLFile(path, table, store, &report), error.isEmpty());
        QVERIFY2(error.isEmpty() ? report.Error.isEmpty() : report.Error.contains(error), qPrintable(report.Error));
        QCOMPARE(report.Applied, error.isEmpty());
        QTEST(table.At(table.IndexOf(u"Volume"_s)).Value, "volume");
    }

    // Text that only looks like a crowded tag is passed over whole.
    void cdataIsNoTag()
    {
        TOptionTable table;
        TScenStore store;
        ApplySettingsDefaults(table, store);
        TSettingsFileReport report;
        // One attribute more than the limit, which would refuse the file if this were a real tag.
        // The Volume after the CDATA section must still arrive, so the check has to find the end
        // of the section and go on from there. The call gives false only because Note is no
        // settings element.
        const QString tag = u"<x"_s + u" a=1"_s.repeated(SettingsFileMaxAttributes + 1) + u">"_s;
        const QString doc = Doc(u"<Note><![CDATA["_s + tag + u"]]></Note>"_s + Opt(u"Volume"_s, u"32"_s));
        QVERIFY(!ReadFromXMLFile(WriteDoc(doc), table, store, &report));
        QVERIFY2(report.Error.isEmpty(), qPrintable(report.Error));
        QCOMPARE(report.SkippedCount, 1); // the Note
        QCOMPARE(table.At(table.IndexOf(u"Volume"_s)).Value, u"32"_s);
    }

    // A load that skips values names each of them, and still takes the rest.
    void skippedValuesAreListed()
    {
        TOptionTable table;
        TScenStore store;
        ApplySettingsDefaults(table, store);
        TSettingsFileReport report;
        const QString doc =
            Doc(Opt(u"Volume"_s, u"5"_s) + u"\n"_s + Opt(u"Brightness"_s, u"32"_s) + Opt(u"Nope"_s, u"01"_s) +
                u"\n<Option>01</Option><Light ID=\"Other\">1</Light><Sound ID=\"X\">00</Sound>"_s +
                u"<Sound ID=\"StandartSound\">10</Sound><Extra/>"_s);
        QVERIFY(!ReadFromXMLFile(WriteDoc(doc), table, store, &report));
        QVERIFY(report.Error.isEmpty());
        QVERIFY(report.Applied);
        QCOMPARE(table.At(table.IndexOf(u"Brightness"_s)).Value, u"32"_s);
        // The entries follow document order. An option with no ID is named by its tag alone and
        // gets the same reason as an unknown one. A sound with another ID counts as no settings
        // element, whereas StandartSound is known and it is its value, 10, that is turned down.
        const QStringList expected{
            IdAt(u"Option"_s, u"Volume"_s, 2) + Str(TStr::SetFileOptionDigits).arg(2).arg(u"5"_s),
            IdAt(u"Option"_s, u"Nope"_s, 3) + Str(TStr::SetFileNoSuchOption),
            At(u"Option"_s, 4) + Str(TStr::SetFileNoSuchOption),
            IdAt(u"Light"_s, u"Other"_s, 4) + Str(TStr::SetFileNoSuchColour),
            IdAt(u"Sound"_s, u"X"_s, 4) + Str(TStr::SetFileNotSettingsElement),
            IdAt(u"Sound"_s, u"StandartSound"_s, 4) + Str(TStr::SetFileNotSoundScen),
            At(u"Extra"_s, 4) + Str(TStr::SetFileNotSettingsElement),
        };
        QCOMPARE(report.Skipped, expected);
        QCOMPARE(report.SkippedCount, expected.size());
        QVERIFY(report.Text().contains(Str(TStr::SetFileSkipped) + u"\r\nOption \"Volume\""_s));
    }

    // A file of countless stray elements is read in bounded memory, and its report names
    // the first few and counts the rest.
    void manySkippedValues()
    {
        TOptionTable table;
        TScenStore store;
        ApplySettingsDefaults(table, store);
        TSettingsFileReport report;
        QString children = u"<x/>"_s.repeated(100000);
        // Each stray is four characters long, so this offset falls right after the fifth one and
        // does not split a tag. Nope then has index 5 in the list.
        children.insert(4 * 5, Opt(u"Nope"_s, u"01"_s)); // sixth, between the strays
        QVERIFY(!ReadFromXMLFile(WriteDoc(Doc(children + Opt(u"Volume"_s, u"32"_s))), table, store, &report));
        // The 100000 strays and Nope make 100001. The report lists 20 of them and counts the other
        // 99981, so a change of MaxListed also changes the number expected from Text() below.
        QCOMPARE(report.SkippedCount, 100001);
        QCOMPARE(report.Skipped.size(), TSettingsFileReport::MaxListed);
        QCOMPARE(report.Skipped.at(4), At(u"x"_s, 2) + Str(TStr::SetFileNotSettingsElement));
        QCOMPARE(report.Skipped.at(5), IdAt(u"Option"_s, u"Nope"_s, 2) + Str(TStr::SetFileNoSuchOption));
        QVERIFY(report.Text().endsWith(Str(TStr::SetFileMoreSkipped).arg(99981)));
        QCOMPARE(table.At(table.IndexOf(u"Volume"_s)).Value, u"32"_s);
    }

    void missingFile()
    {
        test::TRecordingLog log;
        TOptionTable table;
        TScenStore store;
        // The call leaves out the report, so the log is the only place that holds the reason; one
        // record is expected for the whole failure.
        QVERIFY(!ReadFromXMLFile(Dir.filePath(u"nothing.xml"_s), table, store));
        QCOMPARE(log.Starting(u"ReadFromXMLFile: "_s).size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestSettingsFile)
#include "tst_settingsfile.moc"
