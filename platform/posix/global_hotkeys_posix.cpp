#include "platform/global_hotkeys.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QObject>

#include <map>

namespace platform {
namespace {

// No system-wide hotkey here: the combination is caught on its way to any of the program's
// windows (dialogs included) and goes no further.
class ApplicationKeyHotkeys final : public QObject, public GlobalHotkeys {
public:
    ApplicationKeyHotkeys()
    {
        if (QCoreApplication::instance())
            QCoreApplication::instance()->installEventFilter(this);
    }

    ~ApplicationKeyHotkeys() override
    {
        if (QCoreApplication::instance())
            QCoreApplication::instance()->removeEventFilter(this);
    }

    int registerHotkey(const HotkeyCombination &combination, std::function<void()> onKeyDown) override
    {
        const QChar letter = combination.letter.toUpper();
        if (letter < u'A' || letter > u'Z' || !onKeyDown)
            return 0;
        const HotkeyCombination normalized { letter, combination.modifiers };
        for (const auto &entry : m_hotkeys)
            if (entry.second.combination == normalized)
                return 0; // held already, as the system would say
        m_hotkeys.emplace(++m_lastId, Registration { normalized, std::move(onKeyDown) });
        return m_lastId;
    }

    bool unregisterHotkey(int id) override { return m_hotkeys.erase(id) == 1; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const auto *key = static_cast<const QKeyEvent *>(event);
        const Qt::KeyboardModifiers held = key->modifiers() & ~Qt::KeypadModifier;
        if (key->isAutoRepeat() || key->key() < Qt::Key_A || key->key() > Qt::Key_Z)
            return QObject::eventFilter(watched, event);
        const QChar letter(char16_t(key->key()));
        for (const auto &entry : m_hotkeys) {
            if (entry.second.combination == HotkeyCombination { letter, held }) {
                // A copy: the handler may unregister itself.
                const std::function<void()> handler = entry.second.onKeyDown;
                handler();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    struct Registration {
        HotkeyCombination combination;
        std::function<void()> onKeyDown;
    };
    std::map<int, Registration> m_hotkeys;
    int m_lastId = 0;
};

} // namespace

std::unique_ptr<GlobalHotkeys> createGlobalHotkeys()
{
    return std::make_unique<ApplicationKeyHotkeys>();
}

} // namespace platform
