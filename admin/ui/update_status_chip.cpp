/*
 * Draws a status text on a rounded, tinted background and negotiates its size with the layout.
 * show() stores the status and the text, and everything else reads them: the colour comes from the
 * status, the sizes from the text, and paintEvent() uses both. Measuring and painting share the
 * paddings, the font and the test for one line, so change them together, or the text is wrapped at
 * a width for which no height was reserved.
 */
#include "admin/ui/update_status_chip.h"

#include "admin/display_text.h"
#include "l10n/app_localizations.h"
#include "widgets/theme_roles.h"

#include <QPainter>

namespace admin {

namespace {
constexpr int horizontalPadding = 10;
constexpr int verticalPadding = 3;
constexpr int textPixelSize = 11;
} // namespace

UpdateStatusChip::UpdateStatusChip(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("updateStatusChip"));
    QFont chipFont = font();
    chipFont.setPixelSize(textPixelSize);
    chipFont.setWeight(QFont::DemiBold);
    // Set on the widget itself, so that the size methods, which measure with font(), and the
    // painter work with the same font.
    setFont(chipFont);
    // Maximum lets the layout shrink the chip below its size hint but not stretch it; the height
    // then follows from heightForWidth().
    QSizePolicy policy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setVisible(false);
}

void UpdateStatusChip::show(const UpdateState &state)
{
    const auto &messages = l10n::AppLocalizations::of(this);
    m_status = state.status;
    switch (state.status) {
    case UpdateCheckStatus::idle:
        m_text.clear();
        break;
    case UpdateCheckStatus::checking:
        m_text = messages.checking();
        break;
    case UpdateCheckStatus::upToDate:
        m_text = messages.upToDate();
        break;
    case UpdateCheckStatus::available:
        m_text = messages.newVersionAvailable(state.manifest ? shownReleaseVersion(state.manifest->version) : QString());
        break;
    case UpdateCheckStatus::failed:
        m_text = messages.checkFailedTryAgainLater();
        break;
    }
    setVisible(state.status != UpdateCheckStatus::idle);
    // A new text changes the size hints, so the layout has to ask again; update() repaints even
    // when the size stays the same.
    updateGeometry();
    update();
}

QColor UpdateStatusChip::textColor() const
{
    const widgets::ThemeRoles roles = widgets::ThemeRoles::of(this);
    switch (m_status) {
    case UpdateCheckStatus::checking:
        return widgets::withOpacity(roles.onSurface, 0.6);
    case UpdateCheckStatus::upToDate:
        return QColor::fromRgba(upToDateGreen);
    case UpdateCheckStatus::available:
        return roles.primary;
    case UpdateCheckStatus::failed:
        return roles.error;
    case UpdateCheckStatus::idle:
        break;
    }
    return roles.onSurface;
}

QSize UpdateStatusChip::sizeHint() const
{
    const QFontMetrics metrics(font());
    return { metrics.horizontalAdvance(m_text) + 2 * horizontalPadding, metrics.height() + 2 * verticalPadding };
}

QSize UpdateStatusChip::minimumSizeHint() const
{
    // As narrow as the widest piece that cannot be broken (a word, or one character of Japanese).
    const QFontMetrics metrics(font());
    // A rectangle one pixel wide forces a break wherever one is allowed, so the resulting width is
    // that of the widest piece. A piece of 40 pixels gives a minimum width of 60.
    const int widestPiece = metrics.boundingRect(QRect(0, 0, 1, 100000), Qt::TextWordWrap, m_text).width();
    const int width = widestPiece + 2 * horizontalPadding;
    return { width, heightForWidth(width) };
}

int UpdateStatusChip::heightForWidth(int width) const
{
    const QFontMetrics metrics(font());
    // A text 100 pixels wide has a hint of 120: at 120 it stays on one line, at 80 it is wrapped
    // into the 60 left between the paddings.
    if (width >= sizeHint().width())
        return metrics.height() + 2 * verticalPadding;
    // At a width of 20 or less the paddings leave nothing, so one pixel is kept for measuring.
    const int room = qMax(1, width - 2 * horizontalPadding);
    const QRect text = metrics.boundingRect(QRect(0, 0, room, 100000), Qt::TextWordWrap, m_text);
    return qMax(metrics.height(), text.height()) + 2 * verticalPadding;
}

void UpdateStatusChip::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    const QColor text = textColor();
    // While checking, the tint starts from the theme role, since the text colour already carries
    // an opacity of its own.
    const QColor background = m_status == UpdateCheckStatus::checking
        ? widgets::withOpacity(widgets::ThemeRoles::of(this).onSurface, 0.06)
        : widgets::withOpacity(text, 0.12);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(background);
    const QRectF pill = QRectF(rect());
    // Round ends on one line; on two, the corners keep the radius of one.
    const qreal radius = qMin(pill.height(), qreal(fontMetrics().height() + 2 * verticalPadding)) / 2;
    painter.drawRoundedRect(pill, radius, radius);
    painter.setPen(text);
    // Broken into lines only when narrower than the one line needs: measured and drawn widths of
    // a right-to-left text differ by a fraction, enough to wrap its last word.
    const int wrap = width() < sizeHint().width() ? Qt::TextWordWrap : 0;
    painter.drawText(rect().adjusted(horizontalPadding, verticalPadding, -horizontalPadding, -verticalPadding),
        Qt::AlignCenter | wrap, m_text);
}

} // namespace admin
