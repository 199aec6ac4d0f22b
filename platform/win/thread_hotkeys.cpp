#include "platform/win/thread_hotkeys.h"

#include <windows.h>

namespace platform::win {

namespace {

// Ids for applications lie between 0x0000 and 0xBFFF.
constexpr int highestId = 0xBFFF;

} // namespace

ThreadHotkeys::~ThreadHotkeys()
{
    for (const auto &entry : m_handlers)
        ::UnregisterHotKey(nullptr, entry.first);
}

int ThreadHotkeys::add(char letter, unsigned modifiers, std::function<void()> onKeyDown)
{
    if (letter >= 'a' && letter <= 'z')
        letter = char(letter - 'a' + 'A');
    if (letter < 'A' || letter > 'Z' || !onKeyDown)
        return 0;
    const int id = m_lastId >= highestId ? 1 : m_lastId + 1;
    if (m_handlers.count(id))
        return 0;
    // The virtual-key codes of the letters are their upper-case ASCII codes.
    if (!::RegisterHotKey(nullptr, id, modifiers | MOD_NOREPEAT, UINT(letter)))
        return 0;
    m_lastId = id;
    m_handlers.emplace(id, std::move(onKeyDown));
    return id;
}

bool ThreadHotkeys::remove(int id)
{
    const auto found = m_handlers.find(id);
    if (found == m_handlers.end())
        return false;
    m_handlers.erase(found);
    return ::UnregisterHotKey(nullptr, id) != FALSE;
}

bool ThreadHotkeys::handleMessage(const void *opaque) const
{
    if (!opaque)
        return false;
    const MSG &message = *static_cast<const MSG *>(opaque);
    if (message.message != WM_HOTKEY || message.hwnd != nullptr)
        return false;
    const auto found = m_handlers.find(int(message.wParam));
    if (found == m_handlers.end())
        return false;
    // A copy: the handler may remove its own registration.
    const std::function<void()> handler = found->second;
    handler();
    return true;
}

} // namespace platform::win
