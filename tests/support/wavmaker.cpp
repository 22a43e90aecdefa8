/*
 * Writes the samples into a small Python script and runs it with RunProgram; the path goes as an
 * argument, so it needs no quoting inside the script.
 */
#include "wavmaker.h"

#include "tlctlrun.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace tl::test {

bool MakePythonWav(const QString &path, const QList<int> &values)
{
    QStringList v;
    for (int x : values)
        v << QString::number(x);
    // Values 1, -2 give pack('<2h', 1,-2), little-endian 16-bit samples. One outside -32768 to
    // 32767 makes pack raise, so the result is false.
    const QString script = u"import struct, sys, wave\n"
                           "w = wave.open(sys.argv[1], 'wb')\n"
                           "w.setnchannels(1); w.setsampwidth(2); w.setframerate(9000)\n"
                           "w.writeframes(struct.pack('<%1h', %2))\n"
                           "w.close()\n"_s.arg(values.size())
                               .arg(v.join(u','));
    return RunProgram(u"python3"_s, {u"-c"_s, script, path}).Code == 0;
}

} // namespace tl::test
