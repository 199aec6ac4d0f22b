/*
 * Drives the projector control panel through its real widgets against two simulated projectors and
 * compares the commands they received with the ones expected. Qt Test runs init() and cleanup()
 * around each test function and each data row; addProjectors() then fills the store and builds the
 * panel, and openEverything() builds the sections and tabs whose controls a test looks up. A
 * selection change reaches the panel after control returns to the event loop, and replies come
 * later still, so such results are awaited with the QTRY macros. Application-wide settings a test
 * changes are put back by that test.
 */
#include "core/ntcontrol_commands.h"
#include "core/user_file.h"
#include "core/workspace_notifier.h"
#include "l10n/app_localizations.h"
#include "panels/ui/projector_control_panel.h"
#include "sim/projector/fake_projector.h"
#include "tests/support/wheel_turn.h"
#include "tests/support/workspace_harness.h"
#include "widgets/hover_tooltip.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <numeric>

using namespace Qt::StringLiterals;
using panels::ProjectorControlPanel;
using panels::ProjectorControlPanelState;

namespace {

// What a projector was told, without the status queries that the store makes on its own.
QStringList sentCommands(const testing::FakeProjector &fake)
{
    QStringList commands;
    for (const QString &command : fake.commands()) {
        // The first letter decides: a command such as "QVX:..." is dropped, while "PON" and
        // "OTS:78" stay. Order and repeats are kept, because tests count repeats to detect a
        // command sent twice.
        if (!command.startsWith(u'Q'))
            commands << command;
    }
    return commands;
}

} // namespace

class TestProjectorControlPanel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void sendingControlsFollowTheSelection();
    void buttonsSendTheirCommand_data();
    void buttonsSendTheirCommand();
    void dropdownChoiceSendsOnlyFromItsButton_data();
    void dropdownChoiceSendsOnlyFromItsButton();
    void wheelChangesAChoiceOnlyWithTheFocus_data();
    void wheelChangesAChoiceOnlyWithTheFocus();
    void arrowsDropPressesWhileOneIsOut();
    void arrowsStaySquare_data();
    void arrowsStaySquare();
    void arrowsStandWhereTheyPoint_data();
    void arrowsStandWhereTheyPoint();
    void guardedSendOutlivesThePanel();
    void favoriteSlots();
    void languageSwitchRenamesCatalogueEntries();
    void captionsAreSmallerUnderThePixelSizedAppFont();
    void headingsOfAHiddenTabFollowAThemeChange();

private:
    // Gives null after a warning with the name. Callers that use the result directly need the
    // control to exist already, so openEverything() has to come first for anything in a closed
    // section or an unvisited tab.
    QPushButton *button(const QString &objectName) const
    {
        auto *found = m_panel->findChild<QPushButton *>(objectName);
        if (!found)
            qWarning("no button %s", qPrintable(objectName));
        return found;
    }
    // A command button's object name is "command:" followed by the exact text it sends, so "OSH:1"
    // finds the button named "command:OSH:1".
    QPushButton *commandButton(const QString &command) const { return button(u"command:"_s + command); }
    // Call it once per test, with a count of at most 2, the size of the fleet made in init().
    void addProjectors(int count, bool selected);
    // Sections and tabs are built when first opened: opens every section and visits every tab.
    void openEverything();
    // The shared flag behind the lens arrows: set while a press is out, cleared when that send is
    // finished.
    bool busy() const { return m_panel->panelState().state().isBusy; }

    std::unique_ptr<l10n::LocalizationScope> m_scope;
    std::unique_ptr<testing::WorkspaceHarness> m_harness;
    std::unique_ptr<testing::FakeFleet> m_fleet;
    std::unique_ptr<QTemporaryDir> m_dir;
    // Becomes null by itself when a test deletes the panel, so the delete in cleanup() then does
    // nothing.
    QPointer<ProjectorControlPanel> m_panel;
    // Stands for the Control key. The panel's probe reads it at each call, so a test can flip it
    // after the panel is built.
    bool m_controlHeld = false;
};

