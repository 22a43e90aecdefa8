/*
 * Turns textual settings into a TEmulatorOptions. ParseEmulatorPortName splits a port name into a
 * model and query items and passes them to ApplyEmulatorOption, which looks the name up in one
 * table, checks the value and stores it. The same table yields the help text and the lists of
 * value and flag options. Items take effect one by one, so when a later item fails, the earlier
 * ones remain set in the caller's options.
 */
#include "emulatoroptions.h"

#include "emulatortrace.h"

#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace tl {

namespace {

// One row of the option table. Whether Arg is null decides if ApplyEmulatorOption refuses a value,
// which of the two name lists holds the option and whether the help shows an argument.
struct TOptionInfo
{
    const char16_t *Name;
    const char16_t *Arg; // nullptr: a flag
    const char16_t *Help;
};

// The order is the order of --help.
constexpr TOptionInfo OptionInfos[] = {
    {u"model", u"M", u"TL-5410 (default), TL-5420, TL-5310, TL-5320, or any type text"},
    {u"firmware-id", u"TEXT", u"firmware identifier in the identity (4 characters)"},
    {u"firmware-version", u"TEXT", u"firmware version in the identity (4 characters)"},
    {u"device-id", u"TEXT", u"device identifier in the identity (16 characters)"},
    {u"no-device-id", nullptr, u"an identity whose device identifier is all zero bytes"},
    {u"no-pacing", nullptr, u"do not hold bytes for their 115200 baud wire time"},
    {u"restart-ms", u"MS", u"how long a restart after applying settings takes (500)"},
    {u"latency", u"MS", u"wait this long before every answer"},
    {u"drop", u"N", u"never send the Nth answer"},
    {u"drop-every", u"N", u"never send every Nth answer"},
    {u"corrupt", u"N", u"send the Nth answer with a wrong CRC"},
    {u"corrupt-every", u"N", u"send every Nth answer with a wrong CRC"},
    {u"stray", u"N", u"send stray bytes before the Nth answer"},
    {u"stray-every", u"N", u"send stray bytes before every Nth answer"},
    {u"stray-bytes", u"HEX", u"the stray bytes (55AA00)"},
    {u"split", u"BYTES", u"send answers in pieces of this many bytes"},
    {u"split-gap", u"MS", u"pause between the pieces of an answer"},
    {u"error", u"SUB:CODE[:STATUS]",
     u"answer sub-command SUB with error code CODE and status STATUS (01 when not given), all hex (03:83); repeatable"},
    {u"stop-after", u"N", u"answer the first N requests only"},
    {u"no-comeback", nullptr, u"never come back after a restart"},
    {u"port-stays", nullptr,
     u"emu: ports open while the reader restarts or is in firmware disk mode, as a pseudo-terminal does"},
};

// Matches the exact, case-sensitive name; nullptr means there is no such option.
const TOptionInfo *FindOption(const QString &name)
{
    for (const TOptionInfo &info : OptionInfos) {
        if (name == QStringView(info.Name))
            return &info;
    }
    return nullptr;
}

// Accepts decimal text from low to high, both included, with blanks around it. Parsing in 64 bits
// lets 3000000000 be refused by the range check instead of wrapping; out is written only on
// success.
bool ToCount(const QString &value, int low, int high, int &out)
{
    bool ok = false;
    const qlonglong v = value.trimmed().toLongLong(&ok, 10);
    if (!ok || v < low || v > high)
        return false;
    out = int(v);
    return true;
}

// Takes one or two hex digits: "3" gives 3 and "83" gives 131, while "083" is refused for its
// length even though its value would fit. out is written only on success.
bool ToHexByte(const QString &value, int &out)
{
    const QString t = value.trimmed();
    bool ok = false;
    const uint v = t.toUInt(&ok, 16);
    if (!ok || t.isEmpty() || t.size() > 2 || v > 0xFF)
        return false;
    out = int(v);
    return true;
}

} // namespace

