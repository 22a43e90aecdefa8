/*
 * Turns list entries into port names, names into port objects and time-out settings into wait
 * lengths. PortNameOf and CreatePortFor share one test for emulated names, so they agree on them.
 * The installed factory is atomic because threads may share it.
 */
#include "link/serialport.h"

#if defined(Q_OS_WIN)
#include "link/winserialport.h"
#else
#include "link/qtserialport.h"
#endif

#include <atomic>

using namespace Qt::StringLiterals;

namespace tl {

qint64 TPortTimeouts::ReadWaitMs(int count) const
{
    if (ReadInterval == MAXDWORD && ReadTotalMultiplier == 0 && ReadTotalConstant == 0)
        return 0;
    const qint64 total = qint64(ReadTotalMultiplier) * qMax(count, 0) + ReadTotalConstant;
    // A zero total sets no limit, so it becomes -1 and stays distinct from the 0 above.
    return total > 0 ? total : -1;
}

qint64 TPortTimeouts::WriteWaitMs(int count) const
{
    // Widened before multiplying so a large count cannot wrap; ten bytes under Idle() give 5 * 10
    // + 500 = 550 ms.
    const qint64 total = qint64(WriteTotalMultiplier) * qMax(count, 0) + WriteTotalConstant;
    return total > 0 ? total : -1;
}

namespace {
std::atomic<TPortFactory> emulatorFactory{nullptr};
}

void SetEmulatorPortFactory(TPortFactory factory)
{
    emulatorFactory.store(factory);
}

bool IsEmulatorPortName(const QString &name)
{
    return name.startsWith(u"emu:"_s);
}

std::unique_ptr<SerialPort> CreatePortFor(const QString &name)
{
    if (IsEmulatorPortName(name)) {
        // With no factory installed, an emulated name falls through to the real port.
        if (TPortFactory factory = emulatorFactory.load())
            return factory(name);
    }
#if defined(Q_OS_WIN)
    return std::make_unique<TWinSerialPort>();
#else
    return std::make_unique<TQtSerialPort>();
#endif
}

QString PortNameOf(const QString &entry)
{
    const QString text = entry.trimmed();
    if (text.startsWith(u'/')) {
        // A path may hold colons of its own (/dev/serial/by-path/pci-0000:00:14.0-...):
        // its description starts only at ": ".
        const qsizetype separator = text.indexOf(u": "_s);
        return separator < 0 ? text : text.left(separator);
    }
    if (!IsEmulatorPortName(text)) {
        const qsizetype colon = text.indexOf(u':');
        return colon < 0 ? text : text.left(colon);
    }
    // An emulated reader's name may carry options after "?", whose values hold colons
    // of their own (error=03:83); there the description starts only at ": ".
    const qsizetype query = text.indexOf(u'?');
    for (qsizetype i = 4; i < text.size(); ++i) {
        if (text[i] != u':')
            continue;
        // In "emu:x?error=03:83: text" the colon before 83 is skipped and the next one ends the
        // name.
        if (query < 0 || i < query || i + 1 == text.size() || text[i + 1] == u' ')
            return text.left(i);
    }
    return text;
}

} // namespace tl