void TestProjectorControlPanel::init()
{
    // Expected texts such as "Focus\nCtrl+Click to remove" are English, so the locale is fixed
    // before a panel is built.
    m_scope = std::make_unique<l10n::LocalizationScope>(l10n::AppLocale { u"en"_s, {}, {} });
    m_harness = std::make_unique<testing::WorkspaceHarness>();
    m_fleet = std::make_unique<testing::FakeFleet>(2);
    QVERIFY(m_fleet->isListening());
    // A new directory for each run keeps favourites stored by one test from turning up in the
    // next.
    m_dir = std::make_unique<QTemporaryDir>();
    // One test object serves all functions and rows, so the flag has to be reset by hand.
    m_controlHeld = false;
}

void TestProjectorControlPanel::cleanup()
{
    // The panel was built on the harness's service and therefore goes first, then the harness,
    // then the projectors it talked to.
    delete m_panel.data();
    m_harness.reset();
    m_fleet.reset();
    m_dir.reset();
    m_scope.reset();
}

void TestProjectorControlPanel::addProjectors(int count, bool selected)
{
    QList<core::ProjectorNode> nodes;
    for (int i = 0; i < count; ++i) {
        // Node "p0" belongs to the projector at index 0 and "p1" to the one at index 1; tests use
        // these ids to select a projector and the indexes to read what it received.
        nodes << testing::projectorNodeFor(
            m_fleet->at(i), u"p%1"_s.arg(i), core::ConnectionStatus::connected, selected);
    }
    m_harness->store().setProjectors(nodes);
    // The panel has no parent, so cleanup() has to delete it. A test that wants stored favourites
    // at the start writes favorites.json before this point.
    m_panel = new ProjectorControlPanel(m_harness->service(), m_dir->filePath(u"favorites.json"_s));
    m_panel->setControlKeyProbe([this] { return m_controlHeld; });
    m_panel->resize(ProjectorControlPanel::panelWidth, 900);
    m_panel->show();
}

void TestProjectorControlPanel::sendingControlsFollowTheSelection()
{
    addProjectors(2, false);
    QVERIFY(!m_panel->commandsEnabled());
    const QStringList sending { u"command:PON"_s, u"command:OSH:1"_s, u"command:IIS:DVI"_s,
        u"command:VXX:LNSI3=+00200"_s, u"command:VXX:LNSI4=+00000"_s, u"command:VXX:LNSI1=+00001"_s,
        u"command:OTS:00"_s, u"command:VXX:QPDI1=+00000"_s, u"pictureModeSend"_s, u"testPatternSend"_s };

    // What stays usable without a selection: sections, choices, storing a favourite.
    const auto shutterShown = [this] {
        // A section that was never opened has no button at all, and one that was closed again may
        // still have a hidden one. Both count as not shown.
        const QPushButton *close = m_panel->findChild<QPushButton *>(u"command:OSH:0"_s);
        return close && close->isVisible();
    };
    QVERIFY(!shutterShown());
    m_panel->panelState().toggleSection(&ProjectorControlPanelState::shutterExpanded);
    QVERIFY(shutterShown());
    m_panel->panelState().toggleSection(&ProjectorControlPanelState::shutterExpanded);
    QVERIFY(!shutterShown());
    // Parts built while nothing is selected start disabled.
    openEverything();
    QVERIFY(shutterShown());
    for (const QString &name : sending)
        QVERIFY2(!button(name)->isEnabled(), qPrintable(name));
    auto *picture = m_panel->findChild<QComboBox *>(u"pictureMode"_s);
    QVERIFY(picture->isEnabled());
    QCOMPARE(picture->currentData().toString(), u"VPM:STD"_s);
    // Slot 0 is empty here, and storing a favourite sends nothing, so it needs no selection.
    QVERIFY(m_panel->favoriteSlots()[0]->button()->isEnabled());

    // Created before the selection changes, so that it records exactly this one switch from
    // disabled to enabled. Selecting one of the two projectors is enough to cause it.
    QSignalSpy enabled(m_panel.data(), &ProjectorControlPanel::commandsEnabledChanged);
    m_harness->store().selectOnTap(u"p1"_s, false);
    QTRY_COMPARE(enabled.size(), 1); // the panel follows when the turn ends
    for (const QString &name : sending)
        QVERIFY2(button(name)->isEnabled(), qPrintable(name));
    m_harness->store().deselectAll();
    QTRY_VERIFY(!m_panel->commandsEnabled());
    QVERIFY(!commandButton(u"PON"_s)->isEnabled());
}

