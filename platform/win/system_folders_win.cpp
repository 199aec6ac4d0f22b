/*
 * Fills three folders from two lookups: the first two share the roaming path and the last is the
 * local one.
 */
#include "platform/system_folders.h"
#include "platform/win/known_folders.h"

namespace platform {

SystemFolders systemFolders()
{
    const QString roaming = QString::fromStdWString(win::knownFolderPath(win::KnownFolder::roamingAppData));
    return { roaming, roaming, QString::fromStdWString(win::knownFolderPath(win::KnownFolder::localAppData)) };
}

} // namespace platform
