#pragma once

#include <QToolButton>

namespace admin {

class AppLockNotifier;

// The menu bar's lock button: shown while the lock is on, locks at a click, and names the
// hotkey in its tooltip.
class LockButton : public QToolButton {
    Q_OBJECT
public:
    static constexpr int iconSide = 18;

    LockButton(AppLockNotifier &lock, QWidget *parent = nullptr);

protected:
    void changeEvent(QEvent *event) override;

private:
    void sync();
    void restyle();

    AppLockNotifier &m_lock;
};

} // namespace admin
