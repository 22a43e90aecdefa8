/*
 * Plays a reader on a serial line without a thread or timer of its own: each byte gets a computed
 * time. Receive stamps incoming bytes and feeds them to TakeByte, which builds frames; HandleFrame
 * checks a frame, has Serve choose the answer, applies faults and effects, and queues stamped
 * output through Emit. The port side then collects with TakeArrived whatever is due. Settle,
 * TakeByte, HandleFrame, Emit and Trace take no lock themselves and count on their caller holding
 * the mutex.
 */
#include "readeremulator.h"

#include "emulatormemory.h"
#include "link/frame.h"
#include "protocol/readermap.h"
#include "settings/deviceinfo.h"
#include "util/cp1251.h"
#include "util/hexutil.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace tl {

namespace {

constexpr int MaxReadLength = 255 - 2; // answer code and status share the count byte
constexpr int FirstArea = AreaOptions;
constexpr int LastArea = AreaLight;
constexpr qint64 NsPerMs = 1000000;

const QByteArray BinaryModeText = QByteArrayLiteral("#BIN\r");

// One text field of the identity block: Windows-1251 characters, as the readers keep
// their texts, zero-filled to its width.
QByteArray Field(const QString &text, int width)
{
    // Cutting first keeps the padding length from going negative: a text longer than the field
    // loses its end, and then has no closing zero.
    QByteArray bytes = ToCp1251(text).left(width);
    bytes.append(QByteArray(width - bytes.size(), '\0'));
    return bytes;
}

// Given fields win over made ones. Without a firmware id, TL-5420 yields "5420" and a model of
// another form, such as MIFARE, "0000". NoDeviceId beats even a given DeviceId: its empty text is
// padded to zero bytes only.
QByteArray MakeIdentity(const TEmulatorOptions &options)
{
    static const QRegularExpression modelNumber(u"^TL-(\\d{4})$"_s);
    const QRegularExpressionMatch m = modelNumber.match(options.Model);
    const QString firmwareId = !options.FirmwareId.isEmpty() ? options.FirmwareId
                               : m.hasMatch()                ? m.captured(1)
                                                             : u"0000"_s;
    const QString version = options.FirmwareVersion.isEmpty() ? u"1.00"_s : options.FirmwareVersion;
    const QString deviceId = options.NoDeviceId           ? QString()
                             : options.DeviceId.isEmpty() ? u"EMU0000000000001"_s
                                                          : options.DeviceId;
    // Prefix, type, firmware id, firmware version, device id and two further fields.
    const QString fields[7] = {u"TL"_s,  IdentityTypeFor(options.Model), firmwareId, version, deviceId, u"EMULATOR"_s,
                               QString()};
    QByteArray block;
    for (int i = 0; i < 7; ++i)
        block += Field(fields[i], DevInfoFieldBytes[i]);
    Q_ASSERT(block.size() == DevInfoBlockBytes);
    return block;
}

QString SpacedHex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

// The CRC covers the leading FEND as well and goes high byte first, the same layout HandleFrame
// expects of a request.
QByteArray WithCrc(QByteArray frame)
{
    const quint16 crc = Crc16(reinterpret_cast<const quint8 *>(frame.constData()), int(frame.size()));
    frame.append(char(crc >> 8)).append(char(crc & 0xFF));
    return frame;
}

QByteArray Stuffed(const QByteArray &frame)
{
    return HexToBytes(StuffHexStr(BytesToHex(frame)));
}

} // namespace

// Mem and Identity read the member Options, not the moved-from parameter, so Options must stay
// declared before both of them in the class.
TReaderEmulator::TReaderEmulator(TEmulatorOptions options)
    : Options(std::move(options)), Mem(InitialReaderMemory(Options.Model)), Identity(MakeIdentity(Options))
{
    Clock.start();
}

qint64 TReaderEmulator::NowNs() const
{
    return Clock.nsecsElapsed();
}

qint64 TReaderEmulator::WireNs(qint64 bytes)
{
    // A byte is ten bits on the line: start, eight data, stop. Multiplying before dividing keeps
    // the rounding from adding up: 1 byte gives 86805 ns, 100 bytes 8680555 ns rather than
    // 8680500.
    return bytes * 10 * 1000000000LL / 115200;
}

