/*
 * Holds the content of the user guide and the dialog that pages through it. tutorialPages() turns
 * the message catalogue into plain data, and the dialog builds widgets from that data. Navigation
 * by the step list, Back or Next ends in showPage(), which sets m_current and calls rebuild().
 * rebuild() makes the step list and the page body anew, so the constructor has to create their
 * containers and the two buttons before it calls it.
 */
#include "shell/ui/tutorial_dialog.h"

#include "l10n/app_localizations.h"
#include "shell/ui/tutorial_views.h"
#include "widgets/dialog_kit.h"
#include "widgets/outside_click.h"
#include "widgets/theme_roles.h"
#include "widgets/widget_lifetime.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace shell {

namespace {

constexpr int stepListWidth = 258;
constexpr int fullWidth = 980;
constexpr int fullHeight = 680;
// 80 px above the full width, as lowBelow is above the full height; from these sizes up the dialog
// takes its full size.
constexpr int narrowBelow = 1060;
constexpr int lowBelow = 760;
constexpr int screenMargin = 64;

// The four helpers fill TutorialBlock by position: kind, text, second text, image path, warning. A
// field added or moved in the struct must be followed here.
TutorialBlock bullet(const QString &text)
{
    return { _BlockKind::bullet, text, {}, {}, false };
}
TutorialBlock heading(const QString &text, const QString &second)
{
    return { _BlockKind::heading, text, second, {}, false };
}
TutorialBlock image(const QString &path)
{
    return { _BlockKind::image, {}, {}, path, false };
}
TutorialBlock tip(const QString &text, bool warning = false)
{
    return { _BlockKind::tip, text, {}, {}, warning };
}

} // namespace

// The order of this list is the chapter order, which the step list and the page index follow. The
// texts are copied in the catalogue's language, so a list once built does not change with the
// language. Image paths stay relative here; tutorialImageResource() makes them loadable.
QList<TutorialPage> tutorialPages(const l10n::AppLocalizations &t)
{
    return {
        { t.guideChapter1Title(), t.twoWaysEnterIpAddress(),
            { bullet(t.manualFillIpPortDefault()), bullet(t.batchAddIpRangeSuch()),
                bullet(t.autoDiscoveryClickDiscoverTick()), image(u"assets/tutorial/en_main.png"_s),
                tip(t.makeSureProjectorPoweredSame()) } },
        { t.guideChapter2Title(), t.selectOneMoreProjectorsUse(),
            { bullet(t.powerStandbyShutterClosesImage()), bullet(t.inputSourcePictureModeTest()),
                bullet(t.lensShiftFocusZoomFine()), bullet(t.statusBarLogViewShow()) } },
        { t.guideChapter3Title(), t.groupBarSitsUnderStatus(),
            { bullet(t.ctrlClickAddsMoreGroups()), bullet(t.whenThereManyGroupsBar()),
                bullet(t.manageGroupsCreatesRenamesRecolours()), image(u"assets/tutorial/en_groupbar.png"_s) } },
        { t.guideChapter4Title(), t.viewMenuSwitchesBetweenThree(),
            { bullet(t.controlBoardMainScreenMonitor()), bullet(t.pcManagerAddsLanComputers()),
                bullet(t.editSchedulesRunsPowerPower()), bullet(t.helpOscReferenceThirdParty()),
                bullet(t.editPreferencesSwitches13Interface()), image(u"assets/tutorial/en_osc.png"_s) } },
        { t.guideChapter5Title(), t.wakeLanPowersLanComputers(),
            { heading(t.enableWakeOnLan(), t.biosUefiPowerSettings()), bullet(t.restartPcPressDelDesktops()),
                bullet(t.findPowerManagementAdvancedApm()), bullet(t.wakeLanPowerPcieResume()),
                bullet(t.pressF10SaveBiosRestart()), image(u"assets/tutorial/tutorial_bios.png"_s),
                heading(t.assignAStaticIp(), t.keepTheAddressStable()), bullet(t.assignFixedIpAddressEvery()),
                bullet(t.openSettingsNetworkInternetEthernet()), bullet(t.chooseUseFollowingIpAddress()),
                bullet(t.staticIpExample()), image(u"assets/tutorial/tutorial_ipv4.png"_s),
                heading(t.networkAdapterStep(), t.magicPacketPowerSaving()), bullet(t.pressWinXOpenDevice()),
                bullet(t.wakeMagicPacketEnabled()), bullet(t.switchPowerManagementTabCheck()),
                bullet(t.allowDeviceWakeComputer()), bullet(t.onlyAllowMagicPacketWake()),
                image(u"assets/tutorial/tutorial_nic.png"_s), tip(t.sureClearAllowComputerTurn(), true) } },
    };
}

QSize tutorialDialogSize(QSize screen)
{
    // Width and height are decided apart from each other. A 1024 x 700 screen gives 960 x 636, and
    // a 1920 x 700 one gives 980 x 636.
    return { screen.width() < narrowBelow ? screen.width() - screenMargin : fullWidth,
        screen.height() < lowBelow ? screen.height() - screenMargin : fullHeight };
}

QString tutorialImageResource(const QString &assetPath)
{
    // "assets/tutorial/en_main.png" becomes ":/assets/tutorial/en_main.png", a path in the Qt
    // resource system.
    return u":/"_s + assetPath;
}

