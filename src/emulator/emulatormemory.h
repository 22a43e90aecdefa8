#pragma once

#include <QByteArray>
#include <QString>

namespace tl {

// Places in reader memory that the configurator reads and writes (the option block's
// place comes with the option table, the scenario count and image sizes with the
// scenario store). Scenarios are numbered from 1.
constexpr int LightScenAddress(int n)
{
    return 124 * n + 887;
}
constexpr int SoundScenAddress(int n)
{
    return 48 * n - 1;
}

// The 64 KiB a freshly made reader of this model holds: erased (0xFF) except for the
// model's default option block (an unknown model holds the option table's own
// defaults), the built-in light scenarios and empty sound scenarios.
QByteArray InitialReaderMemory(const QString &model);

} // namespace tl
