#pragma once

// Plain Win32, no Qt: compiled by the Windows build and by the mingw-w64 check.

namespace platform::win {

// Gives the window a dark title bar unless the system's light theme is on; an unreadable setting
// changes nothing. The handle is the native window's HWND.
void applySystemTitleBarTheme(void *windowHandle);

// The window a message (a MSG) tells that the system's colour settings changed, or null for any
// other message.
void *colourChangeWindow(const void *message);

} // namespace platform::win
