/*
 * Checks the Windows-1251 conversion both ways: the upper 128 bytes against a fixed table, then
 * back to the same bytes.
 */
#include "util/cp1251.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace tl;

class TstCp1251 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void PythonTable();
};

void TstCp1251::PythonTable()
{
    // 0x80..0xFF as Python's cp1251 codec decodes them (0x98, unused there, stays U+0098).
    const QString expected = QString::fromLatin1(
        "04020403201A0453201E20262020202120AC203004092039040A040C040B040F045220182019201C201D202220132014FFFD"
        "21220459203A045A045C045B045F00A0040E045E040800A4049000A600A7040100A9040400AB00AC00AD00AE040700B000B1"
        "04060456049100B500B600B704512116045400BB04580405045504570410041104120413041404150416041704180419041A"
        "041B041C041D041E041F0420042104220423042404250426042704280429042A042B042C042D042E042F0430043104320433"
        "043404350436043704380439043A043B043C043D043E043F0440044104420443044404450446044704480449044A044B044C"
        "044D044E044F");
    QByteArray high;
    for (int b = 0x80; b <= 0xFF; ++b)
        high += char(b);
    const QString decoded = FromCp1251(high);
    for (int i = 0; i < 128; ++i) {
        // Four hex digits per byte: 0x88 is entry 8, at offset 32, and reads 20AC, the euro sign.
        // FFFD marks the one unused byte, 0x98, which must decode to U+0098 so that the way back
        // restores it.
        const ushort want = expected.mid(i * 4, 4).toUShort(nullptr, 16);
        QCOMPARE(decoded[i].unicode(), want == 0xFFFD ? ushort(0x98) : want);
    }
    QCOMPARE(ToCp1251(decoded), high);
    // A character that the code page lacks turns into a question mark.
    QCOMPARE(ToCp1251(u"a€\u4E00"_s), QByteArray("a\x88?"));
}

QTEST_GUILESS_MAIN(TstCp1251)
#include "tst_cp1251.moc"
