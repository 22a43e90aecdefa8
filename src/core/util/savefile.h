#pragma once

#include <QByteArray>
#include <QString>

namespace tl {

// Every file the program writes goes through SaveFile, every file it reads whole through
// LoadFile. Both give the system's reason for a failure in `error`; callers put the file
// name in front when they show it.

// Writes `data` as the whole new content of the file at `path`:
// - a regular file (or a new one) is replaced atomically, so a failed save leaves the old
//   content as it was;
// - where the folder does not let us create the temporary file beside it, an existing
//   file we may write is rewritten in place;
// - a special file (a terminal, a pipe, /dev/stdout) is written directly, appending to
//   whatever it already received.
bool SaveFile(const QString &path, const QByteArray &data, QString &error);

// Adds `data` at the end of the file at `path` (made, with its folder, when missing), for
// logs that grow a record at a time; `data` is written in one piece and flushed.
bool AppendToFile(const QString &path, const QByteArray &data, QString &error);

// Reads the whole file into `data`. A file larger than `limit` bytes is refused without
// reading more than the limit, so memory stays bounded whatever the file is; `tooLarge`,
// when given, tells that case from a file that could not be read.
bool LoadFile(const QString &path, qint64 limit, QByteArray &data, QString &error, bool *tooLarge = nullptr);

// Why `path` is not a file to read a document from, as the reason after its name:
// "no such file", "a folder, not a file" or "not a regular file" (a device, a pipe);
// empty for a regular file or a link to one.
QString NotAFileReason(const QString &path);

// "<path>: <reason>", the form every file failure is shown in.
QString FileErrorText(const QString &path, const QString &reason);

} // namespace tl
