#pragma once

#include <QChar>
#include <Qt>

#include <functional>
#include <memory>

namespace platform {

// A letter key with modifiers, e.g. Ctrl+Alt+L.
struct HotkeyCombination {
    QChar letter; // 'A' to 'Z'
    Qt::KeyboardModifiers modifiers;

    bool operator==(const HotkeyCombination &) const = default;
};

// Key combinations that act on the whole system. Windows hears them while another program
// has the focus; elsewhere an application-wide shortcut stands in, heard while one of the
// program's windows is active.
class GlobalHotkeys {
public:
    virtual ~GlobalHotkeys() = default;

    // An id above 0, or 0 when the combination cannot be had (another program holds it, or
    // the key is not a letter). The handler runs on the UI thread at each key press.
    virtual int registerHotkey(const HotkeyCombination &combination, std::function<void()> onKeyDown) = 0;
    // False when the id is not registered or the system refuses to release it.
    virtual bool unregisterHotkey(int id) = 0;
};

std::unique_ptr<GlobalHotkeys> createGlobalHotkeys();

} // namespace platform
