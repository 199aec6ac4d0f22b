#include "app/app_main.h"

#include "shell/startup.h"

namespace kestrava {

std::optional<int> appMain(QMainWindow &window, const QStringList &arguments)
{
    return shell::startApplication(window, arguments);
}

}  // namespace kestrava
