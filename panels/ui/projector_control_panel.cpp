/*
 * Builds a three-tab panel of projector controls and sends command strings to the selected
 * projectors through a ProjectorControlPanelNotifier. Building is lazy: a tab on first showing, a
 * section's body on first opening, both through buildUpToDate. Parts add themselves to three lists
 * as they are built: m_texts for texts and theme colours, m_followers for what depends on the
 * state, m_sendingControls for what needs a selected projector. retranslate runs the first list
 * and then refresh, which goes through the other two. The notifier's changed signal also leads to
 * refresh, which is how a click comes to show in the widgets.
 */
#include "panels/ui/projector_control_panel.h"

#include "core/ntcontrol_commands.h"
#include "core/projector_service.h"
#include "core/workspace_notifier.h"
#include "l10n/app_localizations.h"
#include "panels/ui/panel_icons.h"
#include "widgets/dialog_kit.h"
#include "widgets/icons.h"
#include "widgets/setting_wheel.h"
#include "widgets/theme_roles.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <utility>

using namespace Qt::StringLiterals;

namespace panels {

namespace {

namespace ntcontrol = core::ntcontrol;
using ntcontrol::LensDirection;
using ntcontrol::LensItem;
using ntcontrol::LensSpeed;
using Messages = l10n::AppLocalizations;
using Text = std::function<QString(const Messages &)>;

// Sizes in pixels. Some are totals that the code splits up, so check where a value is used before
// changing it.
struct Metrics {
    static constexpr int tabBarHeight = 36;
    static constexpr int columnMargin = 10;
    static constexpr int rowSpacing = 8;
    // The whole gap under a sub-header, counting the row spacing of the tab's column. subHeader
    // itself adds 16 - 8 = 8, so this must not fall below rowSpacing.
    static constexpr int headerGapBelow = 16;
    static constexpr int pairSpacing = 8;
    static constexpr int favoriteSpacing = 4;
    static constexpr int arrowSide = 40;
    static constexpr int arrowIconSize = 20;
    static constexpr int arrowSpacing = 4;
    // Clear space between the innermost left and right arrows of the lens cross.
    static constexpr int crossGap = 30;
    static constexpr int crossToButtons = 24;
    static constexpr int labelGap = 4;
    static constexpr int headerIconSize = 14;
    static constexpr int lensMenuWidth = 250;
    static constexpr int wideMenuWidth = 300;
    static constexpr int dropdownIconSize = 14;
};

// A header row that toggles its section when pressed anywhere.
class ClickableRow : public QWidget {
public:
    ClickableRow(std::function<void()> onPressed, QWidget *parent)
        : QWidget(parent)
        , m_onPressed(std::move(onPressed))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        // Acts on the press, not on the release. The row must still exist when the action returns,
        // because the base handler is called on it next.
        if (event->button() == Qt::LeftButton) {
            const auto action = m_onPressed;
            action();
        }
        QWidget::mousePressEvent(event);
    }

private:
    std::function<void()> m_onPressed;
};

// The application's style sheet sets label colours, so a palette alone does not show.
void paintText(QLabel *label, const QColor &color)
{
    // The name is written with its alpha part; the plain form would turn a translucent colour
    // opaque.
    label->setStyleSheet(u"color: %1;"_s.arg(color.name(QColor::HexArgb)));
}

// The colours come from the panel: when the theme changes, the panel hears it first, before
// the parts of a tab that is not shown have taken the new palette.
void paintAccent(QLabel *label, const QWidget *panel)
{
    paintText(label, widgets::ThemeRoles::of(panel).primary);
}

// Arrows are icons only, so they must look disabled themselves.
QIcon arrowIcon(const QString &name, const QWidget *panel, int size)
{
    const QColor color = widgets::ThemeRoles::of(panel).onSurface;
    QIcon icon = widgets::tintedIcon(name, color, size);
    // Without pixmaps for the disabled state Qt would derive a greyed one of its own. The faded
    // arrow is added at single and double density so that it is sharp on both kinds of screen.
    icon.addPixmap(widgets::iconPixmap(name, widgets::withOpacity(color, 0.38), size, 1.0), QIcon::Disabled);
    icon.addPixmap(widgets::iconPixmap(name, widgets::withOpacity(color, 0.38), size, 2.0), QIcon::Disabled);
    return icon;
}

// Gives the widget a vertical layout without margins; left alone, a new layout takes its margins
// from the style. A widget can hold one layout, so call this once for each.
QVBoxLayout *column(QWidget *widget, int spacing = 0)
{
    auto *layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

} // namespace

// The panel keeps references to the service and its store, so both must outlive it. The order at
// the end matters: retranslate runs refresh, which works out m_commandsEnabled, and only then does
// showPage build the first tab, whose buttons take their enabled state from that value.
ProjectorControlPanel::ProjectorControlPanel(
    core::ProjectorService &projectors, const QString &favoritesPath, core::UserFileReports *fileReports, QWidget *parent)
    : QWidget(parent)
    , m_workspace(projectors.store())
    , m_state(new ProjectorControlPanelNotifier(
          [&projectors](QString command) { return projectors.sendToSelected(std::move(command)); }, favoritesPath,
          fileReports, this))
    , m_controlKeyPressed(&isControlKeyPressed)
{
    setObjectName(u"ProjectorControlPanel"_s);
    setFixedWidth(panelWidth);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);