void TestProjectorControlPanel::openEverything()
{
    // Works on the panel's state rather than on header clicks. The order matters to callers:
    // controls exist and can be found by name only after this has run.
    panels::ProjectorControlPanelNotifier &state = m_panel->panelState();
    for (const auto flag : { &ProjectorControlPanelState::shutterExpanded, &ProjectorControlPanelState::osdExpanded,
             &ProjectorControlPanelState::inputExpanded, &ProjectorControlPanelState::lensShiftExpanded,
             &ProjectorControlPanelState::focusExpanded, &ProjectorControlPanelState::zoomExpanded,
             &ProjectorControlPanelState::testPatternExpanded }) {
        // A toggle would close a section that is already open, so only the closed ones are
        // toggled.
        if (!(state.state().*flag))
            state.toggleSection(flag);
    }
    QTabBar *tabs = m_panel->tabBar();
    const int shown = tabs->currentIndex();
    // Making a tab current is what builds it. The tab shown before is restored afterwards, so
    // tests still start from the page they had.
    for (int tab = 0; tab < tabs->count(); ++tab)
        tabs->setCurrentIndex(tab);
    tabs->setCurrentIndex(shown);
}

void TestProjectorControlPanel::buttonsSendTheirCommand_data()
{
    QTest::addColumn<QString>("command");
    for (const char *command : { "PON", "POF", "OSH:0", "OSH:1", "OOS:1", "OOS:0", "IIS:DVI", "IIS:HD1", "IIS:SD1",
             "IIS:DL1", "VXX:LNSI1=+00001", "VXX:LNSI0=+00001", "OTS:00", "VXX:QPDI1=+00001", "VXX:QPDI1=+00000",
             "VXX:LNSI3=+00200", "VXX:LNSI3=+00001", "VXX:LNSI2=+00101", "VXX:LNSI2=+00000", "VXX:LNSI4=+00201",
             "VXX:LNSI4=+00100", "VXX:LNSI5=+00001", "VXX:LNSI5=+00200" })
        QTest::newRow(command) << QString::fromLatin1(command);
}

void TestProjectorControlPanel::buttonsSendTheirCommand()
{
    QFETCH(QString, command);
    addProjectors(2, false);
    // The second projector is not selected: only the first is told.
    m_harness->store().selectOnTap(u"p0"_s, false);
    // The selection reaches the panel later than the store, and click() on a disabled button does
    // nothing, so the test waits here before pressing.
    QTRY_VERIFY(m_panel->commandsEnabled());
    openEverything();
    QPushButton *control = commandButton(command);
    QVERIFY(control);
    control->click();
    QTRY_COMPARE(sentCommands(m_fleet->at(0)), QStringList { command });
    QVERIFY(sentCommands(m_fleet->at(1)).isEmpty());
}

void TestProjectorControlPanel::dropdownChoiceSendsOnlyFromItsButton_data()
{
    QTest::addColumn<QString>("dropdown");
    QTest::addColumn<int>("choice"); // -1: left at its first value
    QTest::addColumn<QString>("command");
    QTest::newRow("picture mode cinema") << u"pictureMode"_s << 3 << u"VPM:CIN"_s;
    QTest::newRow("picture mode untouched") << u"pictureMode"_s << -1 << u"VPM:STD"_s;
    QTest::newRow("back colour untouched") << u"backColor"_s << -1 << u"OBC:0"_s;
    QTest::newRow("start-up logo off") << u"startupLogo"_s << 0 << u"MLO:0"_s;
    // Untouched does not mean entry 0 here: entry 0 carries MLO:0, as the row above shows, yet the
    // drop-down starts on MLO:2.
    QTest::newRow("start-up logo untouched") << u"startupLogo"_s << -1 << u"MLO:2"_s;
    QTest::newRow("projection rear auto") << u"projectionMethod"_s << 5 << u"OIL:5"_s;
    QTest::newRow("fade in untouched") << u"fadeIn"_s << -1 << u"VXX:SEFS1=0.0"_s;
    QTest::newRow("fade out 10 s") << u"fadeOut"_s << 11 << u"VXX:SEFS2=10.0"_s;
    // The entry's position is not its number in the command: index 5 carries +00009. That is why
    // the rows spell out both.
    QTest::newRow("lens type sixth") << u"lensType"_s << 5 << u"VXX:LNEI1=+00009"_s;
    QTest::newRow("lens type untouched") << u"lensType"_s << -1 << u"VXX:LNEI1=+00001"_s;
    QTest::newRow("test pattern focus") << u"testPattern"_s << 12 << u"OTS:78"_s;
    QTest::newRow("test pattern untouched") << u"testPattern"_s << -1 << u"OTS:01"_s;
}

