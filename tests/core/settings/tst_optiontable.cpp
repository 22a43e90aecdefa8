/*
 * Checks the table of reader options, the setups kept for each model, and the request context
 * taken from a command buffer. The option tests work on the option string, a run of hex digits
 * with two per byte: it goes in through SetOptionsStr or SetDefaultOptions and is read back with
 * GetOptionsStr or one entry at a time. Defaults stay apart from the current values until
 * ValuesToDefaults puts them in place, so tests that need a known start call it first. The model
 * tests look up a setup by its shown name and send its default string down the same path.
 */
#include "lang/strings.h"
#include "protocol/requestcontext.h"
#include "settings/modelsetup.h"
#include "settings/optiontable.h"

#include "recordinglog.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace tl;

namespace {

// An option's caption in quotes, as the list of values not taken names it.
QString Quoted(TStr caption)
{
    return u"\""_s + Str(caption) + u"\""_s;
}

} // namespace

namespace {

// Sixteen bytes for fifteen options: the first fourteen take one byte each and the last,
// AutoRepeatPeriod, takes two with the low byte first. So the tenth byte, 1E, is a volume of 30,
// and the closing 8813 reads as 0x1388, a period of 5000.
const QString TableDefaults = u"0001180001010201001E640100018813"_s;

} // namespace