    auto *layout = column(this);
    // Room for the divider on the left edge.
    layout->setContentsMargins(1, 0, 0, 0);
    m_tabs = new QTabBar(this);
    m_tabs->setExpanding(true);
    m_tabs->setDrawBase(false);
    m_tabs->setFixedHeight(Metrics::tabBarHeight);
    for (int i = 0; i < 3; ++i)
        m_tabs->addTab(QString());
    // The tabs start without a name, and this entry names them on the first retranslate and after
    // each language change.
    m_texts << [this](const Messages &messages) {
        m_tabs->setTabText(0, widgets::escapedMnemonic(messages.general()));
        m_tabs->setTabText(1, widgets::escapedMnemonic(messages.system()));
        m_tabs->setTabText(2, widgets::escapedMnemonic(messages.custom()));
    };
    layout->addWidget(m_tabs);

    // Each tab is built the first time it is shown; its holder stands in for it until then.
    m_pages = new QStackedWidget(this);
    // Each holder gets its layout here, so a builder only has to add its content to it.
    for (QWidget *&holder : m_pageHolders) {
        holder = new QWidget(m_pages);
        column(holder);
        m_pages->addWidget(holder);
    }
    m_customTab = m_pageHolders[2];
    // The third builder stays empty until setCustomTabContent supplies one; until then that tab
    // shows a bare holder.
    m_pageBuilders[0] = [this](QWidget *holder) {
        holder->layout()->addWidget(scrollColumn(holder, &ProjectorControlPanel::buildCommandsTab));
    };
    m_pageBuilders[1] = [this](QWidget *holder) {
        holder->layout()->addWidget(scrollColumn(holder, &ProjectorControlPanel::buildSettingsTab));
    };
    layout->addWidget(m_pages, 1);
    // Connected after the tabs were added, so the bar's own choice of its first tab is not heard
    // here. That is why the constructor calls showPage(0) itself.
    connect(m_tabs, &QTabBar::currentChanged, this, &ProjectorControlPanel::showPage);

    // Seeds the set that followWorkspace later keeps up to date change by change.
    for (const core::ProjectorNode &node : m_workspace.state()) {
        if (node.isSelected)
            m_selectedIds.insert(node.id);
    }
    connect(&m_workspace, &core::WorkspaceNotifier::changesPublished, this, &ProjectorControlPanel::followWorkspace);
    connect(m_state, &ProjectorControlPanelNotifier::changed, this, &ProjectorControlPanel::refresh);
    retranslate();
    showPage(0);
}

// Stores the builder for the third tab and runs it at once if that tab is already showing;
// otherwise it waits for the first visit. The builder receives a holder that already has its
// layout.
void ProjectorControlPanel::setCustomTabContent(std::function<void(QWidget *tab)> build)
{
    m_pageBuilders[2] = std::move(build);
    if (m_pages->currentIndex() == 2)
        showPage(2);
}

void ProjectorControlPanel::showPage(int index)
{
    if (index < 0 || index >= int(m_pageHolders.size()))
        return;
    // The exchange empties the slot before the builder runs, so a tab is built once, and a later
    // visit only switches the page.
    if (auto build = std::exchange(m_pageBuilders[std::size_t(index)], nullptr))
        buildUpToDate([&] { build(m_pageHolders[std::size_t(index)]); });
    m_pages->setCurrentIndex(index);
}

