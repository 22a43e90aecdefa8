#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// Shared by every fuzz target: the entry point libFuzzer calls, a way to take a few
// control bytes off the front of an input, and a check that stops the run loudly when a
// property fails (an abort is what both libFuzzer and the replay test notice).

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace tl::fuzz {

class TInput
{
public:
    TInput(const uint8_t *data, size_t size) : Data(data), Size(size) {}

    // The next byte, 0 once the input is used up.
    quint8 Byte()
    {
        if (Size == 0)
            return 0;
        --Size;
        return *Data++;
    }
    quint16 Word() { return quint16(Byte() | (Byte() << 8)); }
    // What is left, as bytes or as UTF-8 text.
    QByteArray Rest() const { return QByteArray(reinterpret_cast<const char *>(Data), qsizetype(Size)); }
    QString RestText() const { return QString::fromUtf8(Rest()); }

private:
    const uint8_t *Data;
    size_t Size;
};

[[noreturn]] inline void Fail(const char *what)
{
    fprintf(stderr, "property failed: %s\n", what);
    abort();
}

inline void Check(bool ok, const char *what)
{
    if (!ok)
        Fail(what);
}

} // namespace tl::fuzz
