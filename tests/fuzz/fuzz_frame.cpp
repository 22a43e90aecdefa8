// The frame codec: reading frames off a line of arbitrary bytes, and the hex text
// helpers the composer and decoder use on frames.
#include "fuzzinput.h"

#include "link/frame.h"
#include "link/framelink.h"
#include "link/linkerror.h"
#include "link/serialport.h"
#include "util/hexutil.h"

#include <array>

namespace {

// A line that hands out the input's bytes a few at a time and fails once they are used
// up, so the readers never wait on a clock.
class TInputPort : public tl::SerialPort
{
public:
    explicit TInputPort(QByteArray bytes) : Bytes(std::move(bytes)) {}
    bool Open(const QString &) override { return true; }
    void Close() override {}
    bool IsOpen() const override { return true; }
    void SetTimeouts(const tl::TPortTimeouts &) override {}
    bool Read(quint8 *buffer, int count, int &got) override
    {
        got = 0;
        if (At >= Bytes.size())
            return false;
        got = int(qMin<qsizetype>(count, Bytes.size() - At));
        memcpy(buffer, Bytes.constData() + At, size_t(got));
        At += got;
        return true;
    }
    bool Write(const quint8 *bytes, int count, int &written) override
    {
        Written.append(reinterpret_cast<const char *>(bytes), count);
        written = count;
        return true;
    }
    void Purge() override {}
    QString ErrorText() const override { return QStringLiteral("end of input"); }
    bool AtEnd() const { return At >= Bytes.size(); }

    QByteArray Written;

private:
    QByteArray Bytes;
    qsizetype At = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace tl;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    // Frames off the line until it runs dry.
    TInputPort line(bytes);
    std::array<quint8, 512> buffer{};
    for (int guard = 0; !line.AtEnd() && guard < 1000; ++guard) {
        int length = 0;
        try {
            if (ReadPkt(line, buffer.data(), int(buffer.size()), 0, length)) {
                fuzz::Check(length >= 6 && length <= MaxFrameBytes, "a good frame has 6..261 bytes");
                fuzz::Check(length == buffer[3] + 6, "a good frame is as long as its count says");
                fuzz::Check(Crc16(buffer.data(), length - 2) == quint16((buffer[length - 2] << 8) | buffer[length - 1]),
                            "a good frame's CRC matches");
            }
        } catch (const TLinkError &) {
            // the line ran dry in the middle of a read
        }
    }

    // What is stuffed comes back unchanged.
    if (!bytes.isEmpty()) {
        TInputPort out{QByteArray()};
        const auto *raw = reinterpret_cast<const quint8 *>(bytes.constData());
        fuzz::Check(WriteStaff(out, raw, int(bytes.size()), false, 1000000),
                    "a write to a willing line goes out whole");
        TInputPort back(out.Written);
        QByteArray read(bytes.size(), '\0');
        int got = 0;
        try {
            got = ReadStaff(back, reinterpret_cast<quint8 *>(read.data()), int(read.size()), 1000000);
        } catch (const TLinkError &) {
        }
        fuzz::Check(got == bytes.size() && read == bytes, "unstuffing undoes stuffing");
    }

    // The hex text helpers take any text.
    const QString text = QString::fromLatin1(bytes);
    const QString hex = BytesToHex(bytes);
    CheckCorrect(text);
    CheckCorrect(hex);
    const QString stuffed = StuffHexStr(hex);
    fuzz::Check(stuffed.startsWith(QStringLiteral("C0")), "a stuffed frame starts with C0");
    if (!bytes.isEmpty()) {
        fuzz::Check(CrcHexStr(hex).size() == 4, "a CRC is four digits");
        fuzz::Check(HexToBytes(hex) == bytes, "hex text gives back its bytes");
    }
    CrcHexStr(text);
    HexToInt(text);
    ReverseHexToInt(text);
    ReverseHexStr(text);
    return 0;
}
