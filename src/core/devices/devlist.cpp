/*
 * Turns port descriptions into the text entries of a port list and finds a known port again among
 * those present. ListComDevices gathers friendly names, passes them through FilterDeviceNames and
 * GetDeviceName, then appends port folder entries and, on request, emulators, neither of which is
 * filtered. PortInfoFor matches by name or path, FindSameAdapter by USB identity, which
 * ReadAdapterIds extracts from a Windows instance id.
 */
#include "devices/devlist.h"

#include "devices/portfolders.h"
#include "link/serialport.h"
#include "log/logging.h"

#include <QFileInfo>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace tl {

namespace {

constexpr int FriendlyNameBufferSize = 256;

bool IsUnixPortName(const QString &name)
{
    static const QRegularExpression pattern(u"^(tty[A-Za-z]+[0-9]+|cu\\.[A-Za-z0-9_.-]+)$"_s);
    return pattern.match(name).hasMatch();
}

} // namespace

QString GetDeviceName(const QString &friendlyName)
{
    // Names come through a 256-byte buffer with its terminating zero; a longer one
    // reads as empty, and the text ends at the first zero.
    if (friendlyName.toLocal8Bit().size() >= FriendlyNameBufferSize)
        return QString();
    const qsizetype zero = friendlyName.indexOf(QChar(0));
    const QString name = zero >= 0 ? friendlyName.left(zero) : friendlyName;
    // For "VERTO TL-5410 (COM7)" p is 14 and q is 19, so the inner text is "COM7" and the result
    // "COM7: VERTO TL-5410 ".
    const qsizetype p = name.indexOf(u'(');
    const qsizetype q = name.indexOf(u')');
    if (p < 0 || q < 0 || p >= q)
        return QString();
    const QString inner = name.mid(p + 1, q - p - 1);
    bool isPort = false;
    const qsizetype c = inner.indexOf(u"COM"_s);
    // Everything after COM has to parse as an integer, so COM7 passes and COMX does not; a name
    // holding COM is not tried as a Unix port.
    if (c >= 0) {
        bool ok = false;
        inner.mid(c + 3).toInt(&ok, 10);
        isPort = ok;
    } else {
        isPort = IsUnixPortName(inner);
    }
    if (!isPort)
        return QString();
    return inner + u": "_s + name.left(p);
}

QStringList FilterDeviceNames(const QStringList &friendlyNames, bool showAll)
{
    QStringList entries;
    for (const QString &friendly : friendlyNames) {
        const QString entry = GetDeviceName(friendly);
        if (entry.isEmpty())
            continue;
        if (!showAll && !entry.contains(QStringView(ReaderPortFilter)))
            continue;
        entries << entry;
    }
    return entries;
}

QStringList EmulatorModels()
{
    return {u"TL-5410"_s, u"TL-5310"_s, u"TL-5420"_s, u"TL-5320"_s};
}

QStringList ListComDevices(bool showAll, bool withEmulators)
{
    QStringList friendlyNames;
    for (const TPortInfo &info : AvailablePortInfos())
        friendlyNames << FriendlyNameOf(info);
    QStringList entries = FilterDeviceNames(friendlyNames, showAll);
    // Whatever stands in a port folder was put there as a reader.
    entries << PortFolderEntries(PortFolders());
    if (withEmulators) {
        for (const QString &model : EmulatorModels())
            entries << u"emu:"_s + model + u": VERTO "_s + model + u" (emulator) "_s;
    }
    return entries;
}

std::optional<TPortInfo> PortInfoFor(const QList<TPortInfo> &ports, const QString &name)
{
    if (name.isEmpty())
        return std::nullopt;
    // The canonical path is empty when nothing exists at that path, and the check in the loop then
    // skips the comparison; otherwise two missing paths would count as equal.
    const QString real = QFileInfo(name).canonicalFilePath();
    for (const TPortInfo &port : ports) {
        if (port.Name == name || port.SystemLocation == name)
            return port;
        if (!real.isEmpty() && QFileInfo(port.SystemLocation).canonicalFilePath() == real)
            return port;
    }
    return std::nullopt;
}

std::optional<TPortInfo> FindSameAdapter(const QList<TPortInfo> &ports, const TPortInfo &known)
{
    // Built-in ports have an empty serial number and zero ids, so without this check any two of
    // them would match.
    if (known.SerialNumber.isEmpty())
        return std::nullopt;
    for (const TPortInfo &port : ports)
        if (port.SerialNumber == known.SerialNumber && port.VendorId == known.VendorId &&
            port.ProductId == known.ProductId)
            return port;
    return std::nullopt;
}

void ReadAdapterIds(const QString &instanceId, TPortInfo &port)
{
    static const QRegularExpression ids(u"VID_([0-9A-Fa-f]{4})[&+]PID_([0-9A-Fa-f]{4})(?:\\+([^\\\\]+))?"_s);
    const QRegularExpressionMatch m = ids.match(instanceId);
    if (!m.hasMatch())
        return;
    port.VendorId = quint16(m.captured(1).toUInt(nullptr, 16));
    port.ProductId = quint16(m.captured(2).toUInt(nullptr, 16));
    QString serial = m.captured(3);
    // In the USB form a backslash follows the product id, so the third group is empty and the
    // serial is the text after the second backslash: 204F3A6B5431 in
    // USB\VID_0483&PID_5740\204F3A6B5431.
    if (serial.isEmpty() && instanceId.startsWith(u"USB\\"_s, Qt::CaseInsensitive))
        serial = instanceId.section(u'\\', 2);
    if (!serial.contains(u'&'))
        port.SerialNumber = serial;
}

QString FriendlyNameOf(const TPortInfo &port)
{
    // The made name has the same "description (PORT)" shape, so GetDeviceName can parse either
    // kind.
    return port.FriendlyName.isEmpty() ? port.Description + u" ("_s + port.Name + u")"_s : port.FriendlyName;
}

QString PortEntryFor(const TPortInfo &port)
{
    const QString entry = GetDeviceName(FriendlyNameOf(port));
    return entry.isEmpty() ? port.Name : entry;
}

} // namespace tl
