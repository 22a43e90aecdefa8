#include "emulatormemory.h"

#include "link/hexutil.h"
#include "settings/modelsetup.h"
#include "settings/optiontable.h"

using namespace Qt::StringLiterals;

namespace tl {

namespace {

QString DefaultOptionHex(const QString &model)
{
    if (const TModelSetup *setup = FindModelSetup(NormaliseDeviceType(model)))
        return setup->DefaultOptions;
    return TOptionTable().GetDefaultsStr();
}

// PLACEHOLDER until the scenario store lands.
QString LightScenHex(int n)
{
    Q_UNUSED(n);
    return u"0000"_s + u"0000"_s + u"FFFFFFFFFFFFFFFF"_s.repeated(15);
}

QString SoundScenHex(int n)
{
    Q_UNUSED(n);
    return u"000000"_s + u"FFFFFF"_s.repeated(15);
}

} // namespace

QByteArray InitialReaderMemory(const QString &model)
{
    QByteArray mem(0x10000, char(0xFF));
    const QByteArray options = HexToBytes(DefaultOptionHex(model));
    mem.replace(OptionBlockAddress, options.size(), options);
    for (int n = 1; n <= ScenCount; ++n) {
        mem.replace(SoundScenAddress(n), SoundScenBytes, HexToBytes(SoundScenHex(n)));
        mem.replace(LightScenAddress(n), LightScenBytes, HexToBytes(LightScenHex(n)));
    }
    return mem;
}

} // namespace tl