class TestOptionTable : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void tableShape()
    {
        TOptionTable table;
        QCOMPARE(table.Count(), 15);
        QCOMPARE(table.OptionBlockSize(), 16);
        // Positions are contiguous in table order, so the option string is the values
        // one after another.
        int pos = 0;
        for (int i = 0; i < table.Count(); ++i) {
            QCOMPARE(int(table.At(i).Pos), pos);
            pos += table.At(i).Size;
            QVERIFY(table.At(i).Value.isEmpty());
        }
        QCOMPARE(table.IndexOf(u"AutoRepeatPeriod"_s), 14);
        // Names are matched by exact case: "Volume" is found further down, while "volume" gives
        // -1, which is no index.
        QCOMPARE(table.IndexOf(u"volume"_s), -1);
        QCOMPARE(table.At(9).Caption, Str(TStr::OptVolume));
    }

    void defaultsGiveTheOptionString()
    {
        TOptionTable table;
        // A new table holds no values, so its string is empty and not the defaults until
        // ValuesToDefaults fills it.
        QCOMPARE(table.GetOptionsStr(), QString());
        table.ValuesToDefaults();
        QCOMPARE(table.GetOptionsStr(), TableDefaults);
        QCOMPARE(table.GetDefaultsStr(), TableDefaults);
    }

    void setOptionsStr_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QStringList>("warnedValues"); // level-4 warnings, caption=value
        QTest::newRow("30 characters") << TableDefaults.left(30) << false << QStringList();
        QTest::newRow("34 characters") << TableDefaults + u"00"_s << false << QStringList();
        QTest::newRow("empty") << QString() << false << QStringList();
        QTest::newRow("model string") << u"0001180001000201016464000001B80B"_s << true << QStringList();
        // A value outside its range is reported but still stored, so the string counts as
        // accepted. Here 65 is 101, one more than the 64 (100) that the "model string" row passes
        // without a warning.
        QTest::newRow("volume 101") << u"0001180001010201006564010001B80B"_s << true
                                    << QStringList{Quoted(TStr::OptVolume) + u"=65"_s};
        QTest::newRow("volume FF, period FFFF in range")
            << u"000118000101020100FF64010001FFFF"_s << true << QStringList{Quoted(TStr::OptVolume) + u"=FF"_s};
        // Byte-reversed: the 2-byte "0100" is 1; the 1-byte wiegand length "00" is below 1.
        QTest::newRow("reversed compare") << u"0001000001010201001E6401000100"_s + u"01"_s << true
                                          << QStringList{Quoted(TStr::OptLengthOfSendingWiegand) + u"=00"_s};
        QTest::newRow("several out of range")
            << u"0203180001030201001E640100018813"_s << true
            << QStringList{Quoted(TStr::OptInterfaceType) + u"=02"_s, Quoted(TStr::OptUSB) + u"=03"_s,
                           Quoted(TStr::OptZVBFormatForHID) + u"=03"_s};
    }
    void setOptionsStr()
    {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QFETCH(QStringList, warnedValues);
        test::TRecordingLog log;
        TOptionTable table;
        table.ValuesToDefaults();
        QCOMPARE(table.SetOptionsStr(text), accepted);
        // A refused string must leave the table as it was, so the defaults loaded above come back.
        // An accepted one comes back digit for digit, out-of-range values included.
        QCOMPARE(table.GetOptionsStr(), accepted ? text : TableDefaults);
        QStringList expected;
        for (const QString &w : warnedValues)
            expected << u"SetOptionsStr: Incorrect value of parametr "_s + w;
        QCOMPARE(log.Texts(4), expected);
    }

    void valuesOfAModelString()
    {
        TOptionTable table;
        QVERIFY(table.SetOptionsStr(u"0001180001000201016464000001B80B"_s));
        const int period = table.IndexOf(u"AutoRepeatPeriod"_s);
        QCOMPARE(table.At(period).Value, u"B80B"_s);
        // The entry keeps its hex text and IntValue reads the bytes low first: B80B is 0x0BB8, or
        // 3000, and not 0xB80B, which would be 47115.
        QCOMPARE(table.At(period).IntValue(), 3000);
        QCOMPARE(table.At(table.IndexOf(u"Volume"_s)).Value, u"64"_s);
        QCOMPARE(table.At(table.IndexOf(u"Brightness"_s)).IntValue(), 100);
    }

    void setDefaultOptions()
    {
        TOptionTable table;
        table.SetDefaultOptions(u"0000180000000201006464010001B80B"_s);
        table.SetDefaultOptions(u"00"_s); // wrong length: ignored
        table.ValuesToDefaults();
        QCOMPARE(table.GetOptionsStr(), u"0000180000000201006464010001B80B"_s);
    }

    void modelDefaults_data()
    {
        QTest::addColumn<QString>("deviceType");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QList<int>>("values"); // decoded, option order
        QTest::newRow("MIFARE") << u"MIFARE"_s << u"TL-5410"_s
                                << QList<int>{0, 1, 24, 0, 1, 0, 2, 1, 1, 100, 100, 0, 0, 1, 3000};
        QTest::newRow("TL-5420") << u"TL-5420"_s << u"TL-5420"_s
                                 << QList<int>{0, 1, 24, 0, 1, 0, 2, 1, 0, 100, 100, 0, 0, 1, 3000};
        // The type is padded with zero characters, which the _s literal keeps because it carries
        // its own length. NormaliseDeviceType has to drop them and turn the type into a model name
        // before FindModelSetup can match it.
        QTest::newRow("HID_EM padded") << u"HID_EM\0\0\0\0"_s << u"TL-5310"_s
                                       << QList<int>{0, 0, 24, 0, 0, 0, 2, 1, 1, 100, 100, 1, 1, 1, 3000};
        QTest::newRow("TL-5320") << u"TL-5320"_s << u"TL-5320"_s
                                 << QList<int>{0, 0, 24, 0, 0, 0, 2, 1, 0, 100, 100, 1, 0, 1, 3000};
    }
    void modelDefaults()
    {
        QFETCH(QString, deviceType);
        QFETCH(QString, model);
        QFETCH(QList<int>, values);
        const QString shown = NormaliseDeviceType(deviceType);
        QCOMPARE(shown, model);
        const TModelSetup *setup = FindModelSetup(shown);
        QVERIFY(setup);
        TOptionTable table;
        table.SetDefaultOptions(setup->DefaultOptions);
        table.ValuesToDefaults();
        QCOMPARE(table.GetOptionsStr(), setup->DefaultOptions);
        QList<int> decoded;
        for (int i = 0; i < table.Count(); ++i) {
            decoded << table.At(i).IntValue();
            // A default outside its range would pass the string comparison above, so each option
            // is also held against its own limits.
            QVERIFY(table.At(i).InRange());
        }
        QCOMPARE(decoded, values);
    }

    void modelPageChanges()
    {
        const TModelSetup *s5420 = FindModelSetup(u"TL-5420"_s);
        QVERIFY(s5420);
        QCOMPARE(s5420->Weigard, TVisibility::Hidden);
        QVERIFY(s5420->DisableOpt0);
        const TModelSetup *s5310 = FindModelSetup(u"TL-5310"_s);
        QVERIFY(s5310);
        QCOMPARE(s5310->Opt5, TVisibility::Unchanged);
        QCOMPARE(s5310->Opt7, TVisibility::Hidden);
        QVERIFY(!s5310->DisableOpt0);
    }

    void unknownModel_data()
    {
        QTest::addColumn<QString>("type");
        QTest::newRow("other") << u"TL-9999"_s;
        QTest::newRow("case differs") << u"tl-5410"_s;
        // FindModelSetup knows only the normalised name: NormaliseDeviceType turns MIFARE into
        // TL-5410, but passed in raw it finds nothing.
        QTest::newRow("raw type is not a model") << u"MIFARE"_s;
        QTest::newRow("empty") << QString();
    }
    void unknownModel()
    {
        QFETCH(QString, type);
        QString error;
        QVERIFY(!FindModelSetup(type, &error));
        QCOMPARE(error, Str(TStr::UnsupportedDevice));
    }

    void requestContext()
    {
        TRequestContext ctx;
        QCOMPARE(int(ctx.RequestKind), 0);
        QCOMPARE(ctx.RequestIndex, 0);
        QCOMPARE(int(ctx.NoticeKind), 0);
        TCmdBuffer cmd;
        // The values travel through the buffer: SetFrameContext stores kind, index and flow in it,
        // and SetRequestContext takes them out again. All three differ from the zeros of a new
        // context, so one that was not carried over would show.
        SetFrameContext(cmd, KindLight, 7, FlowReadEnd);
        ctx.SetRequestContext(cmd);
        QCOMPARE(int(ctx.RequestKind), 1);
        QCOMPARE(ctx.RequestIndex, 7);
        QCOMPARE(int(ctx.NoticeKind), 2);
    }
};

QTEST_GUILESS_MAIN(TestOptionTable)
#include "tst_optiontable.moc"
