/*
 * Checks how the device info block, given as hex text, is cut into fixed-width fields.
 * SetDevInfoStr fills the fields and pads them with zeros to their full width, and FieldText then
 * gives the readable part up to the first zero. Short and empty blocks are allowed: fields past
 * the end come out blank instead of keeping old content.
 */
#include "settings/deviceinfo.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace tl;

namespace {

QString Hex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex().toUpper());
}

// Works on its own copy, which is filled up with zeros or cut to size, so the field after it
// starts at its fixed place.
QString Padded(QByteArray b, int size)
{
    b.resize(size, '\0');
    return Hex(b);
}

// A whole block from the seven field texts.
QString Block(const char *name, const QByteArray &uid = "0123456789ABCDEF")
{
    return Padded("\x01\x02", 2) + Padded(name, 10) + Padded("HW01", 4) + Padded("1.20", 4) + Padded(uid, 16) +
           Padded("extra one", 12) + Padded("extra two", 10);
}

} // namespace

class TestDeviceInfo : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fullBlock()
    {
        TDeviceInfo info;
        const QString block = Block("MIFARE");
        // 2 + 10 + 4 + 4 + 16 + 12 + 10 = 58 bytes, two digits each.
        QCOMPARE(block.size(), 116);
        info.SetDevInfoStr(block);
        // The field itself keeps its padding zeros; only FieldText drops them.
        QCOMPARE(info.Name, u"MIFARE\0\0\0\0"_s);
        QCOMPARE(info.Name.size(), 10);
        QCOMPARE(FieldText(info.Name), u"MIFARE"_s);
        QCOMPARE(FieldText(info.HwVer), u"HW01"_s);
        QCOMPARE(FieldText(info.SwVer), u"1.20"_s);
        QCOMPARE(FieldText(info.Uid), u"0123456789ABCDEF"_s);
        QCOMPARE(FieldText(info.Extra1), u"extra one"_s);
        QCOMPARE(FieldText(info.Extra2), u"extra two"_s);
        QCOMPARE(info.Prefix, u"\x01\x02"_s);
    }

    void fields_data()
    {
        QTest::addColumn<QString>("block");
        QTest::addColumn<QStringList>("texts"); // FieldText of Name, HwVer, SwVer, Uid, Extra1, Extra2
        const QString full = Block("TL-5420");
        // The literal is split after the zero because \0 would otherwise take the digits behind it
        // into an octal escape. The length 16 is given since QByteArray would stop at that zero.
        QTest::newRow("zero hides what follows")
            << Block("TL-5420", QByteArray("12\0"
                                           "3456789ABCDEF",
                                           16))
            << QStringList{u"TL-5420"_s, u"HW01"_s, u"1.20"_s, u"12"_s, u"extra one"_s, u"extra two"_s};
        QTest::newRow("first byte zero") << Block("")
                                         << QStringList{QString(),      u"HW01"_s,     u"1.20"_s, u"0123456789ABCDEF"_s,
                                                        u"extra one"_s, u"extra two"_s};
        QTest::newRow("lower case digits")
            << full.toLower()
            << QStringList{u"TL-5420"_s, u"HW01"_s, u"1.20"_s, u"0123456789ABCDEF"_s, u"extra one"_s, u"extra two"_s};
        // 40 digits end exactly behind SwVer: 2 + 10 + 4 + 4 = 20 bytes.
        QTest::newRow("20 bytes") << full.left(40)
                                  << QStringList{u"TL-5420"_s, u"HW01"_s, u"1.20"_s, QString(), QString(), QString()};
        // Six more digits hold three bytes of Uid, and those are kept.
        QTest::newRow("runs out inside Uid")
            << full.left(40 + 6) << QStringList{u"TL-5420"_s, u"HW01"_s, u"1.20"_s, u"012"_s, QString(), QString()};
        QTest::newRow("empty") << QString() << QStringList(6, QString());
        // The readers keep their texts in Windows-1251.
        QTest::newRow("Windows-1251") << Block("\xD1\xEA\xE0\xED\xE5\xF0", "\xB9 \xB8\xC0\xDF\xE0\xFF\x80\x98\xAD")
                                      << QStringList{u"Сканер"_s,    u"HW01"_s,
                                                     u"1.20"_s,      u"№ ёАЯаяЂ\u0098\u00AD"_s,
                                                     u"extra one"_s, u"extra two"_s};
    }
    void fields()
    {
        QFETCH(QString, block);
        QFETCH(QStringList, texts);
        TDeviceInfo info;
        // Old content must not survive a block that ends before Uid.
        info.Uid = u"stale"_s;
        info.SetDevInfoStr(block);
        const QList<const QString *> fields{&info.Name, &info.HwVer,  &info.SwVer,
                                            &info.Uid,  &info.Extra1, &info.Extra2};
        const int sizes[] = {10, 4, 4, 16, 12, 10};
        for (int i = 0; i < fields.size(); ++i) {
            QCOMPARE(FieldText(*fields[i]), texts[i]);
            QCOMPARE(fields[i]->size(), sizes[i]); // always padded to the field's width
        }
    }

    void getNParAdvancesPastEarlyEnd()
    {
        // Starts behind the four x. Three bytes are 41 00 FF; the FF after the zero is blanked
        // too, yet pos moves by all six digits, to 10.
        int pos = 4;
        const QString field = TDeviceInfo::GetNPar(3, u"xxxx4100FFFF42"_s, pos);
        QCOMPARE(field, u"A\0\0"_s);
        QCOMPARE(pos, 10);
        // Reading on from 10 finds the second FF, which shows that the early zero did not shift
        // the next field.
        QCOMPARE(TDeviceInfo::GetNPar(1, u"xxxx4100FFFF42"_s, pos), u"я"_s); // 0xFF in Windows-1251
        QCOMPARE(pos, 12);
    }
};

QTEST_GUILESS_MAIN(TestDeviceInfo)
#include "tst_deviceinfo.moc"
