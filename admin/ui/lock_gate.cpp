#include "admin/ui/lock_gate.h"

#include "admin/app_lock_notifier.h"
#include "admin/lock_activity_filter.h"
#include "admin/ui/lock_screen.h"

#include <QGuiApplication>
#include <QStackedLayout>
#include <QWindow>

using namespace Qt::StringLiterals;

namespace admin {

LockGate::LockGate(AppLockNotifier &lock, const core::Clock &clock, QWidget *child, QWidget *parent)
    : LockGate(
        lock, clock, [child](QWidget *) { return child; }, parent)
{
}

LockGate::LockGate(AppLockNotifier &lock, const core::Clock &clock,
    const std::function<QWidget *(QWidget *parent)> &makeChild, QWidget *parent)
    : QWidget(parent)
    , m_lock(lock)
    , m_activity(std::make_unique<LockActivityFilter>(lock, clock))
{
    setObjectName(u"LockGate"_s);
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_surface = new QWidget(this);
    m_surface->setObjectName(u"lockGateSurface"_s);
    m_surface->setAutoFillBackground(true);
    m_surface->setBackgroundRole(QPalette::Window);
    m_stack->addWidget(m_surface);
    m_child = makeChild ? makeChild(this) : nullptr;
    if (!m_child)
        m_child = new QWidget(this);
    m_stack->addWidget(m_child);
    // Queued: the change may come from inside the lock screen's own handler, which must not
    // see its screen go away under it.
    connect(&m_lock, &AppLockNotifier::changed, this, &LockGate::queueSync);
    sync();
}

LockGate::~LockGate()
{
    delete m_screen.data();
}

LockScreen *LockGate::lockScreen() const
{
    return m_screen;
}

bool LockGate::showsChild() const
{
    return m_stack->currentWidget() == m_child;
}

void LockGate::queueSync()
{
    if (m_syncQueued)
        return;
    m_syncQueued = true;
    QMetaObject::invokeMethod(this, &LockGate::sync, Qt::QueuedConnection);
}

void LockGate::sync()
{
    m_syncQueued = false;
    const auto &state = m_lock.state();
    const bool locked = state && state->enabled && state->locked;
    if (locked && !m_screen && window()->isVisible()) {
        // Built anew each time: it always starts in PIN entry, empty, without a message.
        m_screen = new LockScreen(m_lock, window());
        m_screen->show();
    } else if (!locked && m_screen) {
        m_screen->hide();
        m_screen->deleteLater();
        m_screen = nullptr;
        // The keyboard goes back to where it was: a dialog left open, or the window.
        if (QWindow *modal = QGuiApplication::modalWindow())
            modal->requestActivate();
        else
            window()->activateWindow();
    }
    // Until the lock screen stands, a locked application shows nothing of itself.
    const bool showChild = state && (!locked || m_screen);
    m_stack->setCurrentWidget(showChild ? m_child : m_surface);
}

void LockGate::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The window may have been hidden while the state arrived.
    queueSync();
}

} // namespace admin