// Runs a builder, then applies texts, enabled state and followers to the parts it added. Without
// this a part built late would stay blank and out of step until the next retranslate or refresh.
void ProjectorControlPanel::buildUpToDate(const std::function<void()> &build)
{
    // The sizes before the build mark where the new entries begin. With 10 texts before and 14
    // after, only entries 10 to 13 are applied.
    const qsizetype texts = m_texts.size();
    const qsizetype followers = m_followers.size();
    const qsizetype controls = m_sendingControls.size();
    build();
    // Copies: a follower may build more parts, which adds to the lists.
    const auto &messages = Messages::of(this);
    for (qsizetype i = texts; i < m_texts.size(); ++i) {
        const Refresher apply = m_texts.at(i);
        apply(messages);
    }
    for (qsizetype i = controls; i < m_sendingControls.size(); ++i)
        m_sendingControls.at(i)->setEnabled(m_commandsEnabled);
    // The size is read again on each pass because a follower can open a section and so add
    // followers. The nested call has already run those, and this loop runs them again, so a
    // follower must give the same result when repeated.
    for (qsizetype i = followers; i < m_followers.size(); ++i) {
        const std::function<void()> follow = m_followers.at(i);
        follow();
    }
}

QScrollArea *ProjectorControlPanel::scrollColumn(QWidget *parent, QWidget *(ProjectorControlPanel::*build)(QWidget *))
{
    auto *scroll = new QScrollArea(parent);
    // The content takes the width of the viewport, so it has to fit the panel's width; only its
    // height can scroll.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->viewport()->setAutoFillBackground(false);
    // Built where the area keeps it, so that it is not styled a second time on the way in.
    QWidget *content = (this->*build)(scroll->viewport());
    content->setAutoFillBackground(false);
    scroll->setWidget(content);
    return scroll;
}

// The power buttons are in plain view, while the groups below fold. Each section gets a state flag
// and a function that makes its body, which is called only when that flag is first seen open.
QWidget *ProjectorControlPanel::buildCommandsTab(QWidget *parent)
{
    auto *tab = new QWidget(parent);
    auto *layout = column(tab, Metrics::rowSpacing);
    layout->setContentsMargins(
        Metrics::columnMargin, Metrics::columnMargin, Metrics::columnMargin, Metrics::columnMargin);

    layout->addWidget(subHeader([](const Messages &m) { return m.power(); }, tab));
    layout->addWidget(buttonPair([](const Messages &m) { return m.turnOn(); }, QString(ntcontrol::powerOn),
        [](const Messages &m) { return m.standby(); }, QString(ntcontrol::standby), tab));

    layout->addWidget(
        section([](const Messages &m) { return m.shutter(); }, &ProjectorControlPanelState::shutterExpanded,
            [this](QWidget *box) {
                return buttonPair([](const Messages &m) { return m.open(); }, QString(ntcontrol::shutterOpen),
                    [](const Messages &m) { return m.close(); }, QString(ntcontrol::shutterClose), box);
            },
            tab));

    layout->addWidget(
        section([](const Messages &m) { return m.onScreenMenu(); }, &ProjectorControlPanelState::osdExpanded,
            [this](QWidget *box) {
                return buttonPair([](const Messages &m) { return m.turnOn(); }, QString(ntcontrol::osdOn),
                    [](const Messages &m) { return m.turnOff(); }, QString(ntcontrol::osdOff), box);
            },
            tab));

    layout->addWidget(section([](const Messages &m) { return m.inputSource(); },
        &ProjectorControlPanelState::inputExpanded, [this](QWidget *box) { return inputButtons(box); }, tab));
    layout->addWidget(section([](const Messages &m) { return m.lensShift(); },
        &ProjectorControlPanelState::lensShiftExpanded, [this](QWidget *box) { return lensShiftBody(box); }, tab));
    layout->addWidget(section([](const Messages &m) { return m.focus(); }, &ProjectorControlPanelState::focusExpanded,
        [this](
            QWidget *box) { return focusZoomPad([](const Messages &m) { return m.focus(); }, LensItem::focus, box); },
        tab));
    layout->addWidget(section([](const Messages &m) { return m.zoom(); }, &ProjectorControlPanelState::zoomExpanded,
        [this](QWidget *box) { return focusZoomPad([](const Messages &m) { return m.zoom(); }, LensItem::zoom, box); },
        tab));
    layout->addWidget(section([](const Messages &m) { return m.testPattern(); },
        &ProjectorControlPanelState::testPatternExpanded, [this](QWidget *box) { return testPatternBody(box); }, tab));

    // Takes up the spare height, so the rows stay together at the top of a tall panel.
    layout->addStretch(1);
    return tab;
}

QWidget *ProjectorControlPanel::inputButtons(QWidget *parent)
{
    auto *inputs = new QWidget(parent);
    auto *inputRow = new QHBoxLayout(inputs);
    inputRow->setContentsMargins(0, 0, 0, 0);
    inputRow->setSpacing(Metrics::pairSpacing);
    for (const CommandOption &input : inputQuickButtons()) {
        // The name comes from the table and not from the messages, so it is set once and needs no
        // entry in m_texts.
        auto *button = new QPushButton(widgets::escapedMnemonic(input.name), inputs);
        button->setObjectName(u"command:"_s + input.command);
        button->setStyleSheet(u"QPushButton { padding: 5px 2px; }"_s);
        // The command is copied into the closure, so a click does not depend on the table entry
        // that the loop refers to.
        connect(button, &QPushButton::clicked, this, [this, command = input.command] { m_state->send(command); });
        sending(button);
        inputRow->addWidget(button, 1);
    }
    return inputs;
}

