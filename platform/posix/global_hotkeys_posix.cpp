/*
 * Emulates global hotkeys by watching the program's own key presses. Registering stores a
 * normalized combination and its handler under a new id; the event subscription hands each key
 * press to keyPressed, which looks for a stored match, runs its handler and returns true.
 */
#include "platform/global_hotkeys.h"

#include "platform/app_event_hub.h"

#include <QKeyEvent>

#include <map>

namespace platform {
namespace {

// No system-wide hotkey here: the combination is caught on its way to any of the program's
// windows (dialogs included) and goes no further.
class ApplicationKeyHotkeys final : public GlobalHotkeys {
public:
    ApplicationKeyHotkeys()
        : m_keys(subscribeAppEvents({ QEvent::KeyPress }, [this](QObject *, QEvent *event) {
            return keyPressed(*static_cast<const QKeyEvent *>(event));
        }))
    {
    }

    int registerHotkey(const HotkeyCombination &combination, std::function<void()> onKeyDown) override
    {
        // Stored in upper case because Qt's letter key codes equal the capital's character code:
        // Qt::Key_K is 0x4B, which is 'K', so a hotkey given as 'k' still matches.
        const QChar letter = combination.letter.toUpper();
        if (letter < u'A' || letter > u'Z' || !onKeyDown)
            return 0;
        const HotkeyCombination normalized { letter, combination.modifiers };
        for (const auto &entry : m_hotkeys)
            if (entry.second.combination == normalized)
                return 0; // held already, as the system would say
        // Ids start at 1 and are not reused after unregistering, which leaves 0 to mean refused.
        m_hotkeys.emplace(++m_lastId, Registration { normalized, std::move(onKeyDown) });
        return m_lastId;
    }

    bool unregisterHotkey(int id) override { return m_hotkeys.erase(id) == 1; }

private:
    bool keyPressed(const QKeyEvent &key)
    {
        const Qt::KeyboardModifiers held = key.modifiers() & ~Qt::KeypadModifier;
        // Holding the combination down fires the handler once, since repeats are not matched.
        if (key.isAutoRepeat() || key.key() < Qt::Key_A || key.key() > Qt::Key_Z)
            return false;
        const QChar letter(char16_t(key.key()));
        for (const auto &entry : m_hotkeys) {
            if (entry.second.combination == HotkeyCombination { letter, held }) {
                // A copy: the handler may unregister itself.
                const std::function<void()> handler = entry.second.onKeyDown;
                handler();
                // Leaving at once also keeps the loop off the map, which the handler may have
                // changed.
                return true;
            }
        }
        return false;
    }

    struct Registration {
        HotkeyCombination combination;
        std::function<void()> onKeyDown;
    };
    std::map<int, Registration> m_hotkeys;
    int m_lastId = 0;
    // Declared last so that it is destroyed first: its callback uses this object and the map
    // above.
    AppEventSubscription m_keys;
};

} // namespace

std::unique_ptr<GlobalHotkeys> createGlobalHotkeys()
{
    return std::make_unique<ApplicationKeyHotkeys>();
}

} // namespace platform
