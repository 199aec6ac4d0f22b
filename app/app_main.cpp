#include "app/app_main.h"

#include "app/startup.h"
#include "core/user_file.h"

#include <cstdio>

namespace kestrava {

std::optional<int> appMain(
    QMainWindow &window, const QStringList &arguments, const QList<platform::OwnVariable> &ownEnvironment)
{
    // The host's record of them lives in the host: this library keeps its own.
    platform::adoptOwnEnvironmentVariables(ownEnvironment);
    return app::startApplication(window, arguments);
}

void appEnd()
{
    constexpr std::chrono::seconds bound { 5 };
    if (!core::waitForUserFileWrites(bound))
        std::fputs("kestrava: the settings files were still being written after 5 s; the last changes may be lost\n",
            stderr);
}

}  // namespace kestrava