void TestProjectorControlPanel::dropdownChoiceSendsOnlyFromItsButton()
{
    QFETCH(QString, dropdown);
    QFETCH(int, choice);
    QFETCH(QString, command);
    addProjectors(1, true);
    openEverything();
    auto *combo = m_panel->findChild<QComboBox *>(dropdown);
    QVERIFY(combo);
    if (choice >= 0) {
        // setCurrentIndex() does not emit activated(), which Qt reserves for a choice by the user,
        // so the signal is emitted by hand to let the panel take the choice.
        combo->setCurrentIndex(choice);
        Q_EMIT combo->activated(choice);
    }
    QCOMPARE(combo->currentData().toString(), command);
    button(dropdown + u"Send"_s)->click();
    // Had the choice sent too, the projector would have seen the command twice.
    QTRY_COMPARE(sentCommands(m_fleet->at(0)), QStringList { command });
    // The wait above ends as soon as the first command is in; this pause gives a second one time
    // to arrive and fail the comparison below.
    QTest::qWait(50);
    QCOMPARE(sentCommands(m_fleet->at(0)), QStringList { command });
}

void TestProjectorControlPanel::wheelChangesAChoiceOnlyWithTheFocus_data()
{
    QTest::addColumn<int>("focus"); // the reason the drop-down has the focus for, -1: it has none
    QTest::addColumn<bool>("turns");
    QTest::newRow("not focused: the panel scrolls") << -1 << false;
    QTest::newRow("focus moved by the program: the panel scrolls") << int(Qt::OtherFocusReason) << false;
    QTest::newRow("focused with Tab: the choice turns") << int(Qt::TabFocusReason) << true;
    QTest::newRow("focused with a click: the choice turns") << int(Qt::MouseFocusReason) << true;
}

void TestProjectorControlPanel::wheelChangesAChoiceOnlyWithTheFocus()
{
    QFETCH(int, focus);
    QFETCH(bool, turns);
    addProjectors(1, true);
    openEverything();
    // Short enough that the open sections scroll.
    m_panel->resize(ProjectorControlPanel::panelWidth, 400);
    auto *combo = m_panel->findChild<QComboBox *>(u"lensType"_s);
    QVERIFY(combo && combo->isVisible());
    QScrollArea *page = nullptr;
    // Climbs from the drop-down to the nearest enclosing scroll area and stops there, since that
    // is the page the wheel would move.
    for (QWidget *w = combo->parentWidget(); w && !page; w = w->parentWidget())
        page = qobject_cast<QScrollArea *>(w);
    // Without room to scroll, a wheel turn could not move the page and the test could not tell who
    // took it.
    QVERIFY(page && page->verticalScrollBar()->maximum() > 0);
    // hasFocus() is true only in the active window, so the window has to be active before the
    // focus is set and checked.
    m_panel->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_panel));
    if (focus >= 0)
        combo->setFocus(Qt::FocusReason(focus));
    QCOMPARE(combo->hasFocus(), focus >= 0);
    const QString before = m_panel->panelState().state().lensTypeCommand;

    testing::turnWheel(combo, -1);

    // One notch goes to exactly one of the two. With turns false the page has left 0 and the lens
    // type is unchanged; with turns true the page is still at 0 and the lens type differs.
    QCOMPARE(page->verticalScrollBar()->value() > 0, !turns);
    QCOMPARE(m_panel->panelState().state().lensTypeCommand != before, turns);
    QCOMPARE(combo->currentData().toString(), m_panel->panelState().state().lensTypeCommand);
    // A choice is only sent from its button.
    QCOMPARE(sentCommands(m_fleet->at(0)), QStringList());
}

void TestProjectorControlPanel::arrowsStaySquare_data()
{
    QTest::addColumn<QString>("appStyleSheet");
    QTest::newRow("no style sheet") << QString();
    // The program's theme gives every push button a minimum height and a padding.
    QTest::newRow("buttons with a minimum height")
        << u"QPushButton { border: 1px solid gray; padding: 5px 12px; min-height: 18px; }"_s;
}