void TReaderEmulator::Trace(qint64 t, const QString &what, const QString &text) const
{
    // The callback runs while the mutex is held, so it must not wait for another thread that needs
    // this reader.
    if (Options.Trace)
        Options.Trace(u"%1 %2 %3"_s.arg(QString::number(double(t) / 1e9, 'f', 6), what.leftJustified(5), text));
}

void TReaderEmulator::Note(const QString &text)
{
    QMutexLocker lock(&Mutex);
    Trace(NowNs(), u"--"_s, text);
}

// Ends a restart that is due by time t. Nothing else does, so code that depends on State calls
// this first. The reader comes back in text mode with half-read input forgotten, and the trace
// line carries the moment the restart ended, not the moment it was noticed.
void TReaderEmulator::Settle(qint64 t)
{
    if (State == TMode::Restarting && !Options.Faults.NoComeback && t >= RestartEndNs) {
        State = TMode::Text;
        TextTail.clear();
        FrameBuf.clear();
        Escape = false;
        Trace(RestartEndNs, u"--"_s, u"restarted, waiting for #BIN"_s);
    }
}

void TReaderEmulator::Receive(const QByteArray &bytes, qint64 nowNs)
{
    QMutexLocker lock(&Mutex);
    // New bytes queue behind those still crossing. If 10 bytes come at 0, the line is busy until
    // 868055 ns, so one more byte sent at 100000 ns arrives at 954860 ns.
    const qint64 start = Options.Pacing ? qMax(nowNs, InFreeNs) : nowNs;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const qint64 t = Options.Pacing ? start + WireNs(i + 1) : nowNs;
        // Settled per byte, because a restart may end in the middle of a block: the bytes before
        // that moment are lost, the later ones are read.
        Settle(t);
        TakeByte(quint8(bytes[i]), t);
    }
    InFreeNs = Options.Pacing ? start + WireNs(bytes.size()) : nowNs;
}

void TReaderEmulator::TakeByte(quint8 byte, qint64 t)
{
    switch (State) {
    case TMode::Restarting:
    case TMode::Disk:
    case TMode::Gone:
        return;
    case TMode::Text:
        // Keeps just the last five characters, so the switch is recognised after any leading noise
        // and also when it comes split over several calls.
        TextTail.append(char(byte));
        if (TextTail.size() > BinaryModeText.size())
            TextTail.remove(0, TextTail.size() - BinaryModeText.size());
        if (TextTail == BinaryModeText) {
            State = TMode::Binary;
            Trace(t, u"--"_s, u"binary mode"_s);
        }
        return;
    case TMode::Binary:
        break;
    }
    // Only the first byte of a frame is a raw C0; any later C0 starts a new frame,
    // so a frame cut short by the host never swallows the next one.
    if (byte == FEND) {
        if (!FrameBuf.isEmpty())
            Trace(t, u"IN"_s, SpacedHex(FrameBuf) + u" (cut short, ignored)"_s);
        FrameBuf = QByteArray(1, char(FEND));
        Escape = false;
        return;
    }
    if (FrameBuf.isEmpty())
        return; // noise between frames, "#BIN\r" of a reconnect included
    // Escape is a member because a pair may be split between two calls. A byte after FESC that is
    // neither TFEND nor TFESC is kept as it is.
    if (Escape) {
        Escape = false;
        FrameBuf.append(char(byte == TFEND ? FEND : byte == TFESC ? FESC : byte));
    } else if (byte == FESC) {
        Escape = true;
        return;
    } else {
        FrameBuf.append(char(byte));
    }
    // Four header bytes, the counted data and two CRC bytes, all measured after unstuffing: a
    // count of 2 completes the frame at 8 bytes. The first test must precede the read of the count
    // at index 3.
    if (FrameBuf.size() >= 4 && FrameBuf.size() == 4 + quint8(FrameBuf[3]) + 2)
        HandleFrame(t);
}

