#include "util/savefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace tl {

namespace {

// Device and process files cannot be replaced by renaming another file over them; a
// link such as /dev/stdout may even lead to a regular file the shell opened for us.
bool IsSpecialFile(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return false;
    if (!info.isFile())
        return true;
    const QString absolute = info.absoluteFilePath();
    return absolute.startsWith(u"/dev/"_s) || absolute.startsWith(u"/proc/"_s);
}

// Appends straight to the file, without Qt's write buffer, so a device that refuses the
// bytes (/dev/full) says so at the write with the system's reason. A device or a pipe is
// opened without Append: there is no end to go to, and Qt would try to seek to it (and
// warn); truncating one means nothing either.
bool WriteDirect(const QString &path, const QByteArray &data, QString &error)
{
    QFile file(path);
    const QFileInfo info(path);
    const QIODevice::OpenMode mode = QIODevice::WriteOnly | QIODevice::Unbuffered |
                                     (info.exists() && !info.isFile() ? QIODevice::NotOpen : QIODevice::Append);
    if (!file.open(mode) || file.write(data) != data.size()) {
        error = file.errorString();
        return false;
    }
    return true;
}

} // namespace

bool SaveFile(const QString &path, const QByteArray &data, QString &error)
{
    if (path.isEmpty()) {
        error = u"no file name"_s;
        return false;
    }
    if (IsSpecialFile(path))
        return WriteDirect(path, data, error);
    QSaveFile file(path);
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly)) {
        error = file.errorString();
        return false;
    }
    if (file.write(data) != data.size()) {
        error = file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        error = file.errorString();
        return false;
    }
    return true;
}

bool AppendToFile(const QString &path, const QByteArray &data, QString &error)
{
    if (path.isEmpty()) {
        error = u"no file name"_s;
        return false;
    }
    if (const QString folder = QFileInfo(path).absolutePath(); !QDir().mkpath(folder)) {
        error = u"cannot create the folder "_s + folder;
        return false;
    }
    return WriteDirect(path, data, error);
}

bool LoadFile(const QString &path, qint64 limit, QByteArray &data, QString &error, bool *tooLarge)
{
    data.clear();
    if (tooLarge)
        *tooLarge = false;
    const auto refuse = [&] {
        error = u"the file is larger than %1 bytes"_s.arg(limit);
        data.clear();
        if (tooLarge)
            *tooLarge = true;
        return false;
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return false;
    }
    // The size a special file reports means nothing: read up to one byte past the limit.
    if (file.size() > limit && !file.isSequential())
        return refuse();
    data = file.read(limit + 1);
    if (file.error() != QFileDevice::NoError) {
        error = file.errorString();
        data.clear();
        return false;
    }
    if (data.size() > limit)
        return refuse();
    return true;
}

QString NotAFileReason(const QString &path)
{
    const QFileInfo info(path);
    if (info.isFile())
        return QString();
    if (info.isDir())
        return u"a folder, not a file"_s;
    return info.exists() ? u"not a regular file"_s : u"no such file"_s;
}

QString FileErrorText(const QString &path, const QString &reason)
{
    return path + u": "_s + reason;
}

} // namespace tl
