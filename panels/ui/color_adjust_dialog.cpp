/*
 * Shows and edits a projector's colour matching and colour temperature on two tabs. The values
 * live in the session: controls pass each move and its end to it, and its changed signal leads to
 * showState, which copies the state back into the controls on screen. Pages for the different
 * modes are built when first needed and kept, one per layout, so a change of mode switches between
 * them. Texts are set apart from the building, in retranslate, which therefore runs again after
 * each new page.
 */
#include "panels/ui/color_adjust_dialog.h"

#include "l10n/app_localizations.h"
#include "panels/color_adjust_session.h"
#include "panels/spinner_number.h"
#include "panels/ui/number_spinner_field.h"
#include "panels/ui/slider_field_row.h"
#include "widgets/dialog_kit.h"
#include "widgets/icons.h"
#include "widgets/setting_wheel.h"
#include "widgets/theme_roles.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

#include <array>

using namespace Qt::StringLiterals;

namespace panels {

namespace {

using l10n::Messages;

constexpr int swatchSize = 14;
constexpr int kelvinArea = 48;
constexpr QMargins columnMargins { 0, 8, 8, 8 };
constexpr int kelvinDivisions = 98;

// The catalogue names of the matching colours, in the order of colorChannelNames.
constexpr std::array<QString (Messages::*)() const, 7> colourNames { &Messages::red, &Messages::green,
    &Messages::blue, &Messages::cyan, &Messages::magenta, &Messages::yellow, &Messages::white };

// The position is a share of the bar's width, 0 at the low end of the kelvin scale and 1 at the
// high end.
struct GradientStop {
    qreal at;
    QRgb colour;
};
constexpr std::array<GradientStop, 7> kelvinStops { {
    { 0.0, 0xFFFF9329 },
    { 0.133, 0xFFFFBE70 },
    { 0.235, 0xFFFFE4B4 },
    { 0.337, 0xFFFFFEFA },
    { 0.49, 0xFFCADBFF },
    { 0.694, 0xFFBECFFF },
    { 1.0, 0xFFB6C8FF },
} };

// Serves both the sections, 0 to 6, and the slider rows inside them, 0 to 2. The first three
// entries of the table must therefore be red, green and blue, in the order of the row letters.
QColor channelColour(int channel)
{
    return QColor::fromRgba(colorChannelNames.at(std::size_t(channel)).display);
}

// The pixmap is sized in device pixels and then told its ratio, so the drawing stays in logical
// units: at a ratio of 2 it has 28 pixels a side but is painted as 14. The inset of 0.5 keeps the
// outline, one unit wide, inside the edge.
QPixmap swatch(const QColor &colour, const QColor &border, qreal dpr)
{
    QPixmap pixmap(QSize(swatchSize, swatchSize) * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(border, 1));
    painter.setBrush(colour);
    painter.drawEllipse(QRectF(0.5, 0.5, swatchSize - 1, swatchSize - 1));
    return pixmap;
}

// The header of a collapsible colour section: a chevron, the colour's swatch and its name.
class SectionHeader : public QAbstractButton {
public:
    // Checked means open. It starts that way to match the section below it, which is visible from
    // the start; the dialog connects toggled to the section's visibility.
    SectionHeader(const QColor &colour, QWidget *parent)
        : QAbstractButton(parent)
        , m_colour(colour)
    {
        setCheckable(true);
        setChecked(true);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        QFont bold = font();
        bold.setPixelSize(13);
        bold.setBold(true);
        setFont(bold);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override { return { 200, 30 }; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const widgets::ThemeRoles roles = widgets::ThemeRoles::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (underMouse() || hasFocus())
            painter.fillRect(rect(), widgets::withOpacity(roles.primary, 0.08));
        const bool rtl = isRightToLeft();
        // Turns a distance from the leading edge into a rectangle for either text direction. In a
        // header 300 wide, place(4, 16) starts at 4, or at 280 when mirrored.
        const auto place = [this, rtl](int x, int width) {
            return rtl ? QRect(this->width() - x - width, 0, width, height()) : QRect(x, 0, width, height());
        };
        // Pointing down while open; towards the text direction's end while closed.
        const QRect chevron = place(4, 16);
        painter.save();
        // With the origin at the chevron's centre, the rotation turns the icon on the spot and the
        // rectangle from -7 to 7 stays centred.
        painter.translate(chevron.center());
        painter.rotate(isChecked() ? 0 : (rtl ? 90 : -90));
        widgets::paintIcon(painter, QRectF(-7, -7, 14, 14), u"chevron_down"_s, roles.secondaryText);
        painter.restore();
        const QRect dot = place(26, swatchSize);
        painter.drawPixmap(dot.left(), (height() - swatchSize) / 2,
            swatch(m_colour, widgets::withOpacity(roles.outline, 0.6), devicePixelRatioF()));
        painter.setPen(roles.onSurface);
        // Absolute: left and right alone would be read in the direction of the text itself, which
        // put an Arabic name at the far edge, away from its swatch.
        painter.drawText(place(48, width() - 56),
            Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft), text());
    }

private:
    QColor m_colour;
};

} // namespace

// Draws the low end on the left without regard to the text direction; ValueSlider mirrors the
// painter before it calls this in a right-to-left layout.
void paintKelvinGradientBar(QPainter &painter, const QRectF &bar)
{
    QLinearGradient gradient(bar.topLeft(), bar.topRight());
    for (const GradientStop &stop : kelvinStops)
        gradient.setColorAt(stop.at, QColor::fromRgba(stop.colour));
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawRoundedRect(bar, bar.height() / 2, bar.height() / 2);
    painter.restore();
}

ColorAdjustDialog::ColorAdjustDialog(const core::ProjectorNode &node, core::ProjectorLink link, QWidget *parent)
    : AdjustmentDialog(true, parent)
    , m_session(new ColorAdjustSession(node, std::move(link), this))
    , m_tabs(new QTabBar(this))
    , m_pages(new QStackedWidget(this))
    , m_matchingMode(new SegmentedSelector(3, this))
    , m_matchingBody(new QStackedWidget(this))
    , m_temperatureLabel(new QLabel(this))
    , m_temperature(new widgets::SettingDropDown(this))
    , m_temperatureBody(new QStackedWidget(this))
{
    setObjectName(u"colorAdjustDialog"_s);
    // The projector is asked first, so building the controls overlaps its answer.
    auto reading = m_session->readColorSettings();
    Q_UNUSED(reading);
    setFixedSize(dialogWidth, dialogHeight);
    // The tabs get their texts in retranslate. Their order counts: 0 is matching and 1 is
    // temperature, here as in showState.
    m_tabs->addTab(QString());
    m_tabs->addTab(QString());
    m_tabs->setExpanding(false);
    m_tabs->setDrawBase(false);
    body()->addWidget(m_tabs);
    auto *divider = new widgets::Divider(this);
    body()->addWidget(divider);

    // The loading area must be page 0, and the two pages after it must follow the order of the
    // tabs, because showState selects page 1 + tab index.
    m_pages->addWidget(loadingArea(120, m_pages));

    auto *matching = new QWidget(m_pages);
    auto *matchingColumn = new QVBoxLayout(matching);
    matchingColumn->setContentsMargins(0, 8, 0, 0);
    m_matchingMode->setObjectName(u"matchingMode"_s);
    matchingColumn->addWidget(m_matchingMode);
    matchingColumn->addWidget(m_matchingBody, 1);
    m_pages->addWidget(matching);

    auto *temperature = new QWidget(m_pages);
    auto *temperatureColumn = new QVBoxLayout(temperature);
    temperatureColumn->setContentsMargins(0, 8, 0, 0);
    m_temperatureLabel->setTextFormat(Qt::PlainText);
    m_temperatureLabel->setForegroundRole(QPalette::PlaceholderText);
    m_temperature->setObjectName(u"temperatureMode"_s);
    // An item's index is its place in tempModes, which the chosen handler uses to find the mode.
    // showState goes the other way with the mode's number, so the enum, this array and the list of
    // names in retranslate must share one order.
    for (std::size_t i = 0; i < tempModes.size(); ++i)
        m_temperature->addItem(QString());
    temperatureColumn->addWidget(m_temperatureLabel);
    temperatureColumn->addWidget(m_temperature);
    temperatureColumn->addWidget(m_temperatureBody, 1);
    m_pages->addWidget(temperature);
    body()->addWidget(m_pages, 1);

    // Connected after the tabs and pages are in place: adding the first tab makes it current and
    // emits currentChanged, which would have called showState on an empty stack.
    connect(m_tabs, &QTabBar::currentChanged, this, &ColorAdjustDialog::showState);
    connect(m_matchingMode, &SegmentedSelector::chosen, m_session, &ColorAdjustSession::setColorMatchingMode);
    connect(m_temperature, &widgets::SettingDropDown::chosen, this,
        [this](int index) { m_session->chooseTemperature(tempModes.at(std::size_t(index))); });
    connect(m_session, &AdjustmentSession::changed, this, &ColorAdjustDialog::showState);
    follow(m_session, m_pages);

    retranslate();
    showState();
}

void ColorAdjustDialog::open(QWidget *parent, const core::ProjectorNode &node, core::ProjectorLink link)
{
    present(new ColorAdjustDialog(node, std::move(link), parent), parent);
}

// Returns the page for a layout, building it at the first call. The reference points into the
// dialog's own array, so whatever is filled in here is what later calls and retranslate find.
ColorAdjustDialog::MatchingPage &ColorAdjustDialog::matchingPage(MatchingLayout layout)
{
    MatchingPage &built = m_matchingPages.at(std::size_t(layout));
    if (built.page)
        return built;

    if (layout == MatchingLayout::off) {
        built.offText = dimmedText(m_matchingBody);
        built.offText->setObjectName(u"matchingOff"_s);
        built.page = built.offText;
    } else {
        QVBoxLayout *column = nullptr;
        QScrollArea *scroll = scrollingColumn(m_matchingBody, column, columnMargins);
        column->setSpacing(6);
        QWidget *content = scroll->widget();
        const int colours = layout == MatchingLayout::three ? 3 : 7;
        static const QStringList letters { u"R"_s, u"G"_s, u"B"_s };
        for (int colour = 0; colour < colours; ++colour) {
            auto *header = new SectionHeader(channelColour(colour), content);
            header->setObjectName(u"section%1"_s.arg(colour));
            built.sections << header;
            column->addWidget(header);

            auto *section = new QWidget(content);
            auto *rows = new QVBoxLayout(section);
            rows->setContentsMargins(8, 0, 0, 6);
            rows->setSpacing(2);
            // Rows are appended colour by colour, three to each, and showState relies on that
            // order to find the values of a row. The callbacks copy both indices because they run
            // long after the loops; the ending one passes the colour without a value, as the
            // session has had the moves already.
            for (int channel = 0; channel < 3; ++channel) {
                auto *row = makeChannelSliderRow(
                    letters.at(channel), channelColour(channel), { 0, double(matchingMax), matchingMax, 1, {} },
                    [this, colour, channel](double value) { m_session->moveMatchingChannel(colour, channel, value); },
                    [this, colour](double) { m_session->endMatchingChannel(colour); }, section);
                row->setObjectName(u"matching%1%2"_s.arg(colour).arg(letters.at(channel)));
                rows->addWidget(row);
                built.rows << row;
            }
            column->addWidget(section);
            connect(header, &QAbstractButton::toggled, section, &QWidget::setVisible);
        }
        column->addStretch(1);
        built.page = scroll;
    }
    built.page->setObjectName(built.page->objectName().isEmpty() ? u"matchingPage%1"_s.arg(int(layout))
                                                                 : built.page->objectName());
    m_matchingBody->addWidget(built.page);
    built.page->ensurePolished();
    // The new page has blank headings until this runs. It is already stored in the array, so
    // retranslate reaches it, and since retranslate builds no pages it cannot lead back here.
    retranslate();
    return built;
}

// Works like matchingPage. user1 and user2 share one page, whose rows showState refills from the
// state, and the preset layout gets a page with nothing but the stretch, as it has nothing to
// adjust.
ColorAdjustDialog::TemperaturePage &ColorAdjustDialog::temperaturePage(TemperatureLayout layout)
{
    TemperaturePage &built = m_temperaturePages.at(std::size_t(layout));
    if (built.page)
        return built;

    QVBoxLayout *column = nullptr;
    QScrollArea *scroll = scrollingColumn(m_temperatureBody, column, columnMargins);
    column->setSpacing(6);
    QWidget *content = scroll->widget();
    static const QStringList letters { u"R"_s, u"G"_s, u"B"_s };

    if (layout == TemperatureLayout::custom) {
        auto *row = new QHBoxLayout;
        built.customLabel = boldLabel({}, content);
        built.kelvinField = new NumberSpinnerField(
            QString::number(m_session->state().kelvin), { double(minKelvin), double(maxKelvin), 100 },
            [this](const QString &text) {
                // Text that does not parse as a number is dropped here and sends nothing to the
                // session.
                if (const auto value = parseSpinnerNumber(text))
                    m_session->commitKelvin(*value);
            },
            content);
        built.kelvinField->setObjectName(u"kelvinField"_s);
        row->addWidget(built.customLabel, 1);
        row->addWidget(built.kelvinField);
        row->addSpacing(4);
        row->addWidget(boldLabel(u"K"_s, content));
        column->addLayout(row);

        built.kelvinSlider = new ValueSlider(content);
        built.kelvinSlider->setObjectName(u"kelvinSlider"_s);
        built.kelvinSlider->setMinimumHeight(kelvinArea);
        built.kelvinSlider->setScale(minKelvin, maxKelvin, kelvinDivisions);
        built.kelvinSlider->setTrackPainter(paintKelvinGradientBar);
        // The bubble shows the session's kelvin instead of the slider's own value. ValueSlider
        // emits moved before it refreshes the bubble, so the session has been given the new
        // position by the time this reads it.
        built.kelvinSlider->setValueLabel(
            [this](double) { return QString::number(m_session->state().kelvin) + u'K'; });
        connect(built.kelvinSlider, &ValueSlider::moved, m_session, &ColorAdjustSession::moveKelvin);
        connect(built.kelvinSlider, &ValueSlider::released, m_session, [this] { m_session->endKelvin(); });
        column->addWidget(built.kelvinSlider);
    } else if (layout == TemperatureLayout::user) {
        built.gainHeading = boldLabel({}, content);
        column->addWidget(built.gainHeading);
        for (int channel = 0; channel < 3; ++channel) {
            auto *row = makeChannelSliderRow(
                letters.at(channel), channelColour(channel), { 0, double(gainMax), gainMax, 1, {} },
                [this, channel](double value) { m_session->moveGain(channel, value); },
                [this, channel](double) { m_session->endGain(channel); }, content);
            row->setObjectName(u"gain"_s + letters.at(channel));
            column->addWidget(row);
            built.gainRows << row;
        }
        column->addSpacing(8);
        built.offsetHeading = boldLabel({}, content);
        column->addWidget(built.offsetHeading);
        for (int channel = 0; channel < 3; ++channel) {
            auto *row = makeChannelSliderRow(letters.at(channel), channelColour(channel),
                { double(-offsetLimit), double(offsetLimit), 2 * offsetLimit, 1, {} },
                [this, channel](double value) { m_session->moveOffset(channel, value); },
                [this, channel](double) { m_session->endOffset(channel); }, content);
            row->setObjectName(u"offset"_s + letters.at(channel));
            column->addWidget(row);
            built.offsetRows << row;
        }
    }
    column->addStretch(1);
    built.page = scroll;
    m_temperatureBody->addWidget(built.page);
    built.page->ensurePolished();
    retranslate();
    return built;
}

// Covers the pages built so far: in the others the label pointers are null and the section lists
// empty, so they are passed over. sections holds 0, 3 or 7 headers, and a header's index picks its
// name from colourNames.
void ColorAdjustDialog::retranslate()
{
    const auto &texts = l10n::AppLocalizations::of(this);
    setTitle(texts.colorCorrectionTitle(m_session->node().ipAddress));
    m_tabs->setTabText(0, widgets::escapedMnemonic(texts.colorMatching()));
    m_tabs->setTabText(1, widgets::escapedMnemonic(texts.colorTemperature()));
    m_matchingMode->setLabels({ texts.off(), texts.threeColor(), texts.sevenColor() });
    for (const MatchingPage &page : m_matchingPages) {
        if (page.offText)
            page.offText->setText(texts.colorMatchingIsDisabled());
        for (qsizetype i = 0; i < page.sections.size(); ++i)
            page.sections.at(i)->setText((texts.*colourNames.at(std::size_t(i)))());
    }
    m_temperatureLabel->setText(texts.colorTemperature());
    const QStringList modes { texts.default_(), texts.user1(), texts.user2(), texts.customAlt() };
    for (int i = 0; i < modes.size(); ++i)
        m_temperature->setItemText(i, modes.at(i));
    for (const TemperaturePage &page : m_temperaturePages) {
        if (page.customLabel)
            page.customLabel->setText(texts.colorTemperature());
        if (page.gainHeading)
            page.gainHeading->setText(texts.whiteBalanceHigh());
        if (page.offsetHeading)
            page.offsetHeading->setText(texts.whiteBalanceLow());
    }
}

// A mode other than 0 gets sliders, even one the selector has no segment for; showsThreeColors
// then decides between three and seven sections.
ColorAdjustDialog::MatchingLayout ColorAdjustDialog::matchingLayout() const
{
    const ColorAdjustDialogState &state = m_session->state();
    if (state.matchingMode == 0)
        return MatchingLayout::off;
    return state.showsThreeColors() ? MatchingLayout::three : MatchingLayout::seven;
}

ColorAdjustDialog::TemperatureLayout ColorAdjustDialog::temperatureLayout() const
{
    switch (m_session->state().tempMode) {
    case TempMode::custom:
        return TemperatureLayout::custom;
    case TempMode::defaultTemp:
        return TemperatureLayout::preset;
    case TempMode::user1:
    case TempMode::user2:
        break;
    }
    return TemperatureLayout::user;
}

// Brings the controls in line with the session. It runs once from the constructor, then at each
// changed signal and each switch of tabs, so it must not itself look like input from the operator.
void ColorAdjustDialog::showState()
{
    const ColorAdjustDialogState &state = m_session->state();
    m_pages->setCurrentIndex(state.isLoading ? 0 : 1 + m_tabs->currentIndex());
    // A mode outside 0 to 2 leaves the selector with no segment chosen instead of pointing at a
    // wrong one.
    m_matchingMode->setSelected(state.matchingMode >= 0 && state.matchingMode <= 2 ? state.matchingMode : -1);
    // Keeps the new index from going back to the session as if the operator had picked it; the
    // block lasts until the function returns.
    const QSignalBlocker blockTemperature(m_temperature);
    m_temperature->setCurrentIndex(int(state.tempMode));
    // Only the tab on screen is brought up to date (and built, the first time), so the values
    // appear without waiting for the other tab; switching tabs comes back here.
    if (state.isLoading)
        return;

    if (m_tabs->currentIndex() == 0) {
        const MatchingPage &matching = matchingPage(matchingLayout());
        m_matchingBody->setCurrentWidget(matching.page);
        for (qsizetype i = 0; i < matching.rows.size(); ++i) {
            // Three rows to a colour: row 7 is colour 7 / 3 = 2 and channel 7 % 3 = 1, the G row
            // of the blue section. The layout and the choice of array both follow
            // showsThreeColors, so nine rows read matching3 and twenty-one read matching7. The
            // page for off has no rows.
            const auto colour = std::size_t(i / 3);
            const auto &triple = state.showsThreeColors() ? state.matching3.at(colour) : state.matching7.at(colour);
            const int value = triple.at(std::size_t(i % 3));
            matching.rows.at(i)->setValue(value, QString::number(value));
        }
        return;
    }

    const TemperaturePage &temperature = temperaturePage(temperatureLayout());
    m_temperatureBody->setCurrentWidget(temperature.page);
    // The field and the slider are built together, so one test covers both. setShownValue reports
    // nothing, which keeps a kelvin value that comes back during a drag from being sent out again.
    if (temperature.kelvinField) {
        temperature.kelvinField->setText(QString::number(state.kelvin));
        temperature.kelvinSlider->setShownValue(state.kelvin);
    }
    // Gain and offset rows are added in threes on the same page, so one index serves both lists;
    // on the other pages both are empty and the loop does nothing.
    for (qsizetype i = 0; i < temperature.gainRows.size(); ++i) {
        const int gain = state.gain.at(std::size_t(i));
        temperature.gainRows.at(i)->setValue(gain, QString::number(gain));
        const int offset = state.offset.at(std::size_t(i));
        temperature.offsetRows.at(i)->setValue(offset, QString::number(offset));
    }
}

} // namespace panels