QWidget *ProjectorControlPanel::lensShiftBody(QWidget *parent)
{
    auto *lens = new QWidget(parent);
    auto *lensColumn = column(lens);
    auto *crossRow = new QHBoxLayout;
    crossRow->addStretch(1);
    crossRow->addWidget(lensCross(lens));
    crossRow->addStretch(1);
    lensColumn->addLayout(crossRow);
    lensColumn->addSpacing(Metrics::crossToButtons);
    lensColumn->addWidget(buttonPair([](const Messages &m) { return m.reset(); }, QString(ntcontrol::lensHome),
        [](const Messages &m) { return m.calibrate(); }, QString(ntcontrol::lensCalibrate), lens));
    // This column was made without spacing, so the gaps between its parts are added one by one.
    lensColumn->addSpacing(Metrics::rowSpacing);
    // The empty label leaves out the caption above the drop-down.
    lensColumn->addWidget(dropdownRow(
        u"lensType"_s, nullptr, [](const Messages &) { return lensTypeOptions(); },
        &ProjectorControlPanelState::lensTypeCommand, Metrics::lensMenuWidth, false, lens));
    return lens;
}

QWidget *ProjectorControlPanel::testPatternBody(QWidget *parent)
{
    auto *patterns = new QWidget(parent);
    auto *patternColumn = column(patterns, Metrics::rowSpacing);
    auto *off = new QPushButton(patterns);
    off->setObjectName(u"command:"_s + QString(ntcontrol::testPatternOff));
    m_texts << [off](const Messages &m) { off->setText(widgets::escapedMnemonic(m.close())); };
    connect(off, &QPushButton::clicked, this, [this] { m_state->send(QString(ntcontrol::testPatternOff)); });
    sending(off);
    patternColumn->addWidget(off);
    patternColumn->addWidget(favoritesRow(patterns));
    patternColumn->addWidget(dropdownRow(
        u"testPattern"_s, nullptr, [](const Messages &m) { return testPatternOptions(m); },
        &ProjectorControlPanelState::selectedTestPattern, Metrics::wideMenuWidth, true, patterns));
    return patterns;
}

// Choosing an entry in one of these drop-downs only records it in the state; the Send button
// beside it sends it. The Quad Pixel Drive buttons send at once.
QWidget *ProjectorControlPanel::buildSettingsTab(QWidget *parent)
{
    auto *tab = new QWidget(parent);
    auto *layout = column(tab, Metrics::rowSpacing);
    layout->setContentsMargins(
        Metrics::columnMargin, Metrics::columnMargin, Metrics::columnMargin, Metrics::columnMargin);
    layout->addWidget(subHeader([](const Messages &m) { return m.system(); }, tab));
    layout->addWidget(dropdownRow(
        u"pictureMode"_s, [](const Messages &m) { return m.pictureMode(); },
        [](const Messages &m) { return pictureModeOptions(m); }, &ProjectorControlPanelState::pictureModeCommand,
        Metrics::lensMenuWidth, false, tab));
    layout->addWidget(dropdownRow(
        u"backColor"_s, [](const Messages &m) { return m.backColor(); },
        [](const Messages &m) { return backColorOptions(m); }, &ProjectorControlPanelState::backColorCommand,
        Metrics::lensMenuWidth, false, tab));
    layout->addWidget(dropdownRow(
        u"startupLogo"_s, [](const Messages &m) { return m.startupLogo(); },
        [](const Messages &m) { return startupLogoOptions(m); }, &ProjectorControlPanelState::startupLogoCommand,
        Metrics::lensMenuWidth, false, tab));
    layout->addWidget(dropdownRow(
        u"projectionMethod"_s, [](const Messages &m) { return m.projectionMethod(); },
        [](const Messages &m) { return projectionMethodOptions(m); },
        &ProjectorControlPanelState::projectionMethodCommand, Metrics::wideMenuWidth, false, tab));
    layout->addWidget(subHeader([](const Messages &m) { return m.shutterSettings(); }, tab));
    layout->addWidget(dropdownRow(
        u"fadeIn"_s, [](const Messages &m) { return m.fadeIn(); },
        [](const Messages &) { return shutterFadeInOptions(); }, &ProjectorControlPanelState::shutterFadeInCommand,
        Metrics::lensMenuWidth, false, tab));
    layout->addWidget(dropdownRow(
        u"fadeOut"_s, [](const Messages &m) { return m.fadeOut(); },
        [](const Messages &) { return shutterFadeOutOptions(); }, &ProjectorControlPanelState::shutterFadeOutCommand,
        Metrics::lensMenuWidth, false, tab));
    layout->addWidget(subHeader([](const Messages &m) { return m.quadPixelDrive(); }, tab));
    layout->addWidget(buttonPair([](const Messages &m) { return m.turnOn(); }, QString(ntcontrol::quadPixelDriveOn),
        [](const Messages &m) { return m.turnOff(); }, QString(ntcontrol::quadPixelDriveOff), tab));
    layout->addStretch(1);
    return tab;
}

