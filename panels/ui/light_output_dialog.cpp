/*
 * Shows one projector's operating mode and two light levels, and lets the operator change them
 * through a LightOutputSession that holds the state. Input goes one way: the drop-down and the
 * sliders call the session, and its changed signal brings showState, which redraws the controls
 * from the session's state. The constructor builds the widgets without texts, and retranslate
 * fills those in, so it can run only once the widgets exist. A stacked widget shows the loading
 * page until the state is no longer loading.
 */
#include "panels/ui/light_output_dialog.h"

#include "l10n/app_localizations.h"
#include "panels/light_output_session.h"
#include "widgets/dialog_kit.h"
#include "widgets/setting_wheel.h"
#include "widgets/theme_roles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace panels {

namespace {

// Rounds to the nearest whole percent, halves away from zero: 49.5 gives "50%" and 49.4 gives
// "49%". The value labels and both sliders use it, so they round alike.
QString percentText(double percent)
{
    return QString::number(std::lround(percent)) + u'%';
}

} // namespace

LightOutputDialog::LightOutputDialog(const core::ProjectorNode &node, core::ProjectorLink link, QWidget *parent)
    : AdjustmentDialog(false, parent)
    , m_session(new LightOutputSession(node, std::move(link), this))
    , m_pages(new QStackedWidget(this))
{
    setObjectName(u"lightOutputDialog"_s);
    // The projector is asked first, so building the controls overlaps its answer.
    auto reading = m_session->readLightOutput();
    // The return value is not needed here, because showState takes the levels from the session's
    // state.
    Q_UNUSED(reading);
    m_pages->setFixedWidth(contentWidth);
    m_pages->addWidget(loadingArea(loadingHeight, m_pages));

    auto *controls = new QWidget(m_pages);
    auto *column = new QVBoxLayout(controls);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    m_modeLabel = boldLabel({}, controls);
    m_mode = new widgets::SettingDropDown(controls);
    m_mode->setObjectName(u"operatingMode"_s);
    // One empty entry for each mode. The entry's index is its position in operatingModes, and
    // retranslate gives it its name.
    for (std::size_t i = 0; i < operatingModes.size(); ++i)
        m_mode->addItem(QString());
    column->addWidget(m_modeLabel);
    column->addWidget(m_mode);
    column->addSpacing(8);

    // Label and value come in by reference to the members, so each call also sets the two pointers
    // that retranslate and showState use later.
    const auto valueRow = [controls, column](QLabel *&label, QLabel *&value, const QString &name) {
        auto *row = new QHBoxLayout;
        label = boldLabel({}, controls);
        value = boldLabel({}, controls);
        value->setObjectName(name);
        row->addWidget(label, 1);
        row->addWidget(value);
        column->addLayout(row);
    };
    valueRow(m_lightLabel, m_lightValue, u"lightOutputValue"_s);
    m_light = new ValueSlider(controls);
    m_light->setObjectName(u"lightOutputSlider"_s);
    m_light->setValueLabel(percentText);
    column->addWidget(m_light);
    column->addSpacing(8);

    valueRow(m_maxLabel, m_maxValue, u"maxLightOutputValue"_s);
    m_max = new ValueSlider(controls);
    m_max->setObjectName(u"maxLightOutputSlider"_s);
    m_max->setValueLabel(percentText);
    // This scale is fixed, so it is set once. The other slider's upper end depends on the state
    // and is set in showState.
    m_max->setScale(minLightPercent, maxLightPercent, 92);
    column->addWidget(m_max);

    m_hint = new QLabel(controls);
    m_hint->setObjectName(u"maxLightOutputHint"_s);
    m_hint->setTextFormat(Qt::PlainText);
    m_hint->setWordWrap(true);
    m_hint->setForegroundRole(QPalette::PlaceholderText);
    // Its place stays when it is hidden, so the dialog keeps its height across modes.
    QSizePolicy keep = m_hint->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    m_hint->setSizePolicy(keep);
    column->addWidget(m_hint);
    m_pages->addWidget(controls);
    body()->addWidget(m_pages);

    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    m_closeButton = new QPushButton(this);
    m_closeButton->setObjectName(u"closeButton"_s);
    widgets::setButtonVariant(m_closeButton, widgets::ButtonVariant::text);
    m_closeButton->setAutoDefault(false);
    actions->addWidget(m_closeButton);
    body()->addLayout(actions);

    connect(m_closeButton, &QPushButton::clicked, this, [this] { closeLater(); });
    // The index is looked up in operatingModes, so the entries must keep the order of that table.
    connect(m_mode, &widgets::SettingDropDown::chosen, this,
        [this](int index) { m_session->chooseMode(operatingModes.at(std::size_t(index))); });
    connect(m_light, &ValueSlider::moved, m_session, &LightOutputSession::dragLightOutput);
    connect(m_light, &ValueSlider::released, m_session, &LightOutputSession::releaseLightOutput);
    connect(m_max, &ValueSlider::moved, m_session, &LightOutputSession::dragMaxLightOutput);
    connect(m_max, &ValueSlider::released, m_session, &LightOutputSession::releaseMaxLightOutput);
    connect(m_session, &AdjustmentSession::changed, this, &LightOutputDialog::showState);
    follow(m_session, m_pages);

    retranslate();
    // Draws the state as it stands now, which also covers a change made before the signal was
    // connected above.
    showState();
}

