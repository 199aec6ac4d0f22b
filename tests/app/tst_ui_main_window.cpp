#include "app/standard_views.h"
#include "app/startup.h"
#include "core/app_settings_notifier.h"
#include "core/event_log_notifier.h"
#include "core/providers.h"
#include "core/workspace_notifier.h"
#include "l10n/app_localizations.h"
#include "shell/app_root.h"
#include "shell/main_shell.h"
#include "shell/ui/main_menu_bar.h"
#include "tests/shell/untitled_project_store.h"
#include "tests/support/canvas_fixture.h"
#include "tests/support/fake_projector.h"
#include "tests/support/simulated_projector.h"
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
        const shell::ShellScreens screens = app::standardScreens(providers, opener);
        window.setCentralWidget(
            new shell::AppRoot(providers, project, screens, app::standardWorkspaceViews(providers, opener, screens)));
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
    l10n::LocalizationScope english(l10n::AppLocale { u"en"_s, {}, {} });
    QWidget window;
    window.show();
    app::standardScreens(providers, noBrowser).oscReference(&window);
    const QString path = QDir::toNativeSeparators(QDir(folders.folders().user).filePath(u"osc_reference.html"_s));
    QCOMPARE(widgets::currentMessageBarText(&window), u"No browser could open the OSC reference. The page is at "_s + path);
    QVERIFY(QFile::exists(path));
    QVERIFY(providers.eventLogProvider().state().isEmpty());

    // A page that cannot be written is said there and in the event log.
    QVERIFY(QDir(folders.folders().user).removeRecursively());
    QFile blocker(folders.folders().user);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    app::standardScreens(providers, noBrowser).oscReference(&window);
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

QTEST_MAIN(TestMainWindow)
#include "tst_ui_main_window.moc"