QWidget *ProjectorControlPanel::subHeader(Text title, QWidget *parent)
{
    auto *header = new QWidget(parent);
    header->setObjectName(u"subHeader"_s);
    auto *row = new QHBoxLayout(header);
    // The column's row spacing follows this margin: 8 + 8 gives the 16 of headerGapBelow. In
    // focusZoomPad the column has no spacing, so the gap there is 8.
    row->setContentsMargins(0, 0, 0, Metrics::headerGapBelow - Metrics::rowSpacing);
    row->setSpacing(Metrics::rowSpacing);
    auto *label = widgets::makePlainLabel({}, header, 0, QFont::Bold);
    row->addWidget(label);
    row->addWidget(widgets::makeDivider(header), 1);
    m_texts << [this, label, title = std::move(title)](const Messages &m) {
        label->setText(title(m));
        paintAccent(label, this);
    };
    return header;
}

// Makes a header that folds and unfolds a body. A press only flips the flag in the notifier; the
// follower below reads the flag and changes the arrow and the body. A closed body is hidden and
// not destroyed, so its widgets stay valid for the three lists.
QWidget *ProjectorControlPanel::section(Text title, ProjectorControlPanelNotifier::SectionFlag flag,
    std::function<QWidget *(QWidget *box)> makeBody, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *layout = column(box);
    auto *header = new ClickableRow([this, flag] { m_state->toggleSection(flag); }, box);
    header->setObjectName(u"sectionHeader"_s);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 2, 0, 2);
    row->setSpacing(Metrics::rowSpacing);
    auto *arrow = new QLabel(header);
    auto *label = widgets::makePlainLabel({}, header, 0, QFont::Bold);
    row->addWidget(arrow);
    row->addWidget(label);
    row->addWidget(widgets::makeDivider(header), 1);
    layout->addWidget(header);
    layout->addSpacing(Metrics::rowSpacing);

    m_texts << [this, label, title = std::move(title)](const Messages &m) {
        label->setText(title(m));
        paintAccent(label, this);
    };
    // The body is built the first time the section opens.
    auto body = std::make_shared<QWidget *>(nullptr);
    // The body pointer is shared because refresh and buildUpToDate run copies of this function.
    // With a pointer in each copy, one copy would not know that another had built the body, and
    // would build it again.
    m_followers << [this, flag, arrow, box, layout, body, makeBody = std::move(makeBody)] {
        const bool open = m_state->state().*flag;
        const QString icon = open ? u"lens_shift/up_slow"_s : u"lens_shift/down_slow"_s;
        arrow->setPixmap(widgets::iconPixmap(
            icon, widgets::ThemeRoles::of(this).primary, Metrics::headerIconSize, arrow->devicePixelRatioF()));
        // A section that starts open is built on the follower's first run, and a closed one on the
        // first refresh after it opens. The inner buildUpToDate brings the new body's texts and
        // buttons up to date before it is shown.
        if (open && !*body) {
            buildUpToDate([&] {
                *body = makeBody(box);
                layout->addWidget(*body);
            });
        }
        if (*body)
            (*body)->setVisible(open);
    };
    return box;
}

// Two buttons of equal width, each sending its own command when clicked. Labels are functions and
// not strings, so that a language change can ask for them again.
QWidget *ProjectorControlPanel::buttonPair(
    Text firstLabel, QString firstCommand, Text secondLabel, QString secondCommand, QWidget *parent)
{
    auto *pair = new QWidget(parent);
    auto *row = new QHBoxLayout(pair);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Metrics::pairSpacing);
    const auto add = [&](Text label, QString command) {
        auto *button = new QPushButton(pair);
        // The name takes the command before the connection below moves it away, so these two steps
        // must keep their order.
        button->setObjectName(u"command:"_s + command);
        m_texts << [button, label = std::move(label)](
                       const Messages &m) { button->setText(widgets::escapedMnemonic(label(m))); };
        connect(button, &QPushButton::clicked, this, [this, command = std::move(command)] { m_state->send(command); });
        sending(button);
        row->addWidget(button, 1);
    };
    add(std::move(firstLabel), std::move(firstCommand));
    add(std::move(secondLabel), std::move(secondCommand));
    return pair;
}

