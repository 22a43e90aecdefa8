/*
 * Builds the emulated reader's starting memory by laying blocks over an erased image: first the
 * option block, then a sound and a light scenario for each number. The blocks arrive as hex text
 * and are turned into bytes here.
 */
#include "emulatormemory.h"

#include "indication/scenstore.h"
#include "protocol/readermap.h"
#include "settings/modelsetup.h"
#include "settings/optiontable.h"
#include "util/hexutil.h"

using namespace Qt::StringLiterals;

namespace tl {

namespace {

QString DefaultOptionHex(const QString &model)
{
    if (const TModelSetup *setup = FindModelSetup(NormaliseDeviceType(model)))
        return setup->DefaultOptions;
    return TOptionTable().GetDefaultsStr();
}

} // namespace

QByteArray InitialReaderMemory(const QString &model)
{
    QByteArray mem(0x10000, char(0xFF));
    const QByteArray options = HexToBytes(DefaultOptionHex(model));
    // Replacing as many bytes as are inserted overwrites in place, so the later addresses do not
    // shift.
    mem.replace(OptionBlockAddress, options.size(), options);
    // The images as the configurator itself would write them: the built-in light
    // scenarios, and sound scenarios without steps.
    TScenStore store;
    store.LoadDefaultLightScens();
    // Scenario numbers start at 1 and include ScenCount.
    for (int n = 1; n <= ScenCount; ++n) {
        const QByteArray sound = HexToBytes(store.GetSoundStr(n, true));
        const QByteArray light = HexToBytes(store.GetLightStr(n));
        mem.replace(SoundScenAddress(n), sound.size(), sound);
        mem.replace(LightScenAddress(n), light.size(), light);
    }
    return mem;
}

} // namespace tl
