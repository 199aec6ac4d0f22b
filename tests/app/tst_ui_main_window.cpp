#include "app/standard_views.h"
#include "app/startup.h"
#include "computers/computer_providers.h"
#include "core/app_settings_notifier.h"
#include "core/event_log_notifier.h"
#include "core/projector_scan.h"
#include "core/providers.h"
#include "core/workspace_notifier.h"
#include "l10n/app_localizations.h"
#include "panels/color_adjust_session.h"
#include "panels/geometry_session.h"
#include "panels/light_output_session.h"
#include "panels/ui/color_adjust_dialog.h"
#include "panels/ui/geometry_dialog.h"
#include "panels/ui/light_output_dialog.h"
#include "shell/app_root.h"
#include "shell/main_shell.h"
#include "shell/ui/main_menu_bar.h"
#include "shell/ui/projector_canvas.h"
#include "sim/projector/fake_projector.h"
#include "sim/projector/simulated_projector.h"
#include "tests/shell/untitled_project_store.h"
#include "tests/support/canvas_fixture.h"
#include "tests/support/temporary_folders.h"
#include "tests/support/workspace_harness.h"
#include "widgets/message_bar.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// The whole window as the program builds it, with one selected projector that answers.
struct WindowUnderTest {
    WindowUnderTest()
        : providers(core::Environment { folders.folders(), std::make_shared<core::SystemClock>(),
            testing::quickLinkTimeouts(), testing::quickWorkspaceTimings() })
    {
        // Answers like a real projector, so a status pass keeps it reachable.
        projector.setResponder([this](const QString &command) { return simulated.reply(command); });
        projector.setCloseAfterReply(true);
        projector.listen();
        providers.workspaceProvider().setProjectors(
            { testing::projectorNodeFor(projector, u"p1"_s, core::ConnectionStatus::unprotected, true) });
        const shell::ShellScreens screens = app::standardScreens(providers, computerStores, opener);
        window.setCentralWidget(new shell::AppRoot(
            providers, project, screens, app::standardWorkspaceViews(providers, computerStores, opener, screens)));
        app::prepareMainWindow(window);
    }
    ~WindowUnderTest() { QApplication::setLayoutDirection(Qt::LeftToRight); }

    shell::AppRoot *root() const { return static_cast<shell::AppRoot *>(window.centralWidget()); }
    // Keys go where the keyboard focus is, as from a real keyboard.
    void press(const QKeySequence &keys)
    {
        QTest::keySequence(QApplication::focusWidget() ? QApplication::focusWidget() : &window, keys);
    }
    void chooseFromMenuBar(int menuIndex, const QString &item)
    {
        QMenuBar *bar = root()->mainShell()->menuBar()->menuBar();
        QMenu *menu = bar->actions().at(menuIndex)->menu();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
        QTRY_VERIFY(menu->isVisible());
        for (QAction *action : menu->actions()) {
            if (action->text().section(u'\t', 0, 0) == item)
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        }
        QTRY_VERIFY(!menu->isVisible());
        // A desktop gives the activation back to the window when its pop-up closes; the
        // offscreen platform does not.
        window.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &window);
    }

    testing::TemporaryFolders folders;
    core::Providers providers;
    computers::ComputerProviders computerStores { providers };
    shell::UntitledProjectStore project;
    testing::RecordingUrlOpener opener;
    testing::SimulatedProjector simulated;
    testing::FakeProjector projector;
    QMainWindow window;
};

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void canvasKeysReachTheProjector_data();
    void canvasKeysReachTheProjector();
    void oscReferenceWithoutABrowserSaysWhereThePageIs();
    void themeSwitchReachesLabelsColouredOnTheirOwn();
    void importOntoAFullCanvasIsTold();
    void adjustmentDialogsKnowWhatThePollLearned_data();
    void adjustmentDialogsKnowWhatThePollLearned();
};

enum class BeforeTheKey { nothing, viewSwitchedAndBack, panelButtonPressed, menuUsed };

void TestMainWindow::canvasKeysReachTheProjector_data()
{
    QTest::addColumn<BeforeTheKey>("before");
    QTest::newRow("at start") << BeforeTheKey::nothing;
    QTest::newRow("after Ctrl+2, Ctrl+1") << BeforeTheKey::viewSwitchedAndBack;
    QTest::newRow("after a control-panel button") << BeforeTheKey::panelButtonPressed;
    QTest::newRow("after a menu") << BeforeTheKey::menuUsed;
}

