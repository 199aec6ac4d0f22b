/*
 * Translates Qt key combinations for a table of thread hotkeys and feeds that table the native
 * messages Qt receives. Both paths meet in m_hotkeys: registerHotkey adds an entry with its
 * callback, and nativeEventFilter offers it each Windows message. The application object must
 * exist before this one is made, because the filter is installed only in the constructor.
 */
#include "platform/global_hotkeys.h"
#include "platform/win/thread_hotkeys.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>

namespace platform {
namespace {

// RegisterHotKey for the UI thread; its WM_HOTKEY messages arrive in Qt's message loop,
// which offers them to this filter before dispatching.
class Win32GlobalHotkeys final : public GlobalHotkeys, public QAbstractNativeEventFilter {
public:
    Win32GlobalHotkeys()
    {
        if (QCoreApplication::instance())
            QCoreApplication::instance()->installNativeEventFilter(this);
    }

    ~Win32GlobalHotkeys() override
    {
        // The application may have been destroyed first.
        if (QCoreApplication::instance())
            QCoreApplication::instance()->removeNativeEventFilter(this);
    }

    int registerHotkey(const HotkeyCombination &combination, std::function<void()> onKeyDown) override
    {
        const char16_t letter = combination.letter.toUpper().unicode();
        // Limits the letter to A to Z, so the later cast to char loses nothing; "k" is registered
        // as "K", while "é" gets 0, no registration.
        if (letter < u'A' || letter > u'Z')
            return 0;
        unsigned modifiers = 0;
        if (combination.modifiers & Qt::ControlModifier)
            modifiers |= win::ThreadHotkeys::control;
        if (combination.modifiers & Qt::AltModifier)
            modifiers |= win::ThreadHotkeys::alt;
        if (combination.modifiers & Qt::ShiftModifier)
            modifiers |= win::ThreadHotkeys::shift;
        if (combination.modifiers & Qt::MetaModifier)
            modifiers |= win::ThreadHotkeys::win;
        return m_hotkeys.add(char(letter), modifiers, std::move(onKeyDown));
    }

    bool unregisterHotkey(int id) override { return m_hotkeys.remove(id); }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        // The type is checked first, as `message` points to a MSG only for this event type.
        // Returning true keeps Qt from processing the message further.
        return eventType == "windows_generic_MSG" && m_hotkeys.handleMessage(message);
    }

private:
    win::ThreadHotkeys m_hotkeys;
};

} // namespace

std::unique_ptr<GlobalHotkeys> createGlobalHotkeys()
{
    return std::make_unique<Win32GlobalHotkeys>();
}

} // namespace platform
