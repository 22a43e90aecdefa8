#include "devices/portfolders.h"

#include <QDir>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace tl {

namespace {

// A port is a character device; a link counts when what it leads to is one.
bool IsPortNode(const QFileInfo &entry)
{
#ifdef Q_OS_UNIX
    struct stat st = {};
    // stat follows links: a dangling one fails here.
    return ::stat(QFile::encodeName(entry.absoluteFilePath()).constData(), &st) == 0 && S_ISCHR(st.st_mode);
#else
    return entry.exists() && !entry.isDir();
#endif
}

} // namespace

QStringList PortFolders()
{
    return qEnvironmentVariable(PortDirsVariable).split(u':', Qt::SkipEmptyParts);
}

QStringList PortFolderEntries(const QStringList &folders)
{
    QStringList entries;
    for (const QString &folder : folders) {
        const QDir dir(folder);
        const QFileInfoList list =
            dir.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
        for (const QFileInfo &entry : list) {
            if (!IsPortNode(entry))
                continue;
            // The entry's own path is what is opened (a by-id link keeps its name when the
            // adapter comes back as another ttyACM); its name, at the path's end, is what
            // the user recognises, so the path is named once and nothing is added.
            entries << entry.absoluteFilePath();
        }
    }
    return entries;
}

} // namespace tl
