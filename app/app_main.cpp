#include "app/app_main.h"

#include "app/startup.h"

namespace kestrava {

std::optional<int> appMain(
    QMainWindow &window, const QStringList &arguments, const QList<platform::OwnVariable> &ownEnvironment)
{
    // The host's record of them lives in the host: this library keeps its own.
    platform::adoptOwnEnvironmentVariables(ownEnvironment);
    return app::startApplication(window, arguments);
}

}  // namespace kestrava