// Two models map to a type text that differs from their name; any other text is passed through as
// it is. The match is exact, so a different letter case also passes through.
QString IdentityTypeFor(const QString &model)
{
    if (model == u"TL-5410"_s)
        return u"MIFARE"_s;
    if (model == u"TL-5310"_s)
        return u"HID_EM"_s;
    return model;
}

// Each branch sets ok and, where the default wording does not suit, need, the phrase for the error
// message; the end of the function builds that message for them all. A failed call changes nothing
// in options. A new option needs a table row and a branch: a flag with only a row would land in
// the count branch and fail on its empty value.
bool ApplyEmulatorOption(TEmulatorOptions &options, const QString &name, const QString &value, QString &error)
{
    const TOptionInfo *info = FindOption(name);
    if (!info) {
        error = u"unknown option %1"_s.arg(name);
        return false;
    }
    // Refusing a value keeps "no-pacing=false" from switching pacing off, the opposite of what it
    // seems to say.
    if (!info->Arg && !value.isEmpty()) {
        error = u"%1 takes no value"_s.arg(name);
        return false;
    }
    TEmulatorFaults &f = options.Faults;
    const int maxCount = 1 << 30;
    int n = 0;
    bool ok = true;
    QString need = u"a whole number"_s;
    if (name == u"model"_s) {
        ok = !value.trimmed().isEmpty() && value.toLatin1().size() <= 10;
        need = u"a type text of 1 to 10 characters"_s;
        if (ok)
            options.Model = value.trimmed();
    } else if (name == u"firmware-id"_s || name == u"firmware-version"_s || name == u"device-id"_s) {
        const int width = name == u"device-id"_s ? 16 : 4;
        // Only the upper limit is checked, so shorter and empty texts pass. The nested conditional
        // below selects which of the three fields is assigned.
        ok = value.toLatin1().size() <= width;
        need = u"at most %1 characters"_s.arg(width);
        if (ok)
            (name == u"firmware-id"_s ? options.FirmwareId
             : name == u"device-id"_s ? options.DeviceId
                                      : options.FirmwareVersion) = value;
    } else if (name == u"no-device-id"_s) {
        options.NoDeviceId = true;
    } else if (name == u"no-pacing"_s) {
        options.Pacing = false;
    } else if (name == u"no-comeback"_s) {
        f.NoComeback = true;
    } else if (name == u"port-stays"_s) {
        options.PortStays = true;
    } else if (name == u"stray-bytes"_s) {
        const QByteArray bytes = QByteArray::fromHex(value.toLatin1());
        // fromHex skips characters that are not hex digits, so the lengths are compared to catch
        // them: "55 AA" decodes to 4 digits from 5 characters and is refused. An odd count such as
        // "55AA0" fails too, as it decodes to three bytes, 6 digits.
        ok = !bytes.isEmpty() && bytes.toHex().size() == value.trimmed().size();
        need = u"hex bytes"_s;
        if (ok)
            f.StrayBytes = bytes;
    } else if (name == u"error"_s) {
        // "-" also separates them, since a port list entry ends its name at a ":".
        const QStringList parts = value.split(value.contains(u':') ? u':' : u'-');
        int sub = 0;
        int code = 0;
        int status = 1;
        // The size test comes first so that parts[0] and parts[1] exist, and parts[2] is read only
        // when there are three. "03:83" gives sub 3, code 131 and the preset status 1.
        ok = (parts.size() == 2 || parts.size() == 3) && ToHexByte(parts[0], sub) && ToHexByte(parts[1], code) &&
             (parts.size() == 2 || ToHexByte(parts[2], status));
        need = u"SUB:CODE[:STATUS] in hex, such as 03:83 or 03:83:00 (or 03-83)"_s;
        if (ok) {
            // Code and status are stored under the same sub-command, the status even when it was
            // left out.
            f.ErrorCodes.insert(sub, code);
            f.ErrorStatus.insert(sub, status);
        }
    } else {
        // Counts and times.
        const bool positive = name != u"latency"_s && name != u"split-gap"_s;
        // A delay of 0 is meaningful for latency and split-gap; the other numbers start at 1. The
        // upper limit is 1073741824.
        ok = ToCount(value, positive ? 1 : 0, maxCount, n);
        if (positive)
            need = u"a whole number from 1"_s;
        if (ok) {
            if (name == u"restart-ms"_s)
                options.RestartMs = n;
            else if (name == u"latency"_s)
                f.LatencyMs = n;
            else if (name == u"drop"_s)
                f.Drop.Nth = n;
            else if (name == u"drop-every"_s)
                f.Drop.Every = n;
            else if (name == u"corrupt"_s)
                f.Corrupt.Nth = n;
            else if (name == u"corrupt-every"_s)
                f.Corrupt.Every = n;
            else if (name == u"stray"_s)
                f.Stray.Nth = n;
            else if (name == u"stray-every"_s)
                f.Stray.Every = n;
            else if (name == u"split"_s)
                f.SplitBytes = n;
            else if (name == u"split-gap"_s)
                f.SplitGapMs = n;
            else if (name == u"stop-after"_s)
                f.StopAfter = n;
        }
    }
    // The three-argument form of arg fills all places in one pass, so a "%1" typed inside the
    // value is shown as typed and not substituted.
    if (!ok)
        error = u"%1 takes %2, not \"%3\""_s.arg(name, need, value);
    return ok;
}

