/*
 * Shows a strip offering a newer release and follows the shared update state for as long as it
 * exists. The notifier's change signal leads to rebuild(), which reads the state afresh and either
 * hides the strip or refills its icon, text and buttons. The buttons don't touch the strip
 * themselves: one dismisses the update in the notifier, the other opens the update dialog on the
 * same screens. Language and palette changes take the same rebuild path.
 */
#include "admin/ui/update_banner.h"

#include "admin/display_text.h"

#include "admin/ui/update_dialog.h"
#include "admin/update/automatic_update_check.h"
#include "admin/update/update_notifier.h"
#include "l10n/app_localizations.h"
#include "widgets/dialog_kit.h"
#include "widgets/icons.h"
#include "widgets/theme_roles.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace admin {

namespace {

// One line, cut with an ellipsis when the strip is too narrow.
class ElidedLabel : public QLabel {
public:
    using QLabel::QLabel;
    void setFullText(const QString &text)
    {
        m_full = text;
        setToolTip(text);
        elide();
    }
    const QString &fullText() const { return m_full; }
    // Zero width lets the layout squeeze the label below its text's width; otherwise the text
    // would hold the strip wide and never be cut.
    QSize minimumSizeHint() const override { return { 0, QLabel::minimumSizeHint().height() }; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        elide();
    }

private:
    // Cuts from m_full, not from the text on show, so widening the strip brings back what an
    // earlier cut removed.
    void elide() { setText(fontMetrics().elidedText(m_full, Qt::ElideRight, width())); }
    QString m_full;
};

} // namespace

UpdateBanner::UpdateBanner(UpdateScreens screens, std::chrono::milliseconds automaticCheckDelay, QWidget *parent)
    : QWidget(parent)
    , m_screens(std::move(screens))
{
    setObjectName(u"UpdateBanner"_s);
    auto *row = new QHBoxLayout(this);
    // The bottom margin is one pixel larger than the top, leaving room for the line that
    // paintEvent() draws there.
    row->setContentsMargins(16, 4, 12, 5);
    row->setSpacing(10);
    m_icon = new QLabel(this);
    auto *text = new ElidedLabel(this);
    text->setTextFormat(Qt::PlainText);
    text->setObjectName(u"updateBannerText"_s);
    m_text = text;
    m_later = new QPushButton(this);
    widgets::setButtonVariant(m_later, widgets::ButtonVariant::text);
    m_updateNow = new QPushButton(this);
    widgets::setButtonVariant(m_updateNow, widgets::ButtonVariant::filled);
    for (QPushButton *b : { m_later, m_updateNow }) {
        b->setAutoDefault(false);
        b->setStyleSheet(u"padding: 2px 12px;"_s);
    }
    row->addWidget(m_icon);
    row->addWidget(m_text, 1);
    row->addWidget(m_later);
    row->addWidget(m_updateNow);

    connect(m_later, &QPushButton::clicked, this, [this] { m_screens.updates.dismissUpdate(); });
    connect(m_updateNow, &QPushButton::clicked, this, [this] { UpdateDialog::openUpdate(this, m_screens); });
    // Queued: "Later" hides the banner from inside its own button's click.
    connect(&m_screens.updates, &UpdateNotifier::changed, this, &UpdateBanner::rebuild, Qt::QueuedConnection);
    m_automatic = new AutomaticUpdateCheck(m_screens.updates, m_screens.settings, automaticCheckDelay, this);
    rebuild();
}

UpdateBanner::~UpdateBanner() = default;

QString UpdateBanner::text() const
{
    // The cast holds because the constructor puts an ElidedLabel in m_text. QLabel::text() would
    // give the cut text.
    return static_cast<const ElidedLabel *>(m_text)->fullText();
}

void UpdateBanner::rebuild()
{
    const UpdateState &state = m_screens.updates.state();
    const bool offered = state.offersUpdate();
    setVisible(offered);
    // Must come before the manifest is read below, which relies on an offered update having one. A
    // hidden strip keeps its old texts.
    if (!offered)
        return;
    const auto &messages = l10n::AppLocalizations::of(this);
    const widgets::ThemeRoles roles = widgets::ThemeRoles::of(this);
    m_icon->setPixmap(widgets::iconPixmap(u"system_update"_s, roles.primary, 18, devicePixelRatioF()));
    static_cast<ElidedLabel *>(m_text)->setFullText(messages.newVersionAvailable(shownReleaseVersion(state.manifest->version)));
    m_later->setText(widgets::escapedMnemonic(messages.later()));
    m_updateNow->setText(widgets::escapedMnemonic(messages.updateNow()));
}

void UpdateBanner::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    const widgets::ThemeRoles roles = widgets::ThemeRoles::of(this);
    QPainter painter(this);
    painter.fillRect(rect(), widgets::withOpacity(roles.primary, 0.12));
    // The last pixel row: at a height of 36 the line lies at y = 35.
    painter.fillRect(QRect(0, height() - 1, width(), 1), roles.primary);
}

void UpdateBanner::changeEvent(QEvent *event)
{
    // The icon's pixmap has the theme colour drawn into it, so a new palette needs a new pixmap,
    // not just a repaint.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        rebuild();
    QWidget::changeEvent(event);
}

} // namespace admin
