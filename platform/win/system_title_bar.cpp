/*
 * Carries the user's light or dark choice for apps from the registry to a window's title bar, and
 * picks out the message after which that should be done again.
 */
#include "platform/win/system_title_bar.h"

#include <windows.h>
#include <dwmapi.h>

namespace platform::win {
namespace {
// DWMWA_USE_IMMERSIVE_DARK_MODE; older SDKs do not name it.
constexpr DWORD immersiveDarkMode = 20;

bool readAppsUseLightTheme(DWORD &value)
{
    DWORD size = sizeof(value);
    return ::RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
               L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &value, &size)
        == ERROR_SUCCESS;
}
} // namespace

void applySystemTitleBarTheme(void *windowHandle)
{
    DWORD value = 1;
    if (!readAppsUseLightTheme(value))
        return;
    // The attribute is set for light as well (FALSE), so a title bar that was dark turns back when
    // the setting changes.
    const BOOL dark = value == 0 ? TRUE : FALSE;
    ::DwmSetWindowAttribute(static_cast<HWND>(windowHandle), immersiveDarkMode, &dark, sizeof(dark));
}

void *colourChangeWindow(const void *message)
{
    const auto *msg = static_cast<const MSG *>(message);
    return msg && msg->message == WM_DWMCOLORIZATIONCOLORCHANGED ? msg->hwnd : nullptr;
}

} // namespace platform::win
