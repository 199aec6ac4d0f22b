/*
 * Reads the user's light-theme registry value and passes the opposite to the window manager as the
 * title bar's dark flag, so a stored 0 turns the bar dark.
 */
#include "runner/win/dark_title_bar.h"

#include <windows.h>
#include <dwmapi.h>

namespace runner::win {
namespace {
// DWMWA_USE_IMMERSIVE_DARK_MODE; older SDKs do not name it.
constexpr DWORD immersiveDarkMode = 20;
}

bool systemUsesLightTheme()
{
    DWORD value = 1;
    DWORD size = sizeof(value);
    // RRF_RT_REG_DWORD makes a value of another registry type fail too; a missing, mistyped or
    // unreadable setting therefore counts as light.
    const LSTATUS status = ::RegGetValueW(HKEY_CURRENT_USER,
                                          L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                                          L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &value, &size);
    return status != ERROR_SUCCESS || value != 0;
}

void updateTitleBarTheme(void *windowHandle)
{
    const BOOL dark = systemUsesLightTheme() ? FALSE : TRUE;
    ::DwmSetWindowAttribute(static_cast<HWND>(windowHandle), immersiveDarkMode, &dark, sizeof(dark));
}

}  // namespace runner::win
