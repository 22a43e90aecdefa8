/*
 * Lists the serial ports through QSerialPortInfo, with 0 for an id the port does not report;
 * FriendlyName stays empty, so FriendlyNameOf builds it from the description and name.
 */
#include "devices/devlist.h"
#include "log/logging.h"

#include <QSerialPortInfo>

using namespace Qt::StringLiterals;

namespace tl {

QList<TPortInfo> AvailablePortInfos()
{
    QList<TPortInfo> ports;
    try {
        for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
            ports.append({info.portName(), info.systemLocation(), info.description(), info.serialNumber(),
                          info.hasVendorIdentifier() ? info.vendorIdentifier() : quint16(0),
                          info.hasProductIdentifier() ? info.productIdentifier() : quint16(0)});
    } catch (const std::exception &e) {
        // Ports gathered before the exception are still returned.
        LogError(u"AvailablePortInfos: "_s, e);
    }
    return ports;
}

} // namespace tl
