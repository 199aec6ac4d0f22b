#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QStackedLayout;

namespace core {
class Clock;
}

namespace admin {

class AppLockNotifier;
class LockActivityFilter;
class LockScreen;

// Stands between the application's root and everything it shows. Until the lock state is
// known it shows a plain surface, so nothing of the application appears before it is known
// whether it starts locked; while locked it lays the lock screen over the window. For its
// whole life it hears the operator's input for the idle lock.
class LockGate : public QWidget {
    Q_OBJECT
public:
    LockGate(AppLockNotifier &lock, const core::Clock &clock, QWidget *child, QWidget *parent = nullptr);
    // Builds the child inside the gate, so that a large child is not moved into it afterwards
    // (moving a built tree of widgets styles all of it again).
    LockGate(AppLockNotifier &lock, const core::Clock &clock,
        const std::function<QWidget *(QWidget *parent)> &makeChild, QWidget *parent = nullptr);
    ~LockGate() override;

    LockScreen *lockScreen() const;
    bool showsChild() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void sync();
    void queueSync();

    AppLockNotifier &m_lock;
    std::unique_ptr<LockActivityFilter> m_activity;
    QStackedLayout *m_stack = nullptr;
    QWidget *m_surface = nullptr;
    QWidget *m_child = nullptr;
    QPointer<LockScreen> m_screen;
    bool m_syncQueued = false;
};

} // namespace admin
