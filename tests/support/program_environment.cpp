/*
 * Builds a folder tree with a settings file under the root, then points this process's environment
 * variables into it; programs started afterwards inherit them, so call it before starting one.
 */
#include "tests/support/program_environment.h"

#include <QDir>
#include <QFile>

namespace testing {

bool prepareProgramEnvironment(const QString &root)
{
    for (const char *sub : { "/roaming/kestrava", "/local", "/config", "/data", "/cache", "/runtime" })
        QDir().mkpath(root + QLatin1StringView(sub));
    // The XDG rules want the runtime folder open to its owner alone, and Qt checks this.
    QFile::setPermissions(root + QStringLiteral("/runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile settings(root + QStringLiteral("/roaming/kestrava/app_settings.json"));
    // A failure returns before any variable is set, so the environment stays as it was, though the
    // folders remain.
    if (!settings.open(QIODevice::WriteOnly) || settings.write(R"({"localeCode":"en","autoUpdateCheck":false})") <= 0)
        return false;
    settings.close();
    const auto point = [&root](const char *name, const char *sub) {
        qputenv(name, QFile::encodeName(root + QLatin1StringView(sub)));
    };
    point("APPDATA", "/roaming");
    point("LOCALAPPDATA", "/local");
    point("XDG_CONFIG_HOME", "/config");
    point("XDG_DATA_HOME", "/data");
    point("XDG_CACHE_HOME", "/cache");
    point("XDG_RUNTIME_DIR", "/runtime");
    point("KESTRAVA_SINGLE_INSTANCE_LOCK", "/instance.lock");
    return true;
}

} // namespace testing