TutorialDialog::TutorialDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(u"TutorialDialog"_s);
    setModal(true);
    const auto &texts = l10n::AppLocalizations::of(this);
    setWindowTitle(texts.userGuideAlt());
    // The parent's screen comes first, so the size fits the monitor the guide opens on.
    const QScreen *screen = parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
    // With no screen at all the assumed size is 1080 x 780, above both limits, which gives the
    // full 980 x 680.
    resize(tutorialDialogSize(screen ? screen->availableSize() : QSize(fullWidth, fullHeight) + QSize(100, 100)));
    const auto roles = widgets::ThemeRoles::of(this);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(makeTutorialHeader(
        texts.userGuideAlt(), texts.addProjectorsControlGroupsPc(), [this] { reject(); }, this));
    column->addWidget(widgets::makeDivider(this));

    auto *middle = new QHBoxLayout;
    middle->setSpacing(0);
    auto *listScroll = new QScrollArea(this);
    listScroll->setObjectName(u"stepList"_s);
    listScroll->setFixedWidth(stepListWidth);
    listScroll->setWidgetResizable(true);
    listScroll->setFrameShape(QFrame::NoFrame);
    listScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The selector names this one widget, so the background and border do not spread to the
    // widgets inside it.
    listScroll->setStyleSheet(u"#stepList { background: %1; border-right: 1px solid %2; }"_s.arg(
        roles.surfaceContainerLow.name(), roles.line.name()));
    m_stepList = new QWidget(listScroll);
    m_stepList->setObjectName(u"stepListBody"_s);
    m_stepList->setStyleSheet(u"#stepListBody { background: transparent; }"_s);
    m_steps = new QVBoxLayout(m_stepList);
    m_steps->setContentsMargins(12, 14, 12, 14);
    m_steps->setSpacing(4);
    listScroll->setWidget(m_stepList);
    middle->addWidget(listScroll);
    m_body = new TutorialPageScroller(this);
    // The stretch gives the page the width that the fixed step list leaves.
    middle->addWidget(m_body, 1);
    column->addLayout(middle, 1);
    column->addWidget(widgets::makeDivider(this));

    auto *footer = new QHBoxLayout;
    footer->setContentsMargins(18, 12, 18, 12);
    footer->setSpacing(10);
    footer->addStretch(1);
    m_back = widgets::makeButton(texts.back(), widgets::ButtonVariant::outlined, this);
    m_back->setObjectName(u"back"_s);
    m_back->setMinimumSize(80, 34);
    m_next = widgets::makeButton(texts.next(), widgets::ButtonVariant::filled, this);
    m_next->setObjectName(u"next"_s);
    m_next->setMinimumSize(96, 34);
    footer->addWidget(m_back);
    footer->addWidget(m_next);
    column->addLayout(footer);
    connect(m_back, &QPushButton::clicked, this, &TutorialDialog::back);
    connect(m_next, &QPushButton::clicked, this, &TutorialDialog::next);
    // rebuild() creates the counter, as it sits in the step list that is remade each time.
    m_stepCounter = nullptr;
    rebuild();
}

void TutorialDialog::showPage(int index)
{
    // The upper bound comes from m_pages, which the rebuild() in the constructor has filled, so
    // the range is not empty here. An index of 9 with five pages shows page 4.
    m_current = std::clamp(index, 0, pageCount() - 1);
    rebuild();
}

void TutorialDialog::back()
{
    if (m_current > 0)
        showPage(m_current - 1);
}

void TutorialDialog::next()
{
    // On the last page, where the button reads Finish, the same click closes the dialog as
    // accepted.
    if (m_current + 1 < pageCount())
        showPage(m_current + 1);
    else
        accept();
}

void TutorialDialog::rebuild()
{
    // Read anew each time, so the pages follow the current language.
    const auto &texts = l10n::AppLocalizations::of(this);
    m_pages = tutorialPages(texts);
    // The chapter that was clicked may be what led here.
    widgets::discardLayoutItems(m_steps);
    for (int i = 0; i < pageCount(); ++i) {
        // Chapters before the current one count as done, whether or not they were opened: with
        // m_current at 2, steps 0 and 1 are done and 3 and 4 are still ahead.
        auto *item = new TutorialStepItem(m_pages.at(i).title, i == m_current, i < m_current, m_stepList);
        item->setObjectName(u"step%1"_s.arg(i));
        // The index is captured by value, as the loop variable is gone when the click comes.
        connect(item, &QAbstractButton::clicked, this, [this, i] { showPage(i); });
        m_steps->addWidget(item);
    }
    m_steps->addSpacing(10);
    // Pages are counted from 0 but shown from 1, so index 2 of five reads "3 / 5".
    m_stepCounter = widgets::makePlainLabel(u"%1 / %2"_s.arg(m_current + 1).arg(pageCount()), m_stepList);
    m_stepCounter->setObjectName(u"stepCounter"_s);
    m_stepCounter->setContentsMargins(6, 0, 6, 0);
    QPalette counterPalette = m_stepCounter->palette();
    counterPalette.setColor(QPalette::WindowText, widgets::ThemeRoles::of(this).secondaryText);
    m_stepCounter->setPalette(counterPalette);
    m_steps->addWidget(m_stepCounter);
    m_steps->addStretch(1);

    // The page is made as a child of the scroller, which takes it over and discards the one
    // before.
    m_body->setPage(makeTutorialPageView(m_pages.at(m_current), texts.clickToZoom(), m_body));

    m_back->setVisible(m_current > 0);
    m_back->setEnabled(m_current > 0);
    // Set on each rebuild, since going back from the last page must turn Finish into Next again.
    widgets::setButtonText(m_next, m_current + 1 == pageCount() ? texts.finish() : texts.next());
}

void TutorialDialog::open(QWidget *parent)
{
    // The dialog lives on the stack: exec() blocks until it is closed, and it is destroyed on
    // return. This static method hides QDialog::open(), which would return at once.
    TutorialDialog dialog(parent);
    widgets::closeOnOutsideClick(&dialog);
    dialog.exec();
}

} // namespace shell
