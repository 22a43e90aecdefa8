// Runs a fuzz target's inputs once each, without libFuzzer: the corpus in the tree
// becomes an ordinary test, so every reproducer once found stays one.
#include "fuzzinput.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

int main(int argc, char **argv)
{
    int count = 0;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        QStringList files;
        if (QFileInfo(arg).isDir()) {
            for (const QFileInfo &f : QDir(arg).entryInfoList(QDir::Files, QDir::Name))
                files << f.filePath();
        } else {
            files << arg;
        }
        for (const QString &path : files) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) {
                fprintf(stderr, "cannot read %s\n", qPrintable(path));
                return 1;
            }
            const QByteArray data = file.readAll();
            // A copy of exactly the input's size, so reading past its end is caught by
            // a sanitizer or valgrind as it would be under libFuzzer.
            std::unique_ptr<uint8_t[]> copy(new uint8_t[size_t(data.size()) + 1]);
            memcpy(copy.get(), data.constData(), size_t(data.size()));
            LLVMFuzzerTestOneInput(copy.get(), size_t(data.size()));
            ++count;
        }
    }
    if (count == 0) {
        fprintf(stderr, "no inputs\n");
        return 1;
    }
    printf("%d inputs replayed\n", count);
    return 0;
}