// A square arrow button. The direction only picks the picture and the command is passed
// separately, so the focus and zoom pads can use the same arrows as the lens shift.
QWidget *ProjectorControlPanel::lensArrow(
    LensDirection iconDirection, LensSpeed speed, QString command, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setFixedSize(Metrics::arrowSide, Metrics::arrowSide);
    button->setIconSize(QSize(Metrics::arrowIconSize, Metrics::arrowIconSize));
    // A style sheet's min-height sets the button's minimum itself and would undo the fixed size,
    // so the square is spelled out here too (the side inside the 1 px border).
    constexpr int inside = Metrics::arrowSide - 2;
    button->setStyleSheet(u"QPushButton { padding: 0px; border-width: 1px; min-width: %1px; max-width: %1px;"
                          " min-height: %1px; max-height: %1px; }"_s.arg(inside));
    button->setObjectName(u"command:"_s + command);
    const QString icon = assetIconName(lensArrowAsset(iconDirection, speed));
    // The icon is drawn in the theme's text colour, so it belongs in m_texts, which runs on a
    // palette change as well as on a language change.
    m_texts <<
        [this, button, icon](const Messages &) { button->setIcon(arrowIcon(icon, this, Metrics::arrowIconSize)); };
    connect(button, &QPushButton::clicked, this, [this, command = std::move(command)] {
        // The guard drops presses while one is out.
        m_state->sendWithBusyGuard(command);
    });
    sending(button);
    return button;
}

QWidget *ProjectorControlPanel::lensCross(QWidget *parent)
{
    // Drawn by hand: the vertical arrows are wider than the gap between the horizontal ones,
    // which a grid cannot express.
    constexpr int side = Metrics::arrowSide;
    constexpr int step = Metrics::arrowSide + Metrics::arrowSpacing;
    // With 40 px arrows and 4 px spacing the step is 44, the width 240 + 16 + 30 = 286 and the
    // height 280 + 24 = 304. The vertical arrows then stand at x = (286 - 40) / 2 = 123.
    constexpr int width = 6 * side + 4 * Metrics::arrowSpacing + Metrics::crossGap;
    constexpr int height = 7 * side + 6 * Metrics::arrowSpacing;
    constexpr int centreX = (width - side) / 2;
    auto *cross = new QWidget(parent);
    cross->setFixedSize(width, height);
    const std::array<LensSpeed, 3> outsideIn { LensSpeed::fast, LensSpeed::normal, LensSpeed::slow };
    // Works from the tips inwards, fast outside and slow at the centre. The left arrows stand at x
    // = 0, 44 and 88 and the right ones at 246, 202 and 158, which leaves 158 - 128 = 30 between
    // them. The up arrows end at y = 128 and the down arrows begin at 176; the horizontal row lies
    // between, from 132 to 172. Positions set by hand are not mirrored in a right-to-left layout.
    for (int i = 0; i < 3; ++i) {
        const LensSpeed speed = outsideIn[std::size_t(i)];
        lensArrow(
            LensDirection::up, speed, ntcontrol::lensCommand(LensItem::shiftVertical, speed, LensDirection::up), cross)
            ->move(centreX, i * step);
        lensArrow(LensDirection::down, speed,
            ntcontrol::lensCommand(LensItem::shiftVertical, speed, LensDirection::down), cross)
            ->move(centreX, height - side - i * step);
        lensArrow(LensDirection::left, speed,
            ntcontrol::lensCommand(LensItem::shiftHorizontal, speed, LensDirection::left), cross)
            ->move(i * step, 3 * step);
        lensArrow(LensDirection::right, speed,
            ntcontrol::lensCommand(LensItem::shiftHorizontal, speed, LensDirection::right), cross)
            ->move(width - side - i * step, 3 * step);
    }
    return cross;
}

