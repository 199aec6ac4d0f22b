#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

#include <functional>
#include <optional>

namespace platform {

// Keeps one window's title bar dark or light as the user's system setting says: set when the
// object is made, and again each time the system reports that its colours changed (Windows;
// elsewhere the title bar is the window manager's and nothing happens).
class TitleBarTheme : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    struct System {
        // The native window a native message reports a colour change for, or none for any
        // other message.
        std::function<std::optional<quintptr>(const QByteArray &eventType, void *message)> colourChangeWindow;
        // Makes the window's title bar follow the user's setting.
        std::function<void(quintptr window)> apply;
    };
    // The operating system's own.
    static System system();

    TitleBarTheme(quintptr window, System system, QObject *parent = nullptr);
    ~TitleBarTheme() override;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    quintptr m_window;
    System m_system;
};

} // namespace platform
