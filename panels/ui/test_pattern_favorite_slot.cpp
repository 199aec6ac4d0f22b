/*
 * Shows one button from a model and turns a press into one of the model's callbacks. apply()
 * replaces the model, and render() rebuilds icon, text, enabled state and tooltip from it. A press
 * reads the same model but leaves it as it is, so new content appears only after another apply().
 */
#include "panels/ui/test_pattern_favorite_slot.h"

#include "l10n/app_localizations.h"
#include "panels/ui/panel_icons.h"
#include "widgets/dialog_kit.h"
#include "widgets/hover_tooltip.h"
#include "widgets/icons.h"
#include "widgets/theme_roles.h"

#include <QEvent>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace panels {

namespace {
// The button's whole height with its border: the style sheet gets 36 - 2 = 34px for the part
// inside.
constexpr int slotMinimumHeight = 36;
constexpr int addIconSize = 14;
constexpr qreal faintIconOpacity = 0.25;
constexpr int nameFallbackPointSize = 10;
} // namespace

// Members are initialised in the order the header declares them, so m_button exists before
// m_tooltip takes it; swapping those declarations would pass an uninitialised pointer.
TestPatternFavoriteSlot::TestPatternFavoriteSlot(std::function<bool()> controlKeyPressed, QWidget *parent)
    : QWidget(parent)
    , m_controlKeyPressed(std::move(controlKeyPressed))
    , m_button(new QPushButton)
    , m_tooltip(new widgets::HoverTooltip(QString(), m_button, widgets::TooltipPlacement::top, this))
{
    m_button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The application's style sheet sets a smaller minimum height, which would win over a
    // minimum set on the widget; the border is outside the style sheet's height.
    m_button->setStyleSheet(u"QPushButton { padding: 0px; min-height: %1px; }"_s.arg(slotMinimumHeight - 2));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tooltip);
    connect(m_button, &QPushButton::clicked, this, &TestPatternFavoriteSlot::onPressed);
    // The model is still empty here, which gives the faint, disabled add icon.
    render();
}

void TestPatternFavoriteSlot::apply(FavoriteSlotModel model)
{
    m_model = std::move(model);
    render();
}

void TestPatternFavoriteSlot::onPressed()
{
    if (!m_model.code) {
        // Control makes no difference on an empty slot.
        if (m_model.onStore)
            m_model.onStore();
        return;
    }
    // Asked at the moment of the press. With Control held and no onClear nothing happens; the
    // press does not fall back to sending.
    if (m_controlKeyPressed()) {
        if (m_model.onClear)
            m_model.onClear();
    } else if (m_model.onSend) {
        m_model.onSend();
    }
}

void TestPatternFavoriteSlot::render()
{
    const auto &messages = l10n::AppLocalizations::of(this);
    const QColor iconColor = widgets::ThemeRoles::of(this).onSurface;
    QString message;
    // Text and icon are both cleared first, as each branch below sets just one of them and the
    // other would stay from the previous model.
    m_button->setText(QString());
    m_button->setIcon(QIcon());
    if (m_model.code) {
        const QString name = m_model.label.value_or(*m_model.code);
        if (const auto icon = testPatternIcon(*m_model.code, devicePixelRatioF())) {
            m_button->setIcon(QIcon(*icon));
            m_button->setIconSize(QSize(testPatternIconSize, testPatternIconSize));
        } else {
            QFont font = m_button->font();
            font.setPointSize(nameFallbackPointSize);
            m_button->setFont(font);
            // A plain & in button text would mark a shortcut letter instead of being shown.
            m_button->setText(widgets::escapedMnemonic(name));
        }
        m_button->setEnabled(true);
        message = messages.ctrlClickToRemove(name);
    } else {
        const bool canStore = bool(m_model.onStore);
        const QColor color = canStore ? iconColor : widgets::withOpacity(iconColor, faintIconOpacity);
        m_button->setIcon(widgets::tintedIcon(u"add"_s, color, addIconSize));
        m_button->setIconSize(QSize(addIconSize, addIconSize));
        m_button->setEnabled(canStore);
        if (canStore && m_model.storeLabel)
            message = messages.saveNamed(*m_model.storeLabel);
    }
    // A tooltip that is already open would otherwise stay up with nothing to say.
    if (message.isEmpty())
        m_tooltip->hideHoverTooltip();
    m_tooltip->setMessage(message);
}

void TestPatternFavoriteSlot::changeEvent(QEvent *event)
{
    // The tooltip text depends on the language and the tinted icon on the palette, and both are
    // fixed at render time.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        render();
    QWidget::changeEvent(event);
}

} // namespace panels