void LightOutputDialog::open(QWidget *parent, const core::ProjectorNode &node, core::ProjectorLink link)
{
    present(new LightOutputDialog(node, std::move(link), parent), parent);
}

void LightOutputDialog::retranslate()
{
    const auto &texts = l10n::AppLocalizations::of(this);
    setTitle(texts.brightness(m_session->node().ipAddress));
    m_modeLabel->setText(texts.operatingMode());
    // These names are matched to the entries by position alone. A mode added to operatingModes
    // needs its name at the same place here, or its entry stays blank.
    const QStringList modes { texts.standardMode(), texts.eco(), texts.quiet(), texts.user1(), texts.user2(),
        texts.user3() };
    for (int i = 0; i < modes.size(); ++i)
        m_mode->setItemText(i, modes.at(i));
    m_lightLabel->setText(texts.lightOutput());
    m_maxLabel->setText(texts.maxLightOutput());
    m_hint->setText(texts.maxLightOutputAvailableOnly());
    m_closeButton->setText(widgets::escapedMnemonic(texts.closeLabel()));
}

void LightOutputDialog::showState()
{
    const LightOutputDialogState &state = m_session->state();
    m_pages->setCurrentIndex(state.isLoading ? 0 : 1);
    // Keeps the drop-down silent while the code sets it, so that showing a mode is not taken for
    // choosing one.
    const QSignalBlocker blockMode(m_mode);
    // Uses the enum value as the index, so the modes must be numbered from 0 in the order of
    // operatingModes.
    m_mode->setCurrentIndex(int(state.mode));

    // The range goes in before the value, since its upper end can differ from one state to the
    // next.
    m_light->setScale(minLightPercent, state.lightSliderMax(), state.lightSliderDivisions());
    m_light->setShownValue(state.lightSliderValue());
    m_lightValue->setText(percentText(state.lightSliderValue()));

    const bool userMode = isUserMode(state.mode);
    m_max->setShownValue(state.lightOutput3);
    // Outside the user modes the level stays readable but greyed, and the hint explains why it
    // cannot be moved.
    m_max->setEnabled(userMode);
    m_maxValue->setText(percentText(state.lightOutput3));
    const QPalette::ColorRole role = userMode ? QPalette::WindowText : QPalette::PlaceholderText;
    m_maxLabel->setForegroundRole(role);
    m_maxValue->setForegroundRole(role);
    m_hint->setVisible(!userMode);
}

} // namespace panels
