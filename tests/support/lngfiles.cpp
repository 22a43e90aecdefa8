/*
 * Creates language files for tests; text is encoded first, then written as bytes.
 */
#include "lngfiles.h"

#include "util/cp1251.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

void WriteLngFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // On failure this leaves only the helper; the calling test runs on.
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write(bytes);
}

void WriteLngFile(const QString &path, const QString &text)
{
    WriteLngFile(path, tl::ToCp1251(text));
}