// Only decides on the answer. Being const, it leaves memory and mode alone; HandleFrame carries
// out a write or a change of mode afterwards.
TReaderEmulator::TReply TReaderEmulator::Serve(quint8 cmd, const QByteArray &data) const
{
    TReply r;
    if (data.isEmpty())
        return r; // nothing to say to a frame without a sub-command
    const quint8 sub = quint8(data[0]);
    const auto fail = [&r, sub] {
        r.Send = true;
        r.Code = quint8(sub | AnswerErrorBit);
        r.Status = AnswerStatusFailed;
        return r;
    };
    const auto ok = [&r, sub](const QByteArray &payload = QByteArray()) {
        r.Send = true;
        r.Code = sub;
        r.Payload = payload;
        return r;
    };
    const int n = int(data.size());
    // Short requests leave address and length at 0, so each branch that uses them checks n first.
    // Data bytes 01 20 10 after the sub-command mean address 288, length 16.
    const int address = n >= 3 ? (quint8(data[1]) << 8) | quint8(data[2]) : 0;
    const int length = n >= 4 ? quint8(data[3]) : 0;
    if (cmd == CmdRead && sub == SubIdentity)
        return ok(Identity);
    if (cmd == CmdRead && sub == SubRead) {
        if (n < 4 || length > MaxReadLength || address + length > MemorySize)
            return fail();
        return ok(Mem.mid(address, length));
    }
    if (cmd == CmdWrite && (sub == SubOpen || sub == SubClose)) {
        // Only the area number is checked. Which area is open is not remembered, so writes do not
        // depend on it.
        if (n < 2 || quint8(data[1]) < FirstArea || quint8(data[1]) > LastArea)
            return fail();
        return ok();
    }
    if (cmd == CmdWrite && sub == SubWrite) {
        // The stated length must equal the bytes really sent, which HandleFrame relies on when it
        // stores them. Unlike a read, a write of length 0 is refused.
        if (n < 4 || length == 0 || n != 4 + length || address + length > MemorySize)
            return fail();
        return ok();
    }
    if (cmd == CmdWrite && sub == SubReset) {
        // Called for its effect on r, which the lambda holds by reference; the mode to enter is
        // then added.
        ok();
        r.After = TMode::Disk;
        return r;
    }
    if (cmd == CmdWrite && sub == SubApply) {
        ok();
        r.After = TMode::Restarting;
        return r;
    }
    // A known sub-command under the wrong command gets the error of its kind; a
    // sub-command the reader does not know gets no answer at all.
    if (sub >= SubOpen && sub <= SubApply)
        return fail();
    return r;
}

