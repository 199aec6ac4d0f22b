/*
 * Takes the configuration, data and cache folders from the XDG variables, or from the customary
 * places under the home folder when a variable is unset or blank.
 */
#include "platform/system_folders.h"

#include <QDir>

namespace platform {
namespace {

QString homeRelative(const char *xdgName, const char *fallback)
{
    const QString xdg = qEnvironmentVariable(xdgName);
    if (!xdg.trimmed().isEmpty())
        return xdg;
    return QDir(QDir::homePath()).filePath(QString::fromLatin1(fallback));
}

} // namespace

SystemFolders systemFolders()
{
    return { homeRelative("XDG_CONFIG_HOME", ".config"), homeRelative("XDG_DATA_HOME", ".local/share"),
        homeRelative("XDG_CACHE_HOME", ".cache") };
}

} // namespace platform
