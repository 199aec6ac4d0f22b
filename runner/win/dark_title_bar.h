#pragma once

// Plain Win32, no Qt: compiled by the Windows build and by the mingw-w64 check.

namespace runner::win {

// True when the user's "AppsUseLightTheme" setting is on (or unreadable).
bool systemUsesLightTheme();

// Gives the window a dark title bar unless the system's light theme is on.
// The handle is the native window's HWND.
void updateTitleBarTheme(void *windowHandle);

}  // namespace runner::win
