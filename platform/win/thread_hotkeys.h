#pragma once

// Plain Win32, no Qt: compiled by the Windows build and by the mingw-w64 check.

#include <functional>
#include <map>

namespace platform::win {

// System-wide key combinations registered for the calling thread (RegisterHotKey with no
// window), so they are heard while another program has the focus. The thread's message loop
// hands each message to handleMessage.
class ThreadHotkeys {
public:
    // Modifier flags as RegisterHotKey takes them.
    static constexpr unsigned control = 0x0002; // MOD_CONTROL
    static constexpr unsigned alt = 0x0001; // MOD_ALT
    static constexpr unsigned shift = 0x0004; // MOD_SHIFT
    static constexpr unsigned win = 0x0008; // MOD_WIN

    ThreadHotkeys() = default;
    ThreadHotkeys(const ThreadHotkeys &) = delete;
    ThreadHotkeys &operator=(const ThreadHotkeys &) = delete;
    ~ThreadHotkeys();

    // The letter's key (A to Z) with the modifiers; key repeat does not fire it again. Returns
    // the registration's id, or 0 when the system refuses (another program holds the
    // combination, or the letter is not A to Z).
    int add(char letter, unsigned modifiers, std::function<void()> onKeyDown);
    // False when the id is not registered or the system refuses to release it.
    bool remove(int id);

    // Runs the handler of a WM_HOTKEY message for one of ours; true when the message was one.
    // `message` points to the MSG the thread's message loop took, as Qt's native event filter
    // hands it over, so that the Qt side needs no Win32 header.
    bool handleMessage(const void *message) const;

private:
    std::map<int, std::function<void()>> m_handlers;
    int m_lastId = 0;
};

} // namespace platform::win
