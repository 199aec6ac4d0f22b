#include "platform/folders.h"

#include <QDir>
#include <QStandardPaths>

namespace platform {
namespace {

constexpr auto productFolder = "kestrava";

QString joined(const QString &base)
{
    return QDir::cleanPath(QDir(base).filePath(QString::fromLatin1(productFolder)));
}

QString fromVariable(const char *name)
{
    const QString value = qEnvironmentVariable(name);
    return value.trimmed().isEmpty() ? QString() : value;
}

QString homeRelative(const char *xdgName, const char *fallback)
{
    const QString xdg = fromVariable(xdgName);
    if (!xdg.isEmpty())
        return xdg;
    return QDir(QDir::homePath()).filePath(QString::fromLatin1(fallback));
}

} // namespace

Folders Folders::fromEnvironment()
{
    QString roaming = fromVariable("APPDATA");
    QString local = fromVariable("LOCALAPPDATA");
#ifdef Q_OS_WIN
    if (roaming.isEmpty())
        roaming = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (local.isEmpty())
        local = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return { joined(roaming), joined(roaming), joined(local) };
#else
    const QString config = roaming.isEmpty() ? homeRelative("XDG_CONFIG_HOME", ".config") : roaming;
    const QString data = roaming.isEmpty() ? homeRelative("XDG_DATA_HOME", ".local/share") : roaming;
    if (local.isEmpty())
        local = homeRelative("XDG_CACHE_HOME", ".cache");
    return { joined(config), joined(data), joined(local) };
#endif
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
