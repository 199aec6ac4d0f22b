#include "app/app_main.h"

#include "app/startup.h"

namespace kestrava {

std::optional<int> appMain(QMainWindow &window, const QStringList &arguments)
{
    return app::startApplication(window, arguments);
}

}  // namespace kestrava