// The operator never clicked into the canvas: its keys must reach it all the same.
void TestMainWindow::canvasKeysReachTheProjector()
{
    QFETCH(BeforeTheKey, before);
    WindowUnderTest t;
    QVERIFY(QTest::qWaitForWindowActive(&t.window));
    const auto view = [&] { return t.root()->mainShell()->content()->currentView(); };
    switch (before) {
    case BeforeTheKey::nothing:
        break;
    case BeforeTheKey::viewSwitchedAndBack:
        t.press(QKeySequence(u"Ctrl+2"_s));
        QTRY_COMPARE(view(), core::WorkspaceView::monitoring);
        t.press(QKeySequence(u"Ctrl+1"_s));
        QTRY_COMPARE(view(), core::WorkspaceView::controls);
        break;
    case BeforeTheKey::panelButtonPressed: {
        auto *on = t.window.findChild<QPushButton *>(u"command:PON"_s);
        QVERIFY(on);
        QTest::mouseClick(on, Qt::LeftButton);
        QTRY_VERIFY(t.projector.commands().contains(u"PON"_s));
        break;
    }
    case BeforeTheKey::menuUsed:
        t.chooseFromMenuBar(1, l10n::AppLocalizations::of(qApp).refreshAlt());
        break;
    }
    QTest::qWait(0); // a view switch hands the focus on in the next round of events
    t.press(QKeySequence(u"I"_s));
    QTRY_VERIFY(t.projector.commands().contains(u"OSH:1"_s));
}

void TestMainWindow::oscReferenceWithoutABrowserSaysWhereThePageIs()
{
    struct NoBrowser final : platform::UrlOpener {
        bool open(const QUrl &) override { return false; }
    } noBrowser;
    testing::TemporaryFolders folders;
    core::Providers providers(core::Environment { folders.folders() });
    computers::ComputerProviders computerStores(providers);
    l10n::LocalizationScope english(l10n::AppLocale { u"en"_s, {}, {} });
    QWidget window;
    window.show();
    app::standardScreens(providers, computerStores, noBrowser).oscReference(&window);
    const QString path = QDir::toNativeSeparators(QDir(folders.folders().user).filePath(u"osc_reference.html"_s));
    QCOMPARE(widgets::currentMessageBarText(&window), u"No browser could open the OSC reference. The page is at "_s + path);
    QVERIFY(QFile::exists(path));
    QVERIFY(providers.eventLogProvider().state().isEmpty());

    // A page that cannot be written is said there and in the event log.
    QVERIFY(QDir(folders.folders().user).removeRecursively());
    QFile blocker(folders.folders().user);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    app::standardScreens(providers, computerStores, noBrowser).oscReference(&window);
    QVERIFY(widgets::currentMessageBarText(&window).startsWith(u"The OSC reference could not be written: "_s));
    QCOMPARE(providers.eventLogProvider().state().size(), 1);
    QCOMPARE(providers.eventLogProvider().state().first().message.key, u"logFileNotSaved"_s);
}

// The theme sets the application's palette and style sheet; a label given a colour of its own
// (the group bar's selection count) must take the new theme's, not keep the old one.
void TestMainWindow::themeSwitchReachesLabelsColouredOnTheirOwn()
{
    WindowUnderTest t;
    QVERIFY(QTest::qWaitForWindowExposed(&t.window));
    auto *selected = t.window.findChild<QLabel *>(u"selectedCount"_s);
    QVERIFY(selected);
    t.providers.appSettingsProvider().setThemeVariant(core::AppThemeVariant::champagne);
    QTRY_COMPARE(selected->palette().color(QPalette::WindowText).name(), u"#e8d9a8"_s);
    t.providers.appSettingsProvider().setThemeVariant(core::AppThemeVariant::blue);
    QTRY_COMPARE(selected->palette().color(QPalette::WindowText).name(), u"#22d3ee"_s);
}

void TestMainWindow::importOntoAFullCanvasIsTold()
{
    WindowUnderTest t;
    QVERIFY(QTest::qWaitForWindowExposed(&t.window));
    // The card that is there already takes the first of the grid's 441 places.
    QList<core::ProjectorEntry> entries;
    for (int i = 0; i < 443; ++i) {
        // Refused logins start no reading: nothing but the placement happens.
        entries.append(core::ProjectorEntry { u"127.0.%1.%2"_s.arg(20 + i / 200).arg(i % 200 + 1), std::nullopt,
            std::nullopt, std::nullopt, std::nullopt, core::DiscoveryStatus::authError });
    }
    core::importScanResults(t.providers.projectorService(), core::SystemClock(), entries);
    QCOMPARE(
        widgets::currentMessageBarText(&t.window), l10n::AppLocalizations::of(&t.window).projectorsPlacedOverCards(3));
}

