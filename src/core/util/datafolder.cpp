/*
 * Builds the data folder's path and tells from the program's own folder whether it sits in a
 * system-wide install location.
 */
#include "util/datafolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace tl {

QString DataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/ZVB/tlconf"_s;
}

bool InstalledForAllUsers()
{
    // Qt knows the program's folder only once the application object exists.
    if (!QCoreApplication::instance())
        return false;
    const QString program = QDir::cleanPath(QCoreApplication::applicationDirPath());
#if defined(Q_OS_WIN)
    for (const char *variable : {"ProgramFiles", "ProgramFiles(x86)", "ProgramW6432"}) {
        const QString folder = QDir::cleanPath(QDir::fromNativeSeparators(qEnvironmentVariable(variable)));
        // The added slash keeps "C:/Program Files" from matching "C:/Program Files Extra"; unset
        // variables are skipped.
        if (!folder.isEmpty() && program.startsWith(folder + u'/', Qt::CaseInsensitive))
            return true;
    }
    return false;
#else
    return program.startsWith(u"/usr/"_s);
#endif
}

} // namespace tl