void TReaderEmulator::HandleFrame(qint64 t)
{
    const QByteArray frame = FrameBuf;
    FrameBuf.clear();
    const int n = quint8(frame[3]);
    const quint16 crc = Crc16(reinterpret_cast<const quint8 *>(frame.constData()), 4 + n);
    const quint16 got = quint16((quint8(frame[4 + n]) << 8) | quint8(frame[5 + n]));
    if (crc != got) {
        Trace(t, u"IN"_s, SpacedHex(frame) + u" (bad CRC, ignored)"_s);
        return;
    }
    Trace(t, u"IN"_s, SpacedHex(frame));
    ++Requests;
    const TEmulatorFaults &f = Options.Faults;
    // Requests past the limit are still counted but have no effect: with StopAfter 3, a write sent
    // as the fourth request leaves memory unchanged.
    if (f.StopAfter > 0 && Requests > f.StopAfter) {
        Trace(t, u"--"_s, u"not answering any more (stop after %1)"_s.arg(f.StopAfter));
        return;
    }
    const quint8 cmd = quint8(frame[2]);
    const QByteArray data = frame.mid(4, n);
    TReply r;
    // A forced error bypasses Serve, so a write refused this way never reaches memory.
    if (!data.isEmpty() && f.ErrorCodes.contains(quint8(data[0]))) {
        r.Send = true;
        r.Code = quint8(f.ErrorCodes.value(quint8(data[0])));
        r.Status = quint8(f.ErrorStatus.value(quint8(data[0]), AnswerStatusFailed));
    } else {
        r = Serve(cmd, data);
        // Effects of a request that was served.
        if (r.Send && r.Status == 0 && cmd == CmdWrite && r.Code == SubWrite) {
            // Serve has checked the range and that n - 4 is the stated length, so equal sizes are
            // swapped and memory keeps its size.
            const int address = (quint8(data[1]) << 8) | quint8(data[2]);
            Mem.replace(address, n - 4, data.mid(4));
        }
    }
    if (!r.Send) {
        Trace(t, u"--"_s, u"no answer to that request"_s);
        return;
    }

    // Dropped answers take a number too, while requests that get no answer do not. Fault selectors
    // count by this number.
    const int answerNo = ++Answers;
    QByteArray answer;
    answer.append(char(FEND)).append(frame[1]).append(char(cmd)).append(char(2 + r.Payload.size()));
    answer.append(char(r.Code)).append(char(r.Status)).append(r.Payload);
    answer = WithCrc(answer);
    const qint64 ready = t + qint64(f.LatencyMs) * NsPerMs;
    if (f.Drop.Hits(answerNo)) {
        Trace(ready, u"OUT"_s, SpacedHex(answer) + u" (dropped)"_s);
    } else {
        QString note;
        if (f.Corrupt.Hits(answerNo)) {
            // XOR with FF changes the byte whatever its value. It is done before stuffing, so the
            // line still carries a well-formed frame.
            answer[answer.size() - 1] = char(quint8(answer[answer.size() - 1]) ^ 0xFF);
            note = u" (CRC corrupted)"_s;
        }
        const QByteArray line = Stuffed(answer);
        qint64 at = ready;
        if (f.Stray.Hits(answerNo) && !f.StrayBytes.isEmpty()) {
            Trace(at, u"OUT"_s, SpacedHex(f.StrayBytes) + u" (stray bytes)"_s);
            Emit(f.StrayBytes, at);
        }
        if (f.SplitBytes > 0 && f.SplitBytes < line.size())
            note += u" (in pieces of %1 bytes, %2 ms apart)"_s.arg(f.SplitBytes).arg(f.SplitGapMs);
        Trace(qMax(at, OutFreeNs), u"OUT"_s, SpacedHex(answer) + note);
        // Pieces are cut from the stuffed bytes, so an escape pair may be split. Twelve bytes with
        // SplitBytes 5 go as 5, 5 and 2, each gap starting when the previous piece has left.
        const int piece = f.SplitBytes > 0 ? f.SplitBytes : int(line.size());
        for (qsizetype i = 0; i < line.size(); i += piece) {
            if (i > 0)
                at = OutFreeNs + qint64(f.SplitGapMs) * NsPerMs;
            Emit(line.mid(i, piece), at);
        }
    }
    if (r.After == TMode::Restarting) {
        // The mode changes at once, even if the answer was dropped, so further input is ignored;
        // the restart time only starts to run when the answer has left the wire.
        State = f.NoComeback ? TMode::Gone : TMode::Restarting;
        RestartEndNs = qMax(ready, OutFreeNs) + qint64(Options.RestartMs) * NsPerMs;
        Trace(t, u"--"_s,
              f.NoComeback ? u"restarting, never to come back"_s : u"restarting for %1 ms"_s.arg(Options.RestartMs));
    } else if (r.After == TMode::Disk) {
        State = TMode::Disk;
        Trace(t, u"--"_s, u"firmware disk mode: no more answers"_s);
    }
}

void TReaderEmulator::Emit(const QByteArray &bytes, qint64 readyNs)
{
    // Starting no earlier than OutFreeNs keeps OutTimes in ascending order, which lets TakeArrived
    // and DropArrived stop at the first byte not yet due. OutBytes and OutTimes must grow
    // together, one time per byte.
    const qint64 start = qMax(readyNs, OutFreeNs);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        OutBytes.append(bytes[i]);
        OutTimes.append(Options.Pacing ? start + WireNs(i + 1) : start);
    }
    OutFreeNs = Options.Pacing ? start + WireNs(bytes.size()) : start;
}

QByteArray TReaderEmulator::TakeArrived(qint64 nowNs, int max)
{
    QMutexLocker lock(&Mutex);
    qsizetype end = OutHead;
    while (end < OutBytes.size() && end - OutHead < max && OutTimes[end] <= nowNs)
        ++end;
    const QByteArray taken = OutBytes.mid(OutHead, end - OutHead);
    OutHead = end;
    // Taken bytes stay in the buffers behind OutHead until the queue runs empty, which saves
    // shifting the rest on each read.
    if (OutHead == OutBytes.size()) {
        OutBytes.clear();
        OutTimes.clear();
        OutHead = 0;
    }
    return taken;
}

qint64 TReaderEmulator::ArrivalOf(int count) const
{
    QMutexLocker lock(&Mutex);
    if (count <= 0)
        return 0;
    // With OutHead 2 and count 3 this is index 4, the third byte still waiting. The result is -1
    // while fewer bytes are queued.
    const qsizetype i = OutHead + count - 1;
    return i < OutBytes.size() ? OutTimes[i] : -1;
}

