/*
 * Mirrors the state of AppLockNotifier in a tool button and passes clicks back to it. sync() sets
 * the tooltip and visibility at construction, on a change of the lock and on a change of language;
 * restyle() sets the colours at construction and on a palette change. The notifier is held by
 * reference and must outlive the button.
 */
#include "admin/ui/lock_button.h"

#include "admin/app_lock_notifier.h"
#include "l10n/app_localizations.h"
#include "widgets/icons.h"
#include "widgets/theme_roles.h"

#include <QEvent>

using namespace Qt::StringLiterals;

namespace admin {

LockButton::LockButton(AppLockNotifier &lock, QWidget *parent)
    : QToolButton(parent)
    , m_lock(lock)
{
    setObjectName(u"lockButton"_s);
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    // A click leaves the keyboard focus in the field the operator was using.
    setFocusPolicy(Qt::NoFocus);
    setIconSize(QSize(iconSide, iconSide));
    connect(this, &QToolButton::clicked, &m_lock, &AppLockNotifier::lockNow);
    connect(&m_lock, &AppLockNotifier::changed, this, &LockButton::sync);
    restyle();
    sync();
}

void LockButton::sync()
{
    const auto &state = m_lock.state();
    setToolTip(l10n::AppLocalizations::of(this).clickToLock(state ? state->hotkeyLabel : QString()));
    // Hidden while the state is still absent as well as when the lock is off.
    setVisible(state && state->enabled);
}

void LockButton::restyle()
{
    const widgets::ThemeRoles roles = widgets::ThemeRoles::of(this);
    setIcon(widgets::tintedIcon(u"lock"_s, roles.primary, iconSide));
    const QString sheet = u"QToolButton { border: none; border-radius: 4px; padding: 3px; }"
                          " QToolButton:hover { background: %1; }"_s.arg(
                              widgets::withOpacity(roles.primary, 0.10).name(QColor::HexArgb));
    // A new style sheet changes the palette again: only when the colours differ.
    if (sheet != styleSheet())
        setStyleSheet(sheet);
}

void LockButton::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        sync();
    else if (event->type() == QEvent::PaletteChange)
        restyle();
    QToolButton::changeEvent(event);
}

} // namespace admin