// Together with EmulatorFlagOptions this covers the whole table, each option in exactly one list,
// both in help order.
QStringList EmulatorValueOptions()
{
    QStringList names;
    for (const TOptionInfo &info : OptionInfos) {
        if (info.Arg)
            names << QString::fromUtf16(info.Name);
    }
    return names;
}

QStringList EmulatorFlagOptions()
{
    QStringList names;
    for (const TOptionInfo &info : OptionInfos) {
        if (!info.Arg)
            names << QString::fromUtf16(info.Name);
    }
    return names;
}

QString EmulatorOptionsHelp()
{
    QString text;
    for (const TOptionInfo &info : OptionInfos) {
        QString head = u"  --"_s + QString::fromUtf16(info.Name);
        if (info.Arg)
            head += u' ' + QString::fromUtf16(info.Arg);
        // Padding to 30 characters lines up the help column: "  --drop N" has 10 and gets 20
        // spaces. leftJustified does not cut, so a longer head would push its own help text to the
        // right.
        text += head.leftJustified(30) + u' ' + QString::fromUtf16(info.Help) + u'\n';
    }
    return text;
}

// "emu:TL-5420?drop=2&no-pacing" sets the model, then Drop.Nth to 2, then turns pacing off; an
// item without "=" arrives with an empty value, as flags require.
bool ParseEmulatorPortName(const QString &portName, TEmulatorOptions &options, QString &error)
{
    if (!portName.startsWith(u"emu:"_s)) {
        error = u"not an emulator port name: %1"_s.arg(portName);
        return false;
    }
    const QString rest = portName.mid(4);
    const qsizetype q = rest.indexOf(u'?');
    const QString model = (q < 0 ? rest : rest.left(q)).trimmed();
    // With no model text, as in "emu:" or "emu:?drop=2", the model already in options is kept.
    if (!model.isEmpty() && !ApplyEmulatorOption(options, u"model"_s, model, error))
        return false;
    if (q < 0)
        return true;
    const QUrlQuery query(rest.mid(q + 1));
    // Splitting comes before decoding, so a value can hold "&" when it is written as %26.
    for (const auto &[name, value] : query.queryItems(QUrl::FullyDecoded)) {
        // trace has no row in the option table, so it must be handled before ApplyEmulatorOption,
        // which would refuse it as unknown.
        if (name == u"trace"_s) {
            if (value.isEmpty()) {
                error = u"trace takes a file name"_s;
                return false;
            }
            // The lambda shares ownership, which keeps the trace file object alive after this
            // function returns, for as long as the callback exists. The file is opened during
            // parsing, so a bad path fails here and not at the first traced line.
            auto file = std::make_shared<TTraceFile>();
            if (!file->Open(value, error))
                return false;
            options.Trace = [file](const QString &line) { file->Write(line); };
            continue;
        }
        if (!ApplyEmulatorOption(options, name, value, error))
            return false;
    }
    return true;
}

} // namespace tl
