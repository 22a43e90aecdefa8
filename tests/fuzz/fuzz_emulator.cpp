// The emulated reader's handling of whatever the host sends: text mode, frames, stuffing
// and requests of every kind, with its memory and state carried across the input.
#include "fuzzinput.h"

#include "readeremulator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace tl;
    fuzz::TInput in(data, size);
    const quint8 setup = in.Byte();
    TEmulatorOptions options;
    options.Pacing = false;
    options.RestartMs = 0;
    options.Model = (setup & 1) ? QStringLiteral("TL-5310") : QStringLiteral("TL-5420");
    TReaderEmulator reader(options);
    qint64 now = 0;
    if (setup & 2)
        reader.Receive(QByteArrayLiteral("#BIN\r"), now);

    // The rest in pieces, as a line delivers it, each piece a moment after the last.
    const QByteArray bytes = in.Rest();
    qsizetype at = 0;
    while (at < bytes.size()) {
        const qsizetype piece = qMax<qsizetype>(1, quint8(bytes[at]) % 64);
        reader.Receive(bytes.mid(at, piece), now);
        now += 1000000;
        reader.TakeArrived(now);
        at += piece;
        // A restart ends and the reader is back in text mode: let it hear the switch again.
        if (reader.Mode(now) == TReaderEmulator::TMode::Text && (setup & 4))
            reader.Receive(QByteArrayLiteral("#BIN\r"), now);
    }
    now += 1000000000;
    reader.TakeArrived(now);
    fuzz::Check(reader.PendingOutput() == 0, "every answer has arrived a second later");
    fuzz::Check(reader.Memory(0, TReaderEmulator::MemorySize).size() == TReaderEmulator::MemorySize,
                "the memory keeps its size");
    return 0;
}
