#include "emulatormemory.h"

#include "link/hexutil.h"

using namespace Qt::StringLiterals;

namespace tl {

namespace {

// PLACEHOLDER until the model table lands.
QString DefaultOptionHex(const QString &model)
{
    Q_UNUSED(model);
    return u"0001180001000201016464000001B80B"_s;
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
    mem.replace(OptionBlockAddress, OptionBlockBytes, HexToBytes(DefaultOptionHex(model)));
    for (int n = 1; n <= ScenCount; ++n) {
        mem.replace(SoundScenAddress(n), SoundScenBytes, HexToBytes(SoundScenHex(n)));
        mem.replace(LightScenAddress(n), LightScenBytes, HexToBytes(LightScenHex(n)));
    }
    return mem;
}

} // namespace tl