enum class Adjustment { brightness, colour, geometry };

void TestMainWindow::adjustmentDialogsKnowWhatThePollLearned_data()
{
    QTest::addColumn<Adjustment>("adjustment");
    QTest::addColumn<bool>("rightPassword");
    // The projector takes the login answer in upper case only and refuses the lower case with
    // "20ERRA"; with a wrong password it refuses both.
    QTest::newRow("colour, upper case") << Adjustment::colour << true;
    QTest::newRow("brightness, upper case") << Adjustment::brightness << true;
    QTest::newRow("geometry, upper case") << Adjustment::geometry << true;
    QTest::newRow("colour, wrong password") << Adjustment::colour << false;
    QTest::newRow("brightness, wrong password") << Adjustment::brightness << false;
}

// One memory of each projector's answer case for every link: a dialog opened after the poll
// makes one login per query, in the case the poll found, and none at all for a password the poll
// already saw refused in both cases (some firmware locks its login after repeated refusals).
void TestMainWindow::adjustmentDialogsKnowWhatThePollLearned()
{
    QFETCH(Adjustment, adjustment);
    QFETCH(bool, rightPassword);
    WindowUnderTest t;
    t.projector.setProtected(u"admin"_s, rightPassword ? u"secret"_s : u"other"_s);
    t.projector.setDigestCase(testing::FakeProjector::DigestCase::upper);
    t.projector.setRefusal("20ERRA");
    core::ProjectorNode node = testing::projectorNodeFor(t.projector, u"p1"_s, core::ConnectionStatus::connected, true);
    node.login = u"admin"_s;
    node.password = u"secret"_s;
    t.providers.workspaceProvider().setProjectors({ node });
    QVERIFY(QTest::qWaitForWindowExposed(&t.window));
    QCoro::waitFor(t.providers.projectorService().refreshAllStatus());
    QCOMPARE(t.providers.workspaceProvider().state().constFirst().connectionStatus,
        rightPassword ? core::ConnectionStatus::connected : core::ConnectionStatus::unauthorized);

    const qsizetype before = t.projector.lines().size();
    auto *canvas = t.window.findChild<shell::ProjectorCanvas *>();
    QVERIFY(canvas);
    std::unique_ptr<QMenu> menu(canvas->createCardMenu(u"p1"_s));
    const auto open = [&](const QString &action, auto *dialogType) -> QObject * {
        using Dialog = std::remove_pointer_t<decltype(dialogType)>;
        menu->findChild<QAction *>(action)->trigger();
        Dialog *dialog = t.window.findChild<Dialog *>();
        if (dialog && !QTest::qWaitFor([dialog] { return !dialog->session().state().isLoading; }, 10000))
            qWarning("the dialog kept loading");
        return dialog;
    };
    QObject *dialog = nullptr;
    switch (adjustment) {
    case Adjustment::brightness:
        dialog = open(u"lightOutputAction"_s, static_cast<panels::LightOutputDialog *>(nullptr));
        break;
    case Adjustment::colour:
        dialog = open(u"colorAdjustAction"_s, static_cast<panels::ColorAdjustDialog *>(nullptr));
        break;
    case Adjustment::geometry:
        dialog = open(u"geometryAction"_s, static_cast<panels::GeometryDialog *>(nullptr));
        break;
    }
    QVERIFY(dialog);
    std::unique_ptr<QObject> closing(dialog);

    const QList<QByteArray> lines = t.projector.lines().mid(before);
    const QList<QString> commands = t.projector.commands().mid(before);
    if (!rightPassword) {
        QVERIFY(lines.isEmpty());
        QCOMPARE(dialog->findChild<panels::LinkNoticeLine *>()->text(),
            l10n::AppLocalizations::of(&t.window).adjustWrongLogin());
        return;
    }
    QVERIFY(!lines.isEmpty());
    QCOMPARE(QSet<QString>(commands.cbegin(), commands.cend()).size(), commands.size()); // one login each
    if (rightPassword) {
        for (const QByteArray &line : lines) // never the case the poll saw refused
            QVERIFY2(line.first(32) == line.first(32).toUpper(), line.constData());
    }
}

QTEST_MAIN(TestMainWindow)
#include "tst_ui_main_window.moc"