int TReaderEmulator::PendingOutput() const
{
    QMutexLocker lock(&Mutex);
    return int(OutBytes.size() - OutHead);
}

void TReaderEmulator::DropArrived(qint64 nowNs)
{
    QMutexLocker lock(&Mutex);
    // Bytes still on the wire survive and arrive later, as after purging a real driver's buffer.
    while (OutHead < OutBytes.size() && OutTimes[OutHead] <= nowNs)
        ++OutHead;
}

void TReaderEmulator::DropOutput()
{
    QMutexLocker lock(&Mutex);
    // Discards bytes still on the wire too. OutFreeNs stays, so the next answer still waits for
    // the time they would have taken.
    OutBytes.clear();
    OutTimes.clear();
    OutHead = 0;
}

bool TReaderEmulator::Reachable(qint64 nowNs, QString &why)
{
    QMutexLocker lock(&Mutex);
    // Without this, a restart already over would still be reported as running.
    Settle(nowNs);
    if (IsUnplugged) {
        why = u"the reader is unplugged"_s;
        return false;
    }
    // Over a port that stays, the reader away is only silent.
    if (Options.PortStays)
        return true;
    switch (State) {
    case TMode::Restarting:
        why = u"the reader is restarting"_s;
        return false;
    case TMode::Disk:
        why = u"the reader is in firmware disk mode"_s;
        return false;
    case TMode::Gone:
        why = u"the reader did not come back after its restart"_s;
        return false;
    default:
        return true;
    }
}

bool TReaderEmulator::Attach()
{
    QMutexLocker lock(&Mutex);
    // Test and set share one lock, so of two ports opening at once only one gets the reader.
    if (Attached)
        return false;
    Attached = true;
    return true;
}

void TReaderEmulator::Detach()
{
    QMutexLocker lock(&Mutex);
    Attached = false;
}

void TReaderEmulator::SetUnplugged(bool unplugged)
{
    QMutexLocker lock(&Mutex);
    // Mode, memory and queued output are kept, so a reader plugged in again carries on where it
    // was.
    IsUnplugged = unplugged;
    Trace(NowNs(), u"--"_s, unplugged ? u"unplugged"_s : u"plugged in"_s);
}

bool TReaderEmulator::Unplugged() const
{
    QMutexLocker lock(&Mutex);
    return IsUnplugged;
}

TReaderEmulator::TMode TReaderEmulator::Mode(qint64 nowNs)
{
    QMutexLocker lock(&Mutex);
    Settle(nowNs);
    return State;
}

QString TReaderEmulator::Model() const
{
    return Options.Model;
}

QByteArray TReaderEmulator::IdentityBlock() const
{
    return Identity;
}

QByteArray TReaderEmulator::Memory(int address, int length) const
{
    QMutexLocker lock(&Mutex);
    // A range that does not fit gives an empty result, where mid would quietly return a shorter
    // one.
    if (address < 0 || length < 0 || address + length > MemorySize)
        return QByteArray();
    return Mem.mid(address, length);
}

void TReaderEmulator::SetMemory(int address, const QByteArray &bytes)
{
    QMutexLocker lock(&Mutex);
    // Bytes that would pass the end are refused as a whole, since replace could otherwise make the
    // memory grow.
    if (address < 0 || address + bytes.size() > MemorySize)
        return;
    Mem.replace(address, bytes.size(), bytes);
}

TEmulatorFaults TReaderEmulator::Faults() const
{
    QMutexLocker lock(&Mutex);
    return Options.Faults;
}

void TReaderEmulator::SetFaults(const TEmulatorFaults &faults)
{
    QMutexLocker lock(&Mutex);
    // The counters run on: after 5 answers, an Nth of 2 no longer hits, and 7 picks the second
    // answer from now.
    Options.Faults = faults;
}

void TReaderEmulator::SetTrace(std::function<void(const QString &line)> trace)
{
    QMutexLocker lock(&Mutex);
    Options.Trace = std::move(trace);
}

int TReaderEmulator::RequestCount() const
{
    QMutexLocker lock(&Mutex);
    // Counts frames with a correct CRC, answered or not.
    return Requests;
}

int TReaderEmulator::AnswerCount() const
{
    QMutexLocker lock(&Mutex);
    return Answers;
}

} // namespace tl