QWidget *ProjectorControlPanel::focusZoomPad(Text title, LensItem item, QWidget *parent)
{
    auto *pad = new QWidget(parent);
    auto *layout = column(pad);
    layout->addWidget(subHeader(std::move(title), pad));
    // The arrows stand where they point, as the lens shift's do, in every language: the left
    // ones at the left.
    auto *arrows = new QWidget(pad);
    arrows->setLayoutDirection(Qt::LeftToRight);
    auto *row = new QHBoxLayout(arrows);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Metrics::arrowSpacing);
    // Left of the stretch the speeds run from fast to slow and right of it from slow to fast, so
    // the fastest arrows are at the outer ends, as in the lens cross.
    for (const LensSpeed speed : { LensSpeed::fast, LensSpeed::normal, LensSpeed::slow })
        row->addWidget(
            lensArrow(LensDirection::left, speed, ntcontrol::lensCommand(item, speed, LensDirection::left), arrows));
    row->addStretch(1);
    for (const LensSpeed speed : { LensSpeed::slow, LensSpeed::normal, LensSpeed::fast })
        row->addWidget(
            lensArrow(LensDirection::right, speed, ntcontrol::lensCommand(item, speed, LensDirection::right), arrows));
    layout->addWidget(arrows);
    return pad;
}

// A drop-down with a Send button, tied to one command field of the state. Choosing an entry writes
// its command to the field, and the notifier's changed signal brings showSelection, which selects
// the entry matching the field. The state decides what is shown, not the combo box. Each entry
// shows the option's name and carries its command as data.
QWidget *ProjectorControlPanel::dropdownRow(const QString &name, Text label,
    std::function<OptionTable(const Messages &)> options, ProjectorControlPanelNotifier::CommandField field,
    int menuWidth, bool withIcons, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *layout = column(box, Metrics::labelGap);
    if (label) {
        auto *caption = new QLabel(box);
        caption->setTextFormat(Qt::PlainText);
        caption->setFont(widgets::withRelativeSize(caption->font(), caption->font(), 0.9));
        layout->addWidget(caption);
        m_texts << [this, caption, label = std::move(label)](const Messages &m) {
            caption->setText(label(m));
            paintText(caption, widgets::ThemeRoles::of(this).secondaryText);
        };
    }
    auto *row = new QHBoxLayout;
    row->setSpacing(Metrics::rowSpacing);
    auto *combo = new QComboBox(box);
    combo->setObjectName(name);
    combo->setEditable(false);
    combo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The box is sized for a few characters and not for its longest entry, so a long name cannot
    // push the row beyond the fixed panel width. The opened list gets its own, wider minimum
    // below.
    combo->setMinimumContentsLength(4);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->view()->setMinimumWidth(menuWidth);
    // The choice sends nothing, but a wheel scrolling the panel must not change it on the way.
    widgets::takeWheelOnlyWithFocus(combo);
    if (withIcons)
        combo->setIconSize(QSize(Metrics::dropdownIconSize, Metrics::dropdownIconSize));
    auto *send = new QPushButton(box);
    send->setObjectName(name + u"Send"_s);
    row->addWidget(combo, 1);
    row->addWidget(send);
    layout->addLayout(row);

    connect(combo, &QComboBox::activated, this,
        [this, combo, field](int index) { m_state->choose(field, combo->itemData(index).toString()); });
    // Reads the field at the moment of the click, so it sends the current choice and not the one
    // from when the row was built.
    connect(send, &QPushButton::clicked, this, [this, field] { m_state->send(m_state->state().*field); });
    // Only the button depends on a selected projector; an entry can be chosen without one.
    sending(send);

    // Finds the entry by its command. A command that is not in the list gives -1, which leaves the
    // box without a selection.
    const auto showSelection = [this, combo, field] {
        const QSignalBlocker blocker(combo);
        combo->setCurrentIndex(combo->findData(m_state->state().*field));
    };
    // Refills the whole list, since the names of the options can change with the language.
    // Clearing loses the selection, so showSelection has to come last.
    m_texts << [combo, send, options = std::move(options), withIcons, showSelection](const Messages &m) {
        send->setText(widgets::escapedMnemonic(m.send()));
        const QSignalBlocker blocker(combo);
        combo->clear();
        for (const CommandOption &option : options(m)) {
            QIcon icon;
            if (withIcons) {
                if (const auto picture = testPatternIcon(option.command, combo->devicePixelRatioF()))
                    icon = QIcon(*picture);
            }
            combo->addItem(icon, option.name, option.command);
        }
        showSelection();
    };
    // The same function also runs on each refresh, where the list stays and only the selection may
    // have moved.
    m_followers << showSelection;
    return box;
}

// Creates one widget for each favourite slot. The slots take no part in m_texts or
// m_sendingControls: their names and their ability to send are both in the model that the follower
// hands them.
QWidget *ProjectorControlPanel::favoritesRow(QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Metrics::favoriteSpacing);
    for (std::size_t i = 0; i < m_slots.size(); ++i) {
        // Reads the member on each call and not once, so a check put there later takes effect.
        m_slots[i] = new TestPatternFavoriteSlot([this] { return m_controlKeyPressed(); }, row);
        m_slots[i]->setObjectName(u"favoriteSlot%1"_s.arg(i));
        layout->addWidget(m_slots[i], 1);
    }
    // Looks up the messages on each run. That covers a language change too, because retranslate
    // ends with refresh.
    m_followers << [this] {
        const auto &messages = Messages::of(this);
        for (std::size_t i = 0; i < m_slots.size(); ++i)
            m_slots[i]->apply(slotModel(i, messages));
    };
    return row;
}

