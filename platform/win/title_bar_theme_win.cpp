/*
 * Supplies two hooks: one finds the window that a colour change message is for, the other themes
 * that window's title bar.
 */
#include "platform/title_bar_theme.h"
#include "platform/win/system_title_bar.h"

namespace platform {

TitleBarTheme::System TitleBarTheme::system()
{
    return { [](const QByteArray &eventType, void *message) -> std::optional<quintptr> {
                // Tested before the cast, since message points to a MSG only for this event type.
                if (eventType != "windows_generic_MSG")
                    return std::nullopt;
                if (void *window = win::colourChangeWindow(message))
                    return reinterpret_cast<quintptr>(window);
                return std::nullopt;
            },
        [](quintptr window) { win::applySystemTitleBarTheme(reinterpret_cast<void *>(window)); } };
}

} // namespace platform