// The 24 lens arrows are 40 x 40 whatever the application's style sheet says of buttons.
void TestProjectorControlPanel::arrowsStaySquare()
{
    QFETCH(QString, appStyleSheet);
    qApp->setStyleSheet(appStyleSheet);
    addProjectors(1, true);
    openEverything();
    QStringList wrong;
    int arrows = 0;
    for (const QPushButton *arrow : m_panel->findChildren<QPushButton *>()) {
        // LNSI0 and LNSI1 buttons share the prefix but are not arrows, so they are left out of the
        // count and the size check.
        if (!arrow->objectName().startsWith(u"command:VXX:LNSI"_s) || arrow->objectName().startsWith(u"command:VXX:LNSI1"_s)
            || arrow->objectName().startsWith(u"command:VXX:LNSI0"_s))
            continue;
        ++arrows;
        if (arrow->size() != QSize(40, 40))
            wrong << u"%1 %2x%3"_s.arg(arrow->objectName()).arg(arrow->width()).arg(arrow->height());
    }
    // Restored before the comparisons, because a failing QCOMPARE returns at once and would leave
    // the style sheet on for later tests.
    qApp->setStyleSheet({});
    // Three speeds in two directions make six arrows per lens item, so four items give 24. The
    // count also keeps the test from passing when no arrow was found.
    QCOMPARE(arrows, 24);
    QCOMPARE(wrong, QStringList());
}

void TestProjectorControlPanel::arrowsStandWhereTheyPoint_data()
{
    QTest::addColumn<Qt::LayoutDirection>("direction");
    QTest::newRow("left to right") << Qt::LeftToRight;
    QTest::newRow("right to left") << Qt::RightToLeft;
}

// In every language an arrow that points left stands left of one that points right, the fast
// ones outermost, for the lens shift as for focus and zoom: mirrored pads pointed their arrows
// inwards.
void TestProjectorControlPanel::arrowsStandWhereTheyPoint()
{
    QFETCH(Qt::LayoutDirection, direction);
    // Set before the panel is built, so its layouts are made in the direction under test.
    QApplication::setLayoutDirection(direction);
    addProjectors(1, true);
    openEverything();
    using core::ntcontrol::LensDirection;
    using core::ntcontrol::LensItem;
    using core::ntcontrol::LensSpeed;
    // Maps the arrow's centre to panel coordinates, so arrows inside different parent widgets can
    // be compared. A missing arrow gives -1, which the check below reports.
    const auto centreX = [this](LensItem item, LensSpeed speed, LensDirection towards) {
        QPushButton *arrow = commandButton(core::ntcontrol::lensCommand(item, speed, towards));
        return arrow ? arrow->mapTo(m_panel, arrow->rect().center()).x() : -1;
    };
    QStringList wrong;
    for (const LensItem item : { LensItem::shiftHorizontal, LensItem::focus, LensItem::zoom }) {
        // From the left: fast, normal, slow pointing left; then slow, normal, fast pointing right.
        const QList<int> xs { centreX(item, LensSpeed::fast, LensDirection::left),
            centreX(item, LensSpeed::normal, LensDirection::left), centreX(item, LensSpeed::slow, LensDirection::left),
            centreX(item, LensSpeed::slow, LensDirection::right), centreX(item, LensSpeed::normal, LensDirection::right),
            centreX(item, LensSpeed::fast, LensDirection::right) };
        // Centres such as 20, 60, 100, 140, 180, 220 pass, and the reverse order fails. is_sorted
        // also accepts equal values, so the first and last are compared to rule out six arrows on
        // one spot.
        if (xs.contains(-1) || !std::is_sorted(xs.cbegin(), xs.cend()) || xs.first() == xs.last())
            wrong << u"item %1 at %2"_s.arg(int(item)).arg(
                std::accumulate(xs.cbegin(), xs.cend(), QString(), [](QString text, int x) {
                    return text + u' ' + QString::number(x);
                }));
    }
    // Put back before the verdict, since a failing QCOMPARE returns and the direction applies to
    // the whole application.
    QApplication::setLayoutDirection(Qt::LeftToRight);
    QCOMPARE(wrong, QStringList());
}