// Describes what a slot shows and can do at this moment. A filled slot can be cleared, and sends
// only while a projector is selected. An empty slot offers to store the selected pattern if
// canStoreFavorite allows it, and otherwise the model stays empty. The index must be valid for the
// state's favourites as well as for m_slots.
FavoriteSlotModel ProjectorControlPanel::slotModel(std::size_t index, const Messages &messages) const
{
    const ProjectorControlPanelState &state = m_state->state();
    const OptionTable names = testPatternOptions(messages);
    FavoriteSlotModel model;
    model.code = state.testPatternFavorites[index];
    if (model.code) {
        model.label = optionName(names, *model.code);
        model.onClear = [this, index] { m_state->clearFavorite(index); };
        if (m_commandsEnabled)
            model.onSend = [this, code = *model.code] { m_state->send(code); };
    } else if (canStoreFavorite(state.testPatternFavorites, index, state.selectedTestPattern)) {
        // A pattern without a name in the table is offered under its command.
        model.storeLabel = optionName(names, state.selectedTestPattern).value_or(state.selectedTestPattern);
        model.onStore = [this, index] { m_state->storeFavorite(index); };
    }
    return model;
}

// Registers a control that is usable only while a projector is selected. Nothing here takes an
// entry out again, so the control must live as long as the panel.
void ProjectorControlPanel::sending(QWidget *control)
{
    m_sendingControls << control;
}

// Brings what is built into line with the workspace and the notifier's state. It works out afresh
// whether a projector is selected and does not rely on m_selectedIds.
void ProjectorControlPanel::refresh()
{
    const auto &nodes = m_workspace.state();
    const bool enabled
        = std::any_of(nodes.cbegin(), nodes.cend(), [](const core::ProjectorNode &node) { return node.isSelected; });
    const bool enabledChanged = enabled != m_commandsEnabled;
    // Stored before the followers run, because slotModel and buildUpToDate read it from there.
    m_commandsEnabled = enabled;
    for (QWidget *control : std::as_const(m_sendingControls))
        control->setEnabled(enabled);
    // A copy: a follower may build a part, whose followers it runs itself.
    const QList<std::function<void()>> followers = m_followers;
    for (const auto &follow : followers)
        follow();
    // Comes last, so that a listener finds the panel already updated.
    if (enabledChanged)
        Q_EMIT commandsEnabledChanged(enabled);
}

// Only whether anything is selected matters here; a status read of a projector does not.
void ProjectorControlPanel::followWorkspace(const core::WorkspaceChange &change)
{
    // After a change to the list the set is filled anew from the nodes visited below; otherwise
    // only the ids in the change are touched.
    if (change.listChanged)
        m_selectedIds.clear();
    m_workspace.forEachChanged(change, [this](const core::ProjectorNode &node) {
        if (node.isSelected)
            m_selectedIds.insert(node.id);
        else
            m_selectedIds.remove(node.id);
    });
    if (!change.listChanged) {
        // Removed projectors leave the selection too.
        for (const QString &id : change.projectorIds) {
            if (!m_workspace.find(id))
                m_selectedIds.remove(id);
        }
    }
    // True only when the stored flag no longer fits the set: nothing selected but commands
    // enabled, or the reverse. Going from two selected projectors to one leaves both sides
    // different, so no refresh runs.
    if (m_selectedIds.isEmpty() == m_commandsEnabled)
        refresh();
}

// Applies texts and theme colours, then refreshes. The refresh must follow, as the section arrows
// and the favourite slots take their colour or names in followers.
void ProjectorControlPanel::retranslate()
{
    const auto &messages = Messages::of(this);
    // Runs the list in place, unlike refresh, so an entry in m_texts must not build parts or add
    // to the list.
    for (const auto &apply : std::as_const(m_texts))
        apply(messages);
    refresh();
}

void ProjectorControlPanel::changeEvent(QEvent *event)
{
    // A palette change takes the same path because label colours and arrow icons are fixed when
    // they are applied and do not follow the palette by themselves.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        retranslate();
    QWidget::changeEvent(event);
}

void ProjectorControlPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Fills the one pixel column that the constructor's left margin keeps free of children.
    painter.fillRect(QRect(0, 0, 1, height()), widgets::ThemeRoles::of(this).line);
}

} // namespace panels
