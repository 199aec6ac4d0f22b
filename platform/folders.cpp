/*
 * Works out the per-user folders, from environment variables with the system's locations as
 * fallback or below a given root, and ends each in the product's folder.
 */
#include "platform/folders.h"
#include "platform/system_folders.h"

#include <QDir>

namespace platform {
namespace {

constexpr auto productFolder = "kestrava";

QString joined(const QString &base)
{
    return QDir::cleanPath(QDir(base).filePath(QString::fromLatin1(productFolder)));
}

// A value of blanks alone counts as unset; any other is returned untrimmed.
QString fromVariable(const char *name)
{
    const QString value = qEnvironmentVariable(name);
    return value.trimmed().isEmpty() ? QString() : value;
}

} // namespace

Folders Folders::fromEnvironment()
{
    const QString roaming = fromVariable("APPDATA");
    const QString local = fromVariable("LOCALAPPDATA");
    const SystemFolders system = systemFolders();
    // APPDATA, when set, serves both the first and second folder; without it they may differ, as
    // system.config and system.data.
    return { joined(roaming.isEmpty() ? system.config : roaming), joined(roaming.isEmpty() ? system.data : roaming),
        joined(local.isEmpty() ? system.local : local) };
}

Folders Folders::under(const QString &root)
{
    const QDir dir(root);
    return { joined(dir.filePath(QStringLiteral("roaming"))), joined(dir.filePath(QStringLiteral("roaming"))),
        joined(dir.filePath(QStringLiteral("local"))) };
}

QString Folders::updatesFolder() const
{
    return QDir(localData).filePath(QStringLiteral("updates"));
}

} // namespace platform
