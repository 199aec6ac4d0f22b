/*
 * Runs an asynchronous refresh on a click and shows a spinner until it ends. press() switches the
 * busy state on, awaits the task and switches it off again; setBusy() keeps the flag, the enabled
 * state, the timer and the icon in step. The timer turns the angle and updateIcon() draws it.
 */
#include "shell/ui/toolbar_refresh_button.h"

#include "l10n/app_localizations.h"
#include "widgets/dialog_kit.h"
#include "widgets/icons.h"
#include "widgets/theme_roles.h"

#include <QEvent>
#include <QPainter>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace shell {

namespace {
constexpr int iconSide = 18;
constexpr int spinnerStroke = 2;
constexpr int spinnerStepMs = 16;
} // namespace

ToolbarRefreshButton::ToolbarRefreshButton(Refresh refresh, QWidget *parent)
    : QPushButton(parent)
    , m_refresh(std::move(refresh))
{
    setIconSize(QSize(iconSide, iconSide));
    setCursor(Qt::PointingHandCursor);
    m_spinnerTimer.setInterval(spinnerStepMs);
    connect(&m_spinnerTimer, &QTimer::timeout, this, [this] {
        // 12 degrees every 16 ms is a full turn in 30 ticks, about half a second.
        m_spinnerAngle = (m_spinnerAngle + 12) % 360;
        updateIcon();
    });
    // The returned task is dropped: a QCoro task starts at once and its coroutine goes on without
    // it.
    connect(this, &QPushButton::clicked, this, [this] { press(); });
    retranslate();
    updateIcon();
}

QCoro::Task<void> ToolbarRefreshButton::press()
{
    if (m_busy)
        co_return;
    setBusy(true);
    QPointer self = this;
    co_await m_refresh();
    // A toolbar that was replaced meanwhile took this button with it; the refresh itself went on.
    if (self)
        setBusy(false);
}

void ToolbarRefreshButton::setBusy(bool busy)
{
    // Set before updateIcon(), which picks the spinner or the plain icon by this flag.
    m_busy = busy;
    setEnabled(!busy);
    if (busy)
        m_spinnerTimer.start();
    else
        m_spinnerTimer.stop();
    updateIcon();
}

void ToolbarRefreshButton::updateIcon()
{
    const widgets::ThemeRoles roles = widgets::ThemeRoles::of(this);
    if (!m_busy) {
        setIcon(widgets::tintedIcon(u"refresh"_s, roles.onSurface, iconSide));
        return;
    }
    const qreal ratio = devicePixelRatioF();
    // Sized in device pixels, 36 x 36 at a ratio of 2, while the painting below stays in 18 px
    // units.
    QPixmap pixmap(QSize(iconSide, iconSide) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(roles.primary, spinnerStroke, Qt::SolidLine, Qt::RoundCap));
    // Inset by half the stroke, so the round line is not cut off at the pixmap's edge.
    const QRectF arc(spinnerStroke / 2.0, spinnerStroke / 2.0, iconSide - spinnerStroke, iconSide - spinnerStroke);
    // Qt counts arcs in sixteenths of a degree, anticlockwise; the minus sign makes the growing
    // angle turn clockwise.
    p.drawArc(arc, -m_spinnerAngle * 16, 270 * 16);
    p.end();
    QIcon icon;
    // The button is disabled while busy; the spinner must not be greyed out.
    icon.addPixmap(pixmap, QIcon::Normal);
    icon.addPixmap(pixmap, QIcon::Disabled);
    setIcon(icon);
}

void ToolbarRefreshButton::retranslate()
{
    widgets::setButtonText(this, l10n::AppLocalizations::of(this).refreshStatus());
}

void ToolbarRefreshButton::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    else if (event->type() == QEvent::PaletteChange)
        updateIcon();
    QPushButton::changeEvent(event);
}

} // namespace shell
