/*
 * Applies the theme once at construction, then again whenever a native message names this window.
 */
#include "platform/title_bar_theme.h"

#include <QCoreApplication>

namespace platform {

TitleBarTheme::TitleBarTheme(quintptr window, System system, QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_system(std::move(system))
{
    if (m_system.apply)
        m_system.apply(m_window);
    // The filter goes in only when this function is set: nativeEventFilter calls it without a
    // check, and an empty std::function throws.
    if (m_system.colourChangeWindow)
        QCoreApplication::instance()->installNativeEventFilter(this);
}

TitleBarTheme::~TitleBarTheme()
{
    // The application object may already be gone.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool TitleBarTheme::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (m_system.colourChangeWindow(eventType, message) == m_window && m_system.apply)
        m_system.apply(m_window);
    return false; // the window handles the message as well
}

} // namespace platform
