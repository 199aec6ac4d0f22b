#include "platform/title_bar_theme.h"

namespace platform {

// The window manager draws the title bar.
TitleBarTheme::System TitleBarTheme::system()
{
    return {};
}

} // namespace platform
