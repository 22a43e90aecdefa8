/*
 * Moves frames between memory and the serial port, stuffing on the way out and unstuffing on the
 * way in. ReadPkt builds on ReadFrameHeader, which hunts for the start byte and passes the rest of
 * the header to ReadStaff; ReadPkt then calls ReadStaff again for the body and checks the CRC.
 * Silence on the line shows up as a short count, while a failed port read throws TLinkError
 * through all of these readers. No state is kept between calls.
 */
#include "link/framelink.h"

#include "link/frame.h"
#include "link/linkerror.h"
#include "link/serialport.h"
#include "log/logging.h"
#include "util/hexutil.h"

#include <QElapsedTimer>
#include <QList>

using namespace Qt::StringLiterals;

namespace tl {

namespace {

// One byte from the port, while `clock` is within `timeoutMs`; false once it ran out.
bool ReadByte(SerialPort &port, quint8 &byte, const QElapsedTimer &clock, int timeoutMs)
{
    // The port is read before the clock is checked, so even a time-out of zero gets one read and
    // picks up a byte that is already waiting.
    for (;;) {
        int got = 0;
        if (!port.Read(&byte, 1, got))
            throw TLinkError(u"ReadStaff error: "_s + port.ErrorText());
        if (got > 0)
            return true;
        // Compared in full resolution: a port read that waited out the whole time-out
        // must not count as "still within it" and wait once more.
        if (clock.nsecsElapsed() > qint64(timeoutMs) * 1000000)
            return false;
    }
}

} // namespace

int ReadStaff(SerialPort &port, quint8 *buffer, int count, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    int n = 0;
    // Set between a DB and the byte that completes it. `n` counts unstuffed bytes, so 01 DB DC on
    // the line fills two places, 01 C0. If time runs out right after a DB, that DB is not stored
    // or counted.
    bool escape = false;
    const bool logBytes = LogWants(9);
    while (n < count) {
        quint8 byte = 0;
        if (!ReadByte(port, byte, clock, timeoutMs))
            break;
        if (logBytes)
            Log(9, u"ReadStaff: byte[%1]=%2"_s.arg(n).arg(IntToHex(byte, 2)));
        if (escape) {
            if (byte == TFEND) {
                buffer[n] = FEND;
            } else if (byte == TFESC) {
                buffer[n] = FESC;
            } else {
                // An unknown escape keeps its second byte and loses the DB; reading goes on, and
                // the frame's CRC is left to judge the result.
                buffer[n] = byte;
                Log(7, u"ReadStaff: bad staff[%1]=%2"_s.arg(n).arg(IntToHex(byte, 2)));
            }
            escape = false;
            ++n;
        } else if (byte == FESC) {
            escape = true;
        } else {
            buffer[n] = byte;
            ++n;
        }
    }
    LogDump(7, u"ReadStaff:: read %1 bytes"_s.arg(n), buffer, n);
    return n;
}

int ReadFrameHeader(SerialPort &port, quint8 *buffer, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    int skipped = 0;
    quint8 byte = 0;
    while (ReadByte(port, byte, clock, timeoutMs)) {
        if (byte != FEND) {
            ++skipped;
            continue;
        }
        if (skipped > 0)
            Log(6, u"ReadFrameHeader: skipped %1 bytes before the start byte"_s.arg(skipped));
        buffer[0] = FEND;
        // The header shares one time budget: what the hunt for the start byte used is taken off,
        // and never below zero. With 1000 ms allowed and 300 spent on noise, the other three bytes
        // get 700.
        const int left = int(qMax<qint64>(0, timeoutMs - clock.elapsed()));
        return 1 + ReadStaff(port, buffer + 1, 3, left);
    }
    if (skipped > 0)
        Log(6, u"ReadFrameHeader: %1 bytes and no start byte"_s.arg(skipped));
    return 0;
}

bool WriteStaff(SerialPort &port, const quint8 *bytes, int count, bool rawFirst, int timeoutMs)
{
    LogDump(7, u"WriteStaff"_s, bytes, count);
    QElapsedTimer clock;
    clock.start();
    int consumed = 0;
    int sent = 0;
    if (count <= 0) {
        Log(7, u"Write buffer, size=%1 written=0 staff=0 time=%2"_s.arg(count).arg(clock.elapsed()));
        return count == 0;
    }
    // The stuffed frame is built first and written in one call: byte-at-a-time writes
    // cost a system call each, and the line sees the same bytes either way.
    QByteArray out;
    out.reserve(count * 2);
    // Lets a short write be turned back into whole input bytes. C0 01 DB with `rawFirst` goes out
    // as C0 01 DB DD, and this list holds 1, 2, 2, 3; if the port took only three bytes, two input
    // bytes count as consumed and the result is false.
    QList<int> consumedAfter; // input bytes consumed once out[i] has gone
    consumedAfter.reserve(count * 2);
    quint8 current = bytes[0];
    while (consumed < count) {
        quint8 toSend;
        if (current == FEND && !rawFirst) {
            toSend = FESC;
            // The input byte is not consumed yet: the next pass sends this substitute as an
            // ordinary byte and only then moves on.
            current = TFEND;
        } else if (current == FESC) {
            toSend = FESC;
            current = TFESC;
        } else {
            toSend = current;
            ++consumed;
            if (consumed < count)
                current = bytes[consumed];
        }
        // Only the very first byte may go out as a bare C0; any later one is stuffed, so it cannot
        // pass for a start byte.
        rawFirst = false;
        out.append(char(toSend));
        consumedAfter.append(consumed);
    }
    int written = 0;
    const bool ok = port.Write(reinterpret_cast<const quint8 *>(out.constData()), int(out.size()), written);
    sent = ok ? qBound(0, written, int(out.size())) : 0;
    consumed = sent > 0 ? consumedAfter[sent - 1] : 0;
    if (LogWants(9)) {
        for (int i = 0; i < sent; ++i)
            Log(9, u"WriteStaff: byte[%1]=%2"_s.arg(consumedAfter[i] - 1).arg(IntToHex(quint8(out[i]), 2)));
    }
    if (clock.elapsed() > timeoutMs && consumed < count)
        Log(7, u"WriteStaff: time-out after %1 ms"_s.arg(clock.elapsed()));
    Log(7,
        u"Write buffer, size=%1 written=%2 staff=%3 time=%4"_s.arg(count).arg(consumed).arg(sent).arg(clock.elapsed()));
    return consumed == count;
}

bool ReadPkt(SerialPort &port, quint8 *buffer, int capacity, int timeoutMs, int &length)
{
    Log(6, u"ReadPkt::Start maxlen=%1"_s.arg(capacity));
    length = ReadFrameHeader(port, buffer, timeoutMs);
    if (length < 4) {
        Log(6, u"ReadPkt::"_s + u"Read error timeout: read %1 of %2 bytes"_s.arg(length).arg(4));
        return false;
    }
    if (buffer[0] != FEND) {
        Log(6, u"ReadPkt::"_s + u"Read error: no header"_s);
        return false;
    }
    const int n = buffer[3];
    // N counts the data alone, so two more bytes are read for the CRC. The body gets a fresh
    // `timeoutMs`, separate from the header's. N can be 255, so `buffer` must have room for
    // MaxFrameBytes.
    const int d = ReadStaff(port, buffer + 4, n + 2, timeoutMs);
    // A body that came short is never checked: stale bytes of an earlier frame could
    // otherwise complete it and pass the CRC.
    if (n < 2 || d < n + 2) {
        LogDump(6, u"ReadPkt::"_s + u"ReadPkt:Error: read %1 of %2 bytes"_s.arg(d).arg(n), buffer, length);
        return false;
    }
    length += d;
    const quint16 calc = Crc16(buffer, length - 2);
    // The CRC arrives high byte first and does not cover itself. With N = 2 the length is 8: bytes
    // 0 to 5 are summed and compared with bytes 6 and 7.
    const quint16 got = quint16((buffer[length - 2] << 8) | buffer[length - 1]);
    if (calc == got) {
        LogDump(6, u"ReadPkt::OK"_s, buffer, length);
        return true;
    }
    const quint16 readLe = quint16(buffer[length - 2] | (buffer[length - 1] << 8));
    LogDump(6,
            u"ReadPkt::"_s +
                u"CRC Error: read %1 calc %2"_s.arg(IntToHex(readLe, 4).toLower(), IntToHex(calc, 4).toLower()),
            buffer, length);
    return false;
}

} // namespace tl