void TestProjectorControlPanel::arrowsDropPressesWhileOneIsOut()
{
    // The delayed reply keeps the first press out while the clicks below are made.
    for (int i = 0; i < 2; ++i)
        m_fleet->at(i).setDelay(testing::FakeProjector::Step::reply, std::chrono::milliseconds(300));
    addProjectors(2, true);
    openEverything();
    const QString upFast = u"VXX:LNSI3=+00200"_s;

    commandButton(upFast)->click();
    // No event loop runs between the click and this check, so the flag has to be set within the
    // click itself.
    QVERIFY(busy());
    commandButton(upFast)->click();
    commandButton(u"VXX:LNSI4=+00000"_s)->click(); // one flag for every arrow
    // Reset and the other buttons are not held back by the arrows.
    commandButton(u"VXX:LNSI1=+00001"_s)->click();
    // The arrows do not look any different while one is out.
    QVERIFY(commandButton(upFast)->isEnabled());
    QTRY_VERIFY(!busy());
    // The reset and the arrow are sent independently and may arrive in either order, so the lists
    // are sorted. One upFast and no LNSI4 show that the two extra presses were dropped, not
    // queued.
    const auto sortedSent = [this](int i) {
        QStringList seen = sentCommands(m_fleet->at(i));
        seen.sort();
        return seen;
    };
    for (int i = 0; i < 2; ++i)
        QTRY_COMPARE(sortedSent(i), (QStringList { u"VXX:LNSI1=+00001"_s, upFast }));

    // Once the flag is cleared an arrow works again: the second accepted press brings the count to
    // 2.
    commandButton(upFast)->click();
    QTRY_VERIFY(!busy());
    QCOMPARE(sentCommands(m_fleet->at(1)).count(upFast), 2);
}

void TestProjectorControlPanel::guardedSendOutlivesThePanel()
{
    // Long enough for the panel to be deleted while the reply is still awaited.
    m_fleet->at(0).setDelay(testing::FakeProjector::Step::reply, std::chrono::milliseconds(200));
    addProjectors(1, true);
    openEverything();
    commandButton(u"VXX:LNSI5=+00100"_s)->click();
    QVERIFY(busy());
    delete m_panel.data();
    // The log entry appears after the panel is gone, so finishing a send must not depend on the
    // panel or its widgets.
    QTRY_COMPARE(m_harness->logKeys().size(), 1);
    QCOMPARE(sentCommands(m_fleet->at(0)), QStringList { u"VXX:LNSI5=+00100"_s });
}

