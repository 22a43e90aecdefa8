/*
 * Deletes the journal's default folder, but only when XDG_DATA_HOME is set and not empty.
 */
#include "journalreset.h"

#include "control/writejournal.h"

#include <QDir>

namespace tl::test {

void ResetWriteJournal()
{
    if (qEnvironmentVariableIsEmpty("XDG_DATA_HOME"))
        return;
    QDir(TWriteJournal::DefaultFolder()).removeRecursively();
}

} // namespace tl::test
