#pragma once

#include <QObject>

namespace core {

// True while the main window is focused or restored; the periodic checks that only matter to
// an operator looking at the window pause while it is false.
class WindowActiveNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    bool state() const { return m_active; }
    void setWindowActive(bool active)
    {
        if (active == m_active)
            return;
        m_active = active;
        Q_EMIT changed();
    }

Q_SIGNALS:
    void changed();

private:
    bool m_active = true;
};

} // namespace core
