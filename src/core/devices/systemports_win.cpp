// The serial ports of a Windows system: the present devices of the Ports setup class with
// their friendly names ("VERTO TL-5410 (COM7)"), through the Setup API bound at run time,
// and the ports the serial drivers list in the registry that the Setup API did not show
// (virtual ports, and every port under wine, whose Setup API lists none).
#include "devices/devlist.h"
#include "link/winserialport.h"
#include "log/logging.h"

#include <windows.h>

#include <setupapi.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tl {

namespace {

// The setup class of COM and LPT ports.
constexpr GUID PortsClass = {0x4D36E978, 0xE325, 0x11CE, {0xBF, 0xC1, 0x08, 0x00, 0x2B, 0xE1, 0x03, 0x18}};

// The few Setup API calls the list needs, bound once from the system's library.
struct TSetupApi
{
    using GetClassDevsW = HDEVINFO(WINAPI *)(const GUID *, PCWSTR, HWND, DWORD);
    using EnumDeviceInfo = BOOL(WINAPI *)(HDEVINFO, DWORD, PSP_DEVINFO_DATA);
    using GetDeviceRegistryPropertyW = BOOL(WINAPI *)(HDEVINFO, PSP_DEVINFO_DATA, DWORD, PDWORD, PBYTE, DWORD, PDWORD);
    using GetDeviceInstanceIdW = BOOL(WINAPI *)(HDEVINFO, PSP_DEVINFO_DATA, PWSTR, DWORD, PDWORD);
    using DestroyDeviceInfoList = BOOL(WINAPI *)(HDEVINFO);

    HMODULE Library = nullptr;
    GetClassDevsW ClassDevs = nullptr;
    EnumDeviceInfo Enum = nullptr;
    GetDeviceRegistryPropertyW Property = nullptr;
    GetDeviceInstanceIdW InstanceId = nullptr;
    DestroyDeviceInfoList Destroy = nullptr;

    bool Bound() const { return ClassDevs && Enum && Property && Destroy; }
};

template <typename F> void Bind(HMODULE library, const char *name, F &f)
{
    f = reinterpret_cast<F>(reinterpret_cast<void *>(::GetProcAddress(library, name)));
}

const TSetupApi &LoadSetupApi()
{
    static const TSetupApi api = [] {
        TSetupApi a;
        a.Library = ::LoadLibraryW(L"SetupApi.dll");
        if (!a.Library) {
            Log(2, u"LoadSetupApi: "_s + SystemErrorText(::GetLastError()));
            return a;
        }
        Bind(a.Library, "SetupDiGetClassDevsW", a.ClassDevs);
        Bind(a.Library, "SetupDiEnumDeviceInfo", a.Enum);
        Bind(a.Library, "SetupDiGetDeviceRegistryPropertyW", a.Property);
        Bind(a.Library, "SetupDiGetDeviceInstanceIdW", a.InstanceId);
        Bind(a.Library, "SetupDiDestroyDeviceInfoList", a.Destroy);
        if (!a.Bound())
            Log(2, u"LoadSetupApi: the Setup API lacks a function the port list needs"_s);
        return a;
    }();
    return api;
}

// Names come through a 256-byte buffer; whatever does not fit reads as empty.
QString GetDeviceInfoStr(const TSetupApi &api, HDEVINFO set, SP_DEVINFO_DATA &device, DWORD property)
{
    wchar_t buffer[256] = {};
    if (!api.Property(set, &device, property, nullptr, reinterpret_cast<PBYTE>(buffer), sizeof buffer - sizeof(wchar_t),
                      nullptr)) {
        const DWORD code = ::GetLastError();
        if (code != ERROR_INVALID_DATA)
            Log(2, u"GetDeviceInfoStr [%1]: %2"_s.arg(property).arg(SystemErrorText(code)));
        return QString();
    }
    return QString::fromWCharArray(buffer);
}

TPortInfo PortFromFriendlyName(const QString &friendlyName)
{
    TPortInfo port;
    const QString entry = GetDeviceName(friendlyName);
    if (entry.isEmpty())
        return port;
    port.Name = entry.section(u':', 0, 0);
    port.SystemLocation = u"\\\\.\\"_s + port.Name;
    port.Description = friendlyName.left(friendlyName.indexOf(u'(')).trimmed();
    port.FriendlyName = friendlyName;
    return port;
}

void ListSetupApiPorts(QList<TPortInfo> &ports)
{
    const TSetupApi &api = LoadSetupApi();
    if (!api.Bound())
        return;
    HDEVINFO set = api.ClassDevs(&PortsClass, nullptr, nullptr, DIGCF_PRESENT);
    if (set == INVALID_HANDLE_VALUE) {
        Log(2, u"ListComDevices: "_s + SystemErrorText(::GetLastError()));
        return;
    }
    for (DWORD i = 0;; ++i) {
        SP_DEVINFO_DATA device = {};
        device.cbSize = sizeof device;
        if (!api.Enum(set, i, &device))
            break;
        TPortInfo port = PortFromFriendlyName(GetDeviceInfoStr(api, set, device, SPDRP_FRIENDLYNAME));
        if (port.Name.isEmpty())
            continue;
        wchar_t id[512] = {};
        if (api.InstanceId && api.InstanceId(set, &device, id, DWORD(std::size(id)), nullptr))
            ReadAdapterIds(QString::fromWCharArray(id), port);
        ports.append(port);
    }
    api.Destroy(set);
}

// The registry's list of serial ports: a value per port, named after the driver's device
// (\Device\Serial0, \Device\USBSER000), holding the port name.
void ListRegistryPorts(QList<TPortInfo> &ports)
{
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ, &key) != ERROR_SUCCESS)
        return;
    for (DWORD i = 0;; ++i) {
        wchar_t name[256] = {};
        wchar_t data[256] = {};
        DWORD nameLength = DWORD(std::size(name));
        DWORD dataBytes = sizeof data - sizeof(wchar_t);
        DWORD type = 0;
        const LSTATUS status =
            ::RegEnumValueW(key, i, name, &nameLength, nullptr, &type, reinterpret_cast<LPBYTE>(data), &dataBytes);
        if (status == ERROR_NO_MORE_ITEMS)
            break;
        if (status != ERROR_SUCCESS || type != REG_SZ)
            continue;
        const QString portName = QString::fromWCharArray(data).trimmed();
        const bool known = std::any_of(ports.cbegin(), ports.cend(), [&](const TPortInfo &p) {
            return p.Name.compare(portName, Qt::CaseInsensitive) == 0;
        });
        if (portName.isEmpty() || known)
            continue;
        const QString device = QString::fromWCharArray(name).section(u'\\', -1);
        TPortInfo port = PortFromFriendlyName(device + u" ("_s + portName + u")"_s);
        if (!port.Name.isEmpty())
            ports.append(port);
    }
    ::RegCloseKey(key);
}

} // namespace

QList<TPortInfo> AvailablePortInfos()
{
    QList<TPortInfo> ports;
    try {
        ListSetupApiPorts(ports);
        ListRegistryPorts(ports);
    } catch (const std::exception &e) {
        LogError(u"ListComDevices: "_s, e);
    }
    return ports;
}

} // namespace tl