void TestProjectorControlPanel::favoriteSlots()
{
    {
        // The inner block closes the file, and so writes it out, before the panel is given its
        // path. A place in the array is a slot: here slot 2 holds OTS:78 and the other three are
        // empty.
        QFile file(m_dir->filePath(u"favorites.json"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(R"([null,null,"OTS:78",null])");
    }
    addProjectors(1, false);
    openEverything();
    const auto &slots = m_panel->favoriteSlots();
    auto message = [&](std::size_t i) { return slots[i]->tooltip()->message(); };

    // A filled slot stays enabled without a selection, because Control+click can still clear it.
    QVERIFY(slots[2]->button()->isEnabled());
    QCOMPARE(message(2), u"Focus\nCtrl+Click to remove"_s);
    QVERIFY(slots[0]->button()->isEnabled());
    QCOMPARE(message(0), u"Save \"White\""_s);

    // The chosen pattern is already a favourite: no empty slot can take it.
    auto *patterns = m_panel->findChild<QComboBox *>(u"testPattern"_s);
    // Entry 12 is OTS:78, the pattern slot 2 already holds. Emitting the signal alone is enough,
    // as the panel goes by the index it carries.
    Q_EMIT patterns->activated(12);
    QVERIFY(!slots[0]->button()->isEnabled());
    QVERIFY(message(0).isEmpty());
    Q_EMIT patterns->activated(0);
    QVERIFY(slots[1]->button()->isEnabled());

    // Without a selection a plain press does nothing, Control clears.
    slots[2]->button()->click();
    QCOMPARE(m_panel->panelState().state().testPatternFavorites[2], u"OTS:78"_s);
    m_controlHeld = true;
    slots[2]->button()->click();
    QVERIFY(!m_panel->panelState().state().testPatternFavorites[2]);
    // The favourites are written in the background, so reading the file before the writes are done
    // could show the old content.
    QVERIFY(core::waitForUserFileWrites(std::chrono::seconds(5)));
    QFile file(m_dir->filePath(u"favorites.json"_s));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // A cleared slot is written as null rather than removed, so the other slots keep their places.
    QCOMPARE(file.readAll(), QByteArray("[null,null,null,null]"));

    // Control held on an empty slot still stores.
    slots[1]->button()->click();
    QCOMPARE(m_panel->panelState().state().testPatternFavorites[1], u"OTS:01"_s);

    m_controlHeld = false;
    m_harness->store().selectAll();
    QTRY_VERIFY(m_panel->commandsEnabled());
    slots[1]->button()->click();
    // The full list is compared, so this also proves that none of the earlier storing, clearing
    // and plain presses sent anything.
    QTRY_COMPARE(sentCommands(m_fleet->at(0)), QStringList { u"OTS:01"_s });
}

void TestProjectorControlPanel::languageSwitchRenamesCatalogueEntries()
{
    addProjectors(1, false);
    openEverything();
    auto *picture = m_panel->findChild<QComboBox *>(u"pictureMode"_s);
    auto *fade = m_panel->findChild<QComboBox *>(u"fadeIn"_s);
    Q_EMIT picture->activated(3);
    m_scope->setLocale(l10n::AppLocale { u"de"_s, {}, {} });
    // The expected names come from the German catalogue itself, so rewording a translation does
    // not break the test.
    const l10n::AppLocalizations de(l10n::CatalogueLocale::de);
    QTRY_COMPARE(picture->itemText(3), de.cinema());
    // The choice survives; fade times are the same in every language.
    QCOMPARE(picture->currentData().toString(), u"VPM:CIN"_s);
    QCOMPARE(fade->itemText(0), u"0.0s (OFF)"_s);
    QCOMPARE(m_panel->tabBar()->tabText(0), de.general());
}

// The application's font is sized in pixels, as the theme sets it.
void TestProjectorControlPanel::captionsAreSmallerUnderThePixelSizedAppFont()
{
    const QFont before = QApplication::font();
    QFont pixels = before;
    // A font sized in pixels reports a point size of -1. Deriving a caption size from that would
    // make Qt print a QFont warning, which the next lines turn into a failure.
    pixels.setPixelSize(20);
    QApplication::setFont(pixels);
    QTest::failOnWarning(QRegularExpression(u"QFont"_s));
    addProjectors(1, true);
    openEverything();
    QApplication::setFont(before);
    int captions = 0;
    // Captions are recognised by their 18 pixels against the application's 20.
    for (const QLabel *label : m_panel->findChildren<QLabel *>())
        captions += label->font().pixelSize() == 18 ? 1 : 0;
    QVERIFY(captions > 0);
}

// The System tab is not shown while the theme changes; its headings take the new colour all the same.
void TestProjectorControlPanel::headingsOfAHiddenTabFollowAThemeChange()
{
    addProjectors(1, true);
    QVERIFY(QTest::qWaitForWindowExposed(m_panel));
    // Built first, then hidden while the theme changes.
    openEverything();
    QCOMPARE(m_panel->tabBar()->currentIndex(), 0);
    const QPalette before = QApplication::palette();
    QPalette changed = before;
    // An unusual colour that shows up in a style sheet as #ff123456, with the alpha byte first, so
    // it cannot be confused with the one used before.
    changed.setColor(QPalette::Highlight, QColor(0x12, 0x34, 0x56));
    QApplication::setPalette(changed);
    // Lists the headings whose style sheet lacks the new colour. findChildren() also returns
    // hidden widgets, so the tabs not shown are covered, and an empty list means all have
    // followed.
    const auto stale = [&] {
        QStringList titles;
        QList<QWidget *> headers = m_panel->findChildren<QWidget *>(u"sectionHeader"_s);
        headers += m_panel->findChildren<QWidget *>(u"subHeader"_s);
        for (const QWidget *header : std::as_const(headers)) {
            for (const QLabel *title : header->findChildren<QLabel *>()) {
                if (!title->text().isEmpty() && !title->styleSheet().contains(u"#ff123456"_s))
                    titles << title->text();
            }
        }
        return titles;
    };
    QTRY_COMPARE(stale(), QStringList());
    // Showing the tab must not bring the old colour back, and this time no waiting is allowed.
    m_panel->findChild<QTabBar *>()->setCurrentIndex(1);
    QCOMPARE(stale(), QStringList());
    QApplication::setPalette(before);
}

// The class with Q_OBJECT is declared in this .cpp, so the generated .moc has to be included below
// it.
QTEST_MAIN(TestProjectorControlPanel)
#include "tst_ui_projector_control_panel.moc"
