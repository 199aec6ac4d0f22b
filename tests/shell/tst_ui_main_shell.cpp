/*
 * Runs the main window on fake project handling and scripted answers to the question about unsaved
 * changes, and follows keys, menu items and close requests to the calls and settings they end in.
 * ShellUnderTest bundles stores, fakes and a shown window; ContentWithLog does the same for the
 * workspace content without a window around it. Answers, file writes and layout can arrive in
 * later turns of the event loop, so such results are awaited with the QTRY macros, and plain
 * comparisons are kept for what must hold at once. The objects a window works on are declared
 * before it, so that they outlive it.
 */
#include "admin/ui/event_log_panel.h"
#include "core/app_closing.h"
#include "core/app_settings_notifier.h"
#include "core/custom_commands_notifier.h"
#include "core/window_active_notifier.h"
#include "core/workspace_notifier.h"
#include "shell/main_shell.h"
#include "shell/ui/main_menu_bar.h"
#include "shell/ui/toolbar_refresh_button.h"
#include "shell/ui/workspace_header.h"
#include "shell/window_title.h"
#include "shell_fixture.h"
#include "tests/shell/applied_theme.h"
#include "widgets/compact_icon_button.h"
#include "widgets/compacting_bar.h"
#include "widgets/elided_label.h"
#include "widgets/message_bar.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>
#include <QScrollArea>
#include <QTcpServer>
#include <QToolButton>
#include <QDialog>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using shell::SaveOutcome;
using widgets::UnsavedChoice;

Q_DECLARE_METATYPE(std::optional<UnsavedChoice>)

namespace {

// One shown main shell on fake project handling.
struct ShellUnderTest : testing::StoresFixture {
    // The shell is built from the other members, so they have to be complete by then; the order of
    // the declarations below takes care of that, not the order of this list.
    explicit ShellUnderTest(shell::ShellScreens screens = {})
        : shell(providers, project, windowActive, std::move(screens), {}, question.asker())
    {
        shell.resize(1280, 720);
        shell.show();
        shell.activateWindow();
        // A failed check inside a constructor would not end the test that is using it, so this
        // only leaves a warning that explains later failures of keys and focus.
        if (!QTest::qWaitForWindowActive(&shell))
            qWarning("the shell's window did not become active");
    }

    // Keys go to the widget that has the focus, as they would from a keyboard, so the shortcuts
    // are tested through whatever handles keys there. Without a focus the window itself gets them.
    void press(const QKeySequence &keys)
    {
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : &shell;
        QTest::keySequence(target, keys);
    }

    // Menu texts can carry their shortcut after a tab, so only the part before it is compared.
    // Returns null when there is no such item; callers that use the result directly count on it
    // being there.
    QAction *item(QMenu *menu, const QString &text)
    {
        for (QAction *action : menu->actions()) {
            if (action->text().section(u'\t', 0, 0) == text)
                return action;
        }
        return nullptr;
    }

    testing::FakeProjectStore project;
    testing::ScriptedQuestion question;
    core::WindowActiveNotifier windowActive;
    // Declared last: it is constructed after the stores and fakes it refers to and destroyed
    // before them.
    shell::MainShell shell;
};

// The workspace content, 800 x 600, with the event log switched on.
struct ContentWithLog {
    // The content already exists when the setting is switched on, so the panel comes from
    // following the setting and not from the state at construction.
    ContentWithLog()
    {
        stores.providers.appSettingsProvider().setShowLogs(true);
        content.resize(800, 600);
        content.show();
    }
    // Static because it runs while content is still being constructed; it may touch just the
    // stores passed to it.
    static shell::WorkspaceViews viewsWithLog(testing::StoresFixture &stores)
    {
        shell::WorkspaceViews views;
        // Keeps a reference to the stores and can be called again whenever the log is switched on,
        // so the stores have to live as long as the views.
        views.logPanel = [&stores](QWidget *parent, int maxHeight) {
            return new admin::EventLogPanel(
                stores.providers.eventLogProvider(), stores.providers.appSettingsProvider(), maxHeight, parent);
        };
        return views;
    }
    // The stores come first because content uses them from its constructor to its destructor.
    // Tests also unpack the struct by position, as in auto &[stores, content], so the order
    // matters there too.
    testing::StoresFixture stores;
    shell::WorkspaceContent content { stores.providers.appSettingsProvider(), viewsWithLog(stores) };
};

// What the feedback polls would report, set by the test.
class FeedbackAnswers : public QObject {
    Q_OBJECT
public:
    bool available = false;
    int unread = 0;
    // Both values are set before the signal, so a listener that reads them back in its handler
    // sees the new pair and not half of it.
    void set(bool isAvailable, int count)
    {
        available = isAvailable;
        unread = count;
        Q_EMIT changed();
    }
    // Hands out three functions: whether the service is available, how many answers are unread,
    // and how to be told of changes. They hold this object's address, so it has to outlive the
    // shell. A connection ends with the context object passed in.
    shell::FeedbackMenuState state()
    {
        return { [this] { return available; }, [this] { return unread; },
            [this](QObject *context, std::function<void()> onChange) {
                QObject::connect(this, &FeedbackAnswers::changed, context, onChange);
            } };
    }
Q_SIGNALS:
    void changed();
};

} // namespace

class TestMainShell : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void confirmUnsavedChanges_data();
    void confirmUnsavedChanges();
    void plainSaveFailureIsReported();
    void refusedOpenIsShownWithItsReason();
    void openUnderWayIsShownInTheHeader();
    void perUserFileReportsReachTheMessageBar();
    void closeRequest_data();
    void closeRequest();
    void secondCloseWhileAskingAsksNothing();
    void cancelledCloseResumesPolling();
    void shortcutsReachTheirOperations_data();
    void shortcutsReachTheirOperations();
    void shortcutsStayOutOfDialogs();
    void refreshKeyStartsAPass();
    void menuItemsReachTheirOperations_data();
    void menuItemsReachTheirOperations();
    void recentProjectsMenu();
    void helpMenuFollowsTheFeedbackService();
    void lockStandsRightAfterTheMenus_data();
    void lockStandsRightAfterTheMenus();
    void undoFollowsTheHistory();
    void toolbarsFitTheWindowInEveryLanguage_data();
    void toolbarsFitTheWindowInEveryLanguage();
    void title_data();
    void title();
    void titleFollowsTheProject();
    void windowActiveFollowsMinimising();
    void openDialogKeepsTheWindowActive();
    void refreshButtonRunsOneRefreshAtATime();
    void shutDownAsksAboutUnsavedChangesFirst_data();
    void shutDownAsksAboutUnsavedChangesFirst();
    void logPanelHeightRule_data();
    void logPanelHeightRule();
    void logPanelFollowsTheContentHeight();
    void logPanelClosedByItsOwnButton();
    void monitoringViewIsMadeBeforeItsFirstSwitch();
};

void TestMainShell::confirmUnsavedChanges_data()
{
    QTest::addColumn<bool>("dirty");
    QTest::addColumn<std::optional<UnsavedChoice>>("choice");
    QTest::addColumn<SaveOutcome>("saveOutcome");
    QTest::addColumn<bool>("expected");
    QTest::addColumn<int>("asked");
    QTest::addColumn<int>("saves");
    QTest::addColumn<bool>("failureShown");
    // No choice is what the question gives when it is cancelled or closed in some other way.
    const std::optional<UnsavedChoice> none;
    // With nothing unsaved there is no question, so the choice and the save outcome in this row
    // are not used.
    QTest::newRow("clean") << false << none << SaveOutcome::saved << true << 0 << 0 << false;
    QTest::newRow("discard") << true << std::optional(UnsavedChoice::discard) << SaveOutcome::saved << true << 1 << 0
                             << false;
    QTest::newRow("cancelled or closed otherwise") << true << none << SaveOutcome::saved << false << 1 << 0 << false;
    QTest::newRow("save written") << true << std::optional(UnsavedChoice::save) << SaveOutcome::saved << true << 1 << 1
                                  << false;
    // Backing out of the file dialog stops the action like Cancel does, but it is the user's own
    // decision, so no failure is shown.
    QTest::newRow("save, file choice cancelled")
        << true << std::optional(UnsavedChoice::save) << SaveOutcome::cancelled << false << 1 << 1 << false;
    QTest::newRow("save failed") << true << std::optional(UnsavedChoice::save) << SaveOutcome::failed << false << 1 << 1
                                 << true;
}

void TestMainShell::confirmUnsavedChanges()
{
    QFETCH(bool, dirty);
    QFETCH(std::optional<UnsavedChoice>, choice);
    QFETCH(SaveOutcome, saveOutcome);
    QFETCH(bool, expected);
    QFETCH(int, asked);
    QFETCH(int, saves);
    QFETCH(bool, failureShown);

    ShellUnderTest t;
    t.project.setState(u"/shows/show.brixo"_s, dirty);
    t.project.saveOutcome = saveOutcome;
    t.question.answerWith(choice);
    // Runs the event loop until the coroutine has finished and returns its result; the question
    // and the save happen within this line.
    QCOMPARE(QCoro::waitFor(t.shell.actions().confirmUnsavedChanges()), expected);
    QCOMPARE(t.question.asked, asked);
    QCOMPARE(t.project.saveCalls, saves);
    QCOMPARE(widgets::currentMessageBarText(&t.shell) == u"The project could not be saved."_s, failureShown);
    // Anything but a written file keeps the changes.
    QCOMPARE(t.project.dirty, dirty && saveOutcome != SaveOutcome::saved ? true : t.project.dirty);
    if (choice == UnsavedChoice::save && saveOutcome != SaveOutcome::saved)
        QVERIFY(t.project.dirty);
}

void TestMainShell::plainSaveFailureIsReported()
{
    ShellUnderTest t;
    t.project.setState(u"/shows/show.brixo"_s, true);
    // A cancelled save counts as a call but leaves the message bar empty. Only the failed outcome
    // after it may put a message there.
    t.project.saveOutcome = SaveOutcome::cancelled;
    t.press(QKeySequence(u"Ctrl+S"_s));
    QCOMPARE(t.project.saveCalls, 1);
    QCOMPARE(widgets::currentMessageBarText(&t.shell), QString());
    t.project.saveOutcome = SaveOutcome::failed;
    t.press(QKeySequence(u"Ctrl+S"_s));
    QCOMPARE(widgets::currentMessageBarText(&t.shell), u"The project could not be saved."_s);
    QVERIFY(t.project.dirty);
    // With the reason the system gave, when it gave one.
    t.project.saveError = u"Permission denied"_s;
    t.press(QKeySequence(u"Ctrl+S"_s));
    QCOMPARE(widgets::currentMessageBarText(&t.shell), u"The project could not be saved: Permission denied"_s);
}

void TestMainShell::refusedOpenIsShownWithItsReason()
{
    ShellUnderTest t;
    // The signal is sent straight from the fake, so the test covers how the window reports a
    // refusal and not how a file is read.
    Q_EMIT t.project.openFailed(u"too many nodes (501)"_s);
    QCOMPARE(widgets::currentMessageBarText(&t.shell), u"Failed to open project: too many nodes (501)"_s);
}

void TestMainShell::openUnderWayIsShownInTheHeader()
{
    ShellUnderTest t;
    QWidget *mark = t.shell.header()->openingMark();
    QVERIFY(!mark->isVisible());
    // The header shows the file's name without its folder, so the path /shows/big show.brixo
    // appears as "big show.brixo".
    t.project.setOpening(u"/shows/big show.brixo"_s);
    QVERIFY(mark->isVisible());
    auto *text = mark->findChild<widgets::ElidedLabel *>();
    QVERIFY(text);
    QCOMPARE(text->text(), u"Opening big show.brixo…"_s);
    // The window goes on working meanwhile.
    t.press(QKeySequence(u"Ctrl+2"_s));
    QTRY_COMPARE(t.providers.appSettingsProvider().state().workspaceView, core::WorkspaceView::monitoring);
    t.project.setOpening(std::nullopt);
    QVERIFY(!mark->isVisible());
}

void TestMainShell::perUserFileReportsReachTheMessageBar()
{
    testing::StoresFixture stores;
    const QString user = stores.folders.folders().user;
    QVERIFY(QDir().mkpath(user));
    QFile commands(core::customCommandsFilePath(stores.folders.folders()));
    QVERIFY(commands.open(QIODevice::WriteOnly));
    // The second entry has no usable command. The first is still read, so the list holds one, and
    // the file counts as damaged instead of being dropped as a whole.
    commands.write(R"([{"id":"1","name":"A","command":"PON"},{"id":"2","name":"B","command":null}])");
    commands.close();
    // Read at start, before there is a window to say it in.
    QCOMPARE(stores.providers.customCommandsProvider().state().size(), 1);

    // ShellUnderTest would create its stores and window in one go. Here the damaged file has to be
    // read before a window exists, so the parts are made one by one.
    testing::FakeProjectStore project;
    testing::ScriptedQuestion question;
    core::WindowActiveNotifier active;
    shell::MainShell shell(stores.providers, project, active, {}, {}, question.asker());
    shell.resize(1280, 720);
    shell.show();
    QVERIFY(QTest::qWaitForWindowExposed(&shell));
    const QString told = widgets::currentMessageBarText(&shell);
    QVERIFY2(told.startsWith(QDir::toNativeSeparators(commands.fileName()) + u" could not be read whole"_s),
        qPrintable(told));
    // The message also names the copy that keeps the damaged content, so the operator can find the
    // entry that was left out.
    QVERIFY(told.contains(u"custom_commands.damaged-"_s));

    // A setting that the disk does not take is said.
    QVERIFY(QDir(user).removeRecursively());
    QFile blocker(user);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    stores.providers.appSettingsProvider().setShowLogs(true);
    // The setting changes at once but its file is written later, so the message about the failure
    // has to be waited for.
    QTRY_VERIFY2(widgets::currentMessageBarText(&shell).startsWith(
                 QDir::toNativeSeparators(core::appSettingsFilePath(stores.folders.folders())) + u" could not be saved: "_s),
        qPrintable(widgets::currentMessageBarText(&shell)));
}

void TestMainShell::closeRequest_data()
{
    QTest::addColumn<bool>("dirty");
    QTest::addColumn<std::optional<UnsavedChoice>>("choice");
    QTest::addColumn<SaveOutcome>("saveOutcome");
    QTest::addColumn<bool>("closes");
    QTest::newRow("clean closes without a question")
        << false << std::optional<UnsavedChoice>() << SaveOutcome::saved << true;
    // No choice means cancel, so the window stays and the changes are kept.
    QTest::newRow("cancel keeps the window") << true << std::optional<UnsavedChoice>() << SaveOutcome::saved << false;
    QTest::newRow("discard closes") << true << std::optional(UnsavedChoice::discard) << SaveOutcome::saved << true;
    QTest::newRow("save closes after writing")
        << true << std::optional(UnsavedChoice::save) << SaveOutcome::saved << true;
    QTest::newRow("failed save keeps the window")
        << true << std::optional(UnsavedChoice::save) << SaveOutcome::failed << false;
    QTest::newRow("cancelled file choice keeps the window")
        << true << std::optional(UnsavedChoice::save) << SaveOutcome::cancelled << false;
}

void TestMainShell::closeRequest()
{
    QFETCH(bool, dirty);
    QFETCH(std::optional<UnsavedChoice>, choice);
    QFETCH(SaveOutcome, saveOutcome);
    QFETCH(bool, closes);

    ShellUnderTest t;
    t.project.setState(std::nullopt, dirty);
    t.project.saveOutcome = saveOutcome;
    t.question.answerWith(choice);
    // close() returns before the question has been dealt with: a close with unsaved changes is
    // first refused and carried out once the answer allows it. Hence the waiting comparison after
    // it.
    t.shell.close();
    QTRY_COMPARE(t.shell.isVisible(), !closes);
    // Counts the questions as well, so a clean project closes without one and an unsaved one asks
    // once.
    QCOMPARE(t.question.asked, dirty ? 1 : 0);
    // The flag stays set for a window that goes; a cancelled close clears it.
    QCOMPARE(t.providers.appClosing().isSet(), closes);
    if (!closes)
        QCOMPARE(t.project.dirty, true);
}

void TestMainShell::secondCloseWhileAskingAsksNothing()
{
    ShellUnderTest t;
    t.project.setState(std::nullopt, true);
    // The second argument holds the answer back until release(), which leaves time to ask for
    // closing again while the question is open.
    t.question.answerWith(std::nullopt, true);
    t.shell.close();
    QVERIFY(t.question.isOpen());
    t.shell.close();
    // Quitting by key takes another way in than closing the window, and it has to notice the open
    // question as well.
    t.press(QKeySequence(u"Ctrl+Q"_s));
    QCOMPARE(t.question.asked, 1);
    // Lets the held answer through. It is no choice, so the close counts as cancelled, the window
    // stays and the closing flag is cleared.
    t.question.release();
    QTRY_VERIFY(!t.question.isOpen());
    QVERIFY(t.shell.isVisible());
    QVERIFY(!t.providers.appClosing().isSet());
}

void TestMainShell::cancelledCloseResumesPolling()
{
    // A poll interval of 60 "seconds" of 5 ms each.
    testing::StoresFixture stores({ 400ms, 250ms, 5ms });
    testing::FakeProjectStore project;
    testing::ScriptedQuestion question;
    core::WindowActiveNotifier active;
    shell::MainShell shell(stores.providers, project, active, {}, {}, question.asker());
    // Counts changes of the workspace state, which a poll pass brings about. The test looks at
    // whether they come at all, not at how many there are.
    int passes = 0;
    QObject::connect(
        &stores.providers.workspaceProvider(), &core::WorkspaceNotifier::stateChanged, [&passes] { ++passes; });
    // Makes sure that polling works before the close, because the silence checked later would
    // otherwise prove nothing.
    QTRY_VERIFY_WITH_TIMEOUT(passes > 0, 5000);

    project.setState(std::nullopt, true);
    question.answerWith(std::nullopt, true);
    shell.close();
    // While the question is open the poll is quiet, and a tick that comes ends the chain.
    passes = 0;
    // One interval is 60 x 5 ms = 300 ms, so 700 ms would hold at least two passes if polling went
    // on.
    QTest::qWait(700);
    QCOMPARE(passes, 0);
    question.release();
    // The tick that came during the question ended the chain, so a cancelled close has to start
    // polling again and cannot just let it continue.
    QTRY_VERIFY_WITH_TIMEOUT(passes > 0, 5000);
}

void TestMainShell::shortcutsReachTheirOperations_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("effect");
    QTest::newRow("new") << u"Ctrl+N"_s << u"new"_s;
    QTest::newRow("open") << u"Ctrl+O"_s << u"open"_s;
    QTest::newRow("save") << u"Ctrl+S"_s << u"save"_s;
    // Contains the keys of Save, so the counters below also check that saveCalls stays at 0.
    QTest::newRow("save as, not save") << u"Ctrl+Shift+S"_s << u"saveAs"_s;
    QTest::newRow("quit") << u"Ctrl+Q"_s << u"quit"_s;
    QTest::newRow("monitoring") << u"Ctrl+2"_s << u"monitoring"_s;
    QTest::newRow("computers") << u"Ctrl+3"_s << u"computerManager"_s;
}

void TestMainShell::shortcutsReachTheirOperations()
{
    QFETCH(QString, keys);
    QFETCH(QString, effect);
    ShellUnderTest t;
    t.press(QKeySequence(keys));
    // Each row names one effect and all counters are compared, so a key that sets off a second
    // operation fails as well.
    QCOMPARE(t.project.newCalls, effect == u"new"_s ? 1 : 0);
    QCOMPARE(t.project.openDialogCalls, effect == u"open"_s ? 1 : 0);
    QCOMPARE(t.project.saveCalls, effect == u"save"_s ? 1 : 0);
    QCOMPARE(t.project.saveAsCalls, effect == u"saveAs"_s ? 1 : 0);
    QTRY_COMPARE(t.shell.isVisible(), effect != u"quit"_s);
    // Quitting does not count as a close request of the system.
    QVERIFY(!t.providers.appClosing().isSet());
    const core::WorkspaceView view = t.providers.appSettingsProvider().state().workspaceView;
    // Keys that do not switch the view must leave it at controls, where it starts.
    QCOMPARE(
        core::enumName(view), effect == u"monitoring"_s || effect == u"computerManager"_s ? effect : u"controls"_s);
    if (view != core::WorkspaceView::controls) {
        // Stored, so the next start opens the same view.
        QVERIFY(core::waitForUserFileWrites(std::chrono::seconds(5)));
        QCOMPARE(core::loadAppSettings(t.folders.folders()).workspaceView, view);
    }
}

void TestMainShell::shortcutsStayOutOfDialogs()
{
    ShellUnderTest t;
    // A child of the shell, as the program's own dialogs are, so the shortcuts are tried where
    // they could most easily leak through.
    QDialog dialog(&t.shell);
    auto *field = new QLineEdit(&dialog);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    field->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), field);
    // The key goes to the field in the dialog. The main window's shortcut must not answer it, or a
    // new project could be started behind an open dialog.
    QTest::keySequence(field, QKeySequence(u"Ctrl+N"_s));
    QTest::keySequence(field, QKeySequence(u"Ctrl+2"_s));
    QCOMPARE(t.project.newCalls, 0);
    QCOMPARE(t.providers.appSettingsProvider().state().workspaceView, core::WorkspaceView::controls);
}

void TestMainShell::refreshKeyStartsAPass()
{
    ShellUnderTest t;
    QTcpServer projector;
    // Without a port given, the system picks a free one, so tests running side by side do not
    // collide. The node gets that port below.
    QVERIFY(projector.listen(QHostAddress::LocalHost));
    core::ProjectorNode node = testing::projectorNode(u"p1"_s);
    node.ipAddress = u"127.0.0.1"_s;
    node.port = projector.serverPort();
    t.providers.workspaceProvider().setProjectors({ node });
    // Set up before the key is pressed, so a connection that comes quickly is not missed.
    QSignalSpy connections(&projector, &QTcpServer::newConnection);
    t.press(QKeySequence(Qt::Key_F5));
    // A connection attempt is enough to show that a pass began; the listener does not have to
    // answer it.
    QVERIFY(connections.wait(3000));
}

void TestMainShell::menuItemsReachTheirOperations_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("effect");
    QTest::newRow("new") << u"File"_s << u"New Project"_s << u"new"_s;
    QTest::newRow("open") << u"File"_s << u"Open Project"_s << u"open"_s;
    QTest::newRow("save") << u"File"_s << u"Save"_s << u"save"_s;
    QTest::newRow("save as") << u"File"_s << u"Save As…"_s << u"saveAs"_s;
    QTest::newRow("exit asks like Ctrl+Q") << u"File"_s << u"Exit"_s << u"asked"_s;
    QTest::newRow("monitoring") << u"View"_s << u"Monitoring"_s << u"monitoring"_s;
    QTest::newRow("show logs") << u"View"_s << u"Show Logs"_s << u"logs"_s;
}

void TestMainShell::menuItemsReachTheirOperations()
{
    QFETCH(QString, menu);
    QFETCH(QString, item);
    QFETCH(QString, effect);
    ShellUnderTest t;
    // Unsaved changes together with no choice make New, Open and Exit stop at the question. That
    // shows they reached it, and the window is still there for the checks after it.
    t.project.setState(std::nullopt, true);
    t.question.answerWith(std::nullopt);
    QMenu *target = menu == u"File"_s ? t.shell.menuBar()->fileMenu() : t.shell.menuBar()->viewMenu();
    QCOMPARE(target->title(), menu);
    QAction *action = t.item(target, item);
    QVERIFY2(action, qPrintable(item));
    action->trigger();
    // Just the operations that would lose changes ask; saving and the view items go straight
    // ahead.
    QCOMPARE(t.question.asked, effect == u"new"_s || effect == u"open"_s || effect == u"asked"_s ? 1 : 0);
    QCOMPARE(t.project.saveCalls, effect == u"save"_s ? 1 : 0);
    QCOMPARE(t.project.saveAsCalls, effect == u"saveAs"_s ? 1 : 0);
    QVERIFY(t.shell.isVisible());
    const core::AppSettings &settings = t.providers.appSettingsProvider().state();
    // Written as an equality of two booleans, so the rows for other items also check that the view
    // did not change.
    QCOMPARE(settings.workspaceView == core::WorkspaceView::monitoring, effect == u"monitoring"_s);
    QCOMPARE(settings.showLogs, effect == u"logs"_s);
    // The check marks follow the settings.
    QCOMPARE(t.item(t.shell.menuBar()->viewMenu(), u"Show Logs"_s)->isChecked(), effect == u"logs"_s);
}

void TestMainShell::helpMenuFollowsTheFeedbackService()
{
    FeedbackAnswers answers;
    int opened = 0;
    shell::ShellScreens screens;
    // The menu is expected to list just the items whose screen is given here, so the labels
    // compared below follow from these assignments.
    screens.keyboardShortcuts = [](QWidget *) {};
    screens.oscReference = [](QWidget *) {};
    screens.userGuide = [](QWidget *) {};
    screens.feedback = [](QWidget *) {};
    screens.myFeedback = [&opened](QWidget *) { ++opened; };
    screens.feedbackState = answers.state();
    ShellUnderTest t(screens);
    QMenu *help = t.shell.menuBar()->helpMenu();
    // Reads the menu anew at each call, because items come and go with the service.
    const auto labels = [help] {
        QStringList texts;
        for (QAction *action : help->actions())
            texts.append(action->text().trimmed()); // blanks make room for a badge
        return texts;
    };
    // No answer yet counts as unavailable and nothing unread.
    QCOMPARE(labels(), (QStringList { u"Keyboard Shortcuts"_s, u"OSC Reference"_s, u"User Guide"_s }));
    QCOMPARE(t.shell.menuBar()->unreadBadge(), 0);

    // Available with two unread: both feedback items appear after the three fixed ones, and the
    // badge shows 2.
    answers.set(true, 2);
    QCOMPARE(labels().mid(3), (QStringList { u"Feedback"_s, u"My feedback"_s }));
    QCOMPARE(t.shell.menuBar()->unreadBadge(), 2);
    QTRY_VERIFY(t.shell.menuBar()->titleBadge()->isVisible());
    const QRect title = t.shell.menuBar()->menuBar()->actionGeometry(help->menuAction());
    // The badge is drawn over room left inside the menu's title, so it must not reach beyond it
    // onto the next menu.
    QVERIFY(title.contains(t.shell.menuBar()->titleBadge()->geometry()));
    QAction *myFeedback = help->actions().last();
    QCOMPARE(myFeedback->text().trimmed(), u"My feedback"_s);
    // popup() returns at once, where exec() would block until the menu is closed. The item's badge
    // needs the open menu, since only then does the item have a place on screen.
    help->popup(t.shell.mapToGlobal(QPoint(20, 20)));
    QTRY_VERIFY(t.shell.menuBar()->itemBadge()->isVisible());
    QVERIFY(help->actionGeometry(myFeedback).contains(t.shell.menuBar()->itemBadge()->geometry()));
    help->close();
    myFeedback->trigger();
    QCOMPARE(opened, 1);

    answers.set(true, 0);
    QCOMPARE(t.shell.menuBar()->unreadBadge(), 0);
    QTRY_VERIFY(!t.shell.menuBar()->titleBadge()->isVisible());
    // Compared without trimming: once the count is 0, the blanks that made room for the badge must
    // be gone as well.
    QCOMPARE(help->title(), u"Help"_s);
    QCOMPARE(help->actions().last()->text(), u"My feedback"_s);

    // The count stands on its own: the badge stays while the service is unreachable.
    answers.set(false, 3);
    // Both feedback items are gone, and with them the item's badge; the unread count of 3 can now
    // be seen only at the menu's title.
    QCOMPARE(labels().size(), 3);
    QCOMPARE(help->title().trimmed(), u"Help"_s);
    QTRY_VERIFY(t.shell.menuBar()->titleBadge()->isVisible());
}

void TestMainShell::lockStandsRightAfterTheMenus_data()
{
    QTest::addColumn<Qt::LayoutDirection>("direction");
    QTest::newRow("left to right") << Qt::LeftToRight;
    QTest::newRow("right to left") << Qt::RightToLeft;
}

void TestMainShell::lockStandsRightAfterTheMenus()
{
    QFETCH(Qt::LayoutDirection, direction);
    shell::ShellScreens screens;
    screens.about = [](QWidget *) {};
    screens.lockButton = [](QWidget *parent) {
        auto *button = new QToolButton(parent);
        button->setObjectName(u"lockButton"_s);
        button->setFixedSize(30, 30);
        return button;
    };
    ShellUnderTest t(screens);
    // Set after the shell has been built, so the bar also has to follow a change of direction and
    // not just start with one.
    t.shell.setLayoutDirection(direction);
    QMenuBar *menus = t.shell.menuBar()->menuBar();
    auto *lock = t.shell.findChild<QToolButton *>(u"lockButton"_s);
    QVERIFY(lock);
    // Returns an empty string when the lock is in its place and otherwise says what is wrong, so a
    // comparison that times out prints the positions.
    const auto placed = [&] {
        QRect items;
        for (QAction *item : menus->actions()) {
            if (!item->isVisible())
                continue;
            // Qt gives an empty rectangle for an item that did not fit and moved into the menu
            // bar's extension, which would make the measured extent too short.
            const QRect place = menus->actionGeometry(item);
            if (place.isEmpty())
                return QString(u"an item is folded away: "_s + item->text());
            // Unites the items in the window's coordinates, since the lock may sit under another
            // parent than the menu bar.
            items |= place.translated(menus->mapTo(&t.shell, QPoint(0, 0)));
        }
        const QRect button(lock->mapTo(&t.shell, QPoint(0, 0)), lock->size());
        // Measured from the side the menus end on. Items ending at 299 and a button starting at
        // 300 give 1, the smallest gap accepted; above 16 the button no longer counts as next to
        // them.
        const int gap = direction == Qt::LeftToRight ? button.left() - items.right() : items.left() - button.right();
        if (!lock->isVisible() || gap < 1 || gap > 16)
            return u"menus at %1-%2, the lock at %3-%4"_s.arg(items.left()).arg(items.right()).arg(button.left()).arg(
                button.right());
        return QString();
    };
    QTRY_COMPARE(placed(), QString());
}

void TestMainShell::toolbarsFitTheWindowInEveryLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("width");
    for (const l10n::AppLocale &locale : l10n::appSupportedLocales()) {
        // Each language is tried at four widths, from the window's own size down to 560 px,
        // because the length of the translated texts decides when buttons lose theirs.
        for (const int width : { 1280, 1024, 800, 560 }) {
            QTest::addRow("%s, %d px", qPrintable(locale.toLanguageTag()), width)
                << locale.toLanguageTag() << width;
        }
    }
}

// At the window's own size, 1280 px, both toolbars stand whole beside the view switch in every
// language with its own fonts. In a narrower window buttons show their icons alone, their texts
// as tooltips: at every width every action stays whole inside the bar, none cut or hidden.
void TestMainShell::toolbarsFitTheWindowInEveryLanguage()
{
    QFETCH(QString, language);
    QFETCH(int, width);
    const l10n::AppLocale locale = *l10n::parseLocaleCode(language);
    // Applied before the shell is made. It gets the locale and the reading direction along with
    // it, because fonts and mirrored layouts change how wide the buttons are.
    const testing::AppliedTheme theme(0, locale,
        l10n::lookupAppLocalizations(locale).isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    shell::ShellScreens screens;
    const auto nothing = [](QWidget *) {};
    // These functions do nothing, but they have to be set: the number of buttons checked below
    // depends on which screens the shell is given.
    screens.addProjector = screens.manageGroups = screens.scheduledTasks = nothing;
    screens.scanComputers = screens.addComputer = nothing;
    screens.refreshComputers = []() -> QCoro::Task<void> { co_return; };
    ShellUnderTest t(screens);
    // As narrow as the main window lets the operator make it, whatever its content would like.
    t.shell.setMinimumSize(1, 1);
    t.shell.resize(width, 720);
    // If the window did not become as narrow as asked, the row would pass without testing its
    // width.
    QCOMPARE(t.shell.width(), width);
    // Switched while the window is open, so buttons that already exist have to take the new texts
    // and be measured again.
    t.localization.setLocale(locale);
    shell::WorkspaceHeader *header = t.shell.header();
    // These two views bring toolbars of their own; for the monitoring view just its switch button
    // is checked.
    for (const auto view : { core::WorkspaceView::controls, core::WorkspaceView::computerManager }) {
        t.providers.appSettingsProvider().setWorkspaceView(view);
        QTRY_VERIFY(header->toolbar() && header->toolbar()->isVisible());
        // The texts of the new language, and the sizes they make, are laid out over a few turns.
        for (int turn = 0; turn < 5; ++turn) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
        QList<QAbstractButton *> buttons = header->toolbar()->findChildren<QAbstractButton *>();
        for (core::WorkspaceView each : { core::WorkspaceView::controls, core::WorkspaceView::monitoring,
                 core::WorkspaceView::computerManager })
            buttons << header->viewButton(each);
        // The three view buttons and four from the toolbar. It also guards against a search that
        // comes back without the toolbar's buttons.
        QCOMPARE(buttons.size(), 7);
        const QRect bar = header->rect();
        // An empty rectangle intersects nothing, so the first button passes, and so does the one
        // after a button that sits elsewhere than directly in the toolbar.
        QRect previous;
        for (QAbstractButton *button : std::as_const(buttons)) {
            const QString text = widgets::fullButtonText(button);
            const QRect placed(button->mapTo(header, QPoint(0, 0)), button->size());
            QVERIFY2(button->isVisible() && bar.contains(placed),
                qPrintable(u"%1 at %2,%3 %4x%5"_s.arg(text).arg(placed.x()).arg(placed.y()).arg(placed.width()).arg(
                    placed.height())));
            // A layout can press a button below the size its text needs without hiding it, so
            // being visible inside the bar is not enough.
            QVERIFY2(placed.width() >= button->sizeHint().width(), qPrintable(text + u" is squeezed"_s));
            QVERIFY2(!placed.intersects(previous) || button->parentWidget() != header->toolbar(),
                qPrintable(text + u" overlaps its neighbour"_s));
            previous = button->parentWidget() == header->toolbar() ? placed : QRect();
            // Its text, or its icon alone and the text as its tooltip.
            if (widgets::isButtonCompact(button)) {
                // A button's text doubles the ampersand, since a single one marks a mnemonic. The
                // tooltip shows the text as read, so "A && B" becomes "A & B".
                QCOMPARE(button->toolTip(), QString(text).replace(u"&&"_s, u"&"_s));
                QVERIFY(!button->icon().isNull());
            }
        }
        if (width == 1280)
            QCOMPARE(header->compactingBar()->compactCount(), 0);
    }
}

void TestMainShell::recentProjectsMenu()
{
    ShellUnderTest t;
    QMenu *recent = t.shell.menuBar()->recentMenu();
    // An empty list still gives one item, which is disabled, so the submenu opens and says why
    // there is nothing to choose.
    QCOMPARE(recent->actions().size(), 1);
    QCOMPARE(recent->actions().first()->text(), u"(No recent projects)"_s);
    QVERIFY(!recent->actions().first()->isEnabled());

    // Assigning the list tells nobody, since it is a plain member of the fake; the setState that
    // follows is what brings the menu up to date.
    t.project.recent = { u"/shows/main.brixo"_s, u"C:\\shows\\R&D.brixo"_s };
    t.project.setState(std::nullopt, false);
    QStringList texts;
    for (QAction *a : recent->actions())
        texts << a->text();
    // The ampersand of R&D.brixo is doubled so that it is shown and not taken for a mnemonic. The
    // empty text is the separator before Clear Recent.
    QCOMPARE(texts, (QStringList { u"main.brixo"_s, u"R&&D.brixo"_s, QString(), u"Clear Recent"_s }));
    recent->actions().at(1)->trigger();
    // The full original path is opened, not the name from the item, which has lost its folder and
    // gained an ampersand.
    QTRY_COMPARE(t.project.opened, QStringList { u"C:\\shows\\R&D.brixo"_s });
    recent->actions().last()->trigger();
    QCOMPARE(t.project.clearRecentCalls, 1);
    QCOMPARE(recent->actions().first()->text(), u"(No recent projects)"_s);
}

void TestMainShell::undoFollowsTheHistory()
{
    ShellUnderTest t;
    QMenu *edit = t.shell.menuBar()->editMenu();
    QVERIFY(!t.item(edit, u"Undo"_s)->isEnabled());
    QVERIFY(!t.item(edit, u"Redo"_s)->isEnabled());
    core::WorkspaceNotifier &workspace = t.providers.workspaceProvider();
    // The snapshot is taken before the change and holds the state without projectors, which is
    // what undoing returns to.
    workspace.pushUndoSnapshot();
    workspace.setProjectors({ testing::projectorNode(u"p1"_s) });
    QVERIFY(t.item(edit, u"Undo"_s)->isEnabled());
    t.item(edit, u"Undo"_s)->trigger();
    QVERIFY(workspace.state().isEmpty());
    // The only step has been used, so Undo is off again while Redo becomes available.
    QVERIFY(!t.item(edit, u"Undo"_s)->isEnabled());
    QVERIFY(t.item(edit, u"Redo"_s)->isEnabled());
}

void TestMainShell::title_data()
{
    QTest::addColumn<std::optional<QString>>("path");
    QTest::addColumn<bool>("dirty");
    QTest::addColumn<QString>("expected");
    // A project without a file and without changes shows just the program's name; with changes it
    // gets the text for a new project and the mark.
    QTest::newRow("untitled clean") << std::optional<QString>() << false << u"kestrava"_s;
    QTest::newRow("untitled dirty") << std::optional<QString>() << true << u"kestrava - New Project ● "_s;
    // The folder is cut off at backslashes too, whichever platform the test runs on. The blank at
    // the end is part of the expected title.
    QTest::newRow("file clean") << std::optional(u"D:\\shows\\show.brixo"_s) << false << u"kestrava - show.brixo "_s;
    QTest::newRow("file dirty") << std::optional(u"/home/op/show.brixo"_s) << true << u"kestrava - show.brixo ● "_s;
}

void TestMainShell::title()
{
    QFETCH(std::optional<QString>, path);
    QFETCH(bool, dirty);
    QFETCH(QString, expected);
    QCOMPARE(shell::projectWindowTitle(path, dirty, u"New Project"_s), expected);
}

void TestMainShell::titleFollowsTheProject()
{
    ShellUnderTest t;
    t.shell.setWindowTitle(u"kestrava"_s);
    t.project.setState(u"/shows/show.brixo"_s, true);
    QCOMPARE(t.shell.windowTitle(), u"kestrava - show.brixo ● "_s);
    // Starting a new project leaves no file and no changes, so the title falls back to the bare
    // name.
    t.project.newProject();
    QCOMPARE(t.shell.windowTitle(), u"kestrava"_s);
}

void TestMainShell::windowActiveFollowsMinimising()
{
    ShellUnderTest t;
    QVERIFY(t.windowActive.state());
    t.shell.setWindowState(Qt::WindowMinimized);
    // The window system reports the new state later, so both directions have to be waited for.
    QTRY_VERIFY(!t.windowActive.state());
    t.shell.setWindowState(Qt::WindowNoState);
    QTRY_VERIFY(t.windowActive.state());
}

void TestMainShell::openDialogKeepsTheWindowActive()
{
    ShellUnderTest t;
    QVERIFY(t.windowActive.state());
    // A dialog of the program takes the focus from the main window: still our window.
    QDialog dialog(&t.shell);
    dialog.show();
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    // Losing the focus to the dialog might be noticed only a moment later, so the state is checked
    // again after some turns of the event loop.
    QTest::qWait(20);
    QVERIFY(t.windowActive.state());
    // Another program takes it: none of ours is active.
    QApplication::setActiveWindow(nullptr);
    QEvent deactivate(QEvent::ApplicationDeactivate);
    QApplication::sendEvent(qApp, &deactivate);
    QTRY_VERIFY(!t.windowActive.state());
    t.shell.activateWindow();
    QTRY_VERIFY(t.windowActive.state());
}

void TestMainShell::refreshButtonRunsOneRefreshAtATime()
{
    testing::StoresFixture stores;
    testing::Gate done;
    int refreshes = 0;
    // The coroutine uses refreshes and done by reference, so both are declared before the button
    // that keeps the function.
    shell::ToolbarRefreshButton button([&]() -> QCoro::Task<void> {
        ++refreshes;
        // Holds the refresh open until the gate is opened, so the busy state lasts as long as the
        // test needs it.
        co_await qCoro(&done, &testing::Gate::opened);
    });
    button.show();
    button.click();
    QVERIFY(button.isBusy());
    QVERIFY(!button.isEnabled());
    // A second press while the first refresh is waiting must not start another, so the count stays
    // at 1.
    button.press();
    QCOMPARE(refreshes, 1);
    done.open();
    // The button becomes free only after the coroutine has resumed and ended, which happens after
    // open() has been called.
    QTRY_VERIFY(!button.isBusy());
    QVERIFY(button.isEnabled());
    QCOMPARE(button.text(), u"Refresh Status"_s);
}

void TestMainShell::shutDownAsksAboutUnsavedChangesFirst_data()
{
    QTest::addColumn<bool>("dirty");
    QTest::addColumn<std::optional<UnsavedChoice>>("choice");
    QTest::addColumn<bool>("shutsDown");
    QTest::newRow("clean") << false << std::optional<UnsavedChoice>() << true;
    QTest::newRow("discard") << true << std::optional(UnsavedChoice::discard) << true;
    // The user may think better of it at the question, and then the computer must keep running.
    QTest::newRow("cancel") << true << std::optional<UnsavedChoice>() << false;
}

void TestMainShell::shutDownAsksAboutUnsavedChangesFirst()
{
    QFETCH(bool, dirty);
    QFETCH(std::optional<UnsavedChoice>, choice);
    QFETCH(bool, shutsDown);
    ShellUnderTest t;
    t.project.setState(std::nullopt, dirty);
    t.question.answerWith(choice);
    int shutdowns = 0;
    // A coroutine lambda reaches its captures through the lambda object. waitFor finishes the task
    // within this one expression, so the lambda is still there when its body runs.
    QCoro::waitFor(t.shell.actions().shutDownThisPcAction([&shutdowns]() -> QCoro::Task<void> {
        ++shutdowns;
        co_return;
    }));
    QCOMPARE(t.question.asked, dirty ? 1 : 0);
    QCOMPARE(shutdowns, shutsDown ? 1 : 0);
}

void TestMainShell::logPanelHeightRule_data()
{
    QTest::addColumn<int>("available");
    QTest::addColumn<int>("expected");
    // The rows fit a rule of the available height less 150, held between 100 and 240: 600 gives
    // 450 and is cut to 240, while 390 gives exactly 240.
    QTest::newRow("600") << 600 << 240;
    QTest::newRow("390") << 390 << 240;
    // Lies between the limits: 300 - 150 = 150.
    QTest::newRow("300") << 300 << 150;
    // 250 - 150 is just the lower limit of 100; a height of 200 would leave 50 and is raised to
    // it.
    QTest::newRow("250") << 250 << 100;
    QTest::newRow("200") << 200 << 100;
}

void TestMainShell::logPanelHeightRule()
{
    QFETCH(int, available);
    QFETCH(int, expected);
    QCOMPARE(shell::logPanelHeightFor(available), expected);
}

void TestMainShell::logPanelFollowsTheContentHeight()
{
    ContentWithLog t;
    // Binds the members by position and by reference, so both names refer to the objects inside t
    // and nothing is copied.
    auto &[stores, content] = t;
    // The panel is not there as soon as the content is constructed, so its arrival is waited for.
    QTRY_VERIFY(content.logPanel());
    QCOMPARE(content.logPanel()->maxHeight(), 240.0);
    QCOMPARE(content.logPanel()->height(), 240);
    content.resize(800, 300);
    // The content is now 300 px high, which leaves 150 for the panel, so it has to shrink.
    QTRY_COMPARE(content.logPanel()->height(), 150);
    content.resize(800, 600);
    QTest::qWait(20);
    // Growing back to 600 px raises the limit, not the panel: it gives way when room is short but
    // does not take it back by itself. The wait before this lets a late resize show up.
    QCOMPARE(content.logPanel()->height(), 150);
    stores.providers.appSettingsProvider().setShowLogs(false);
    // Switching the log off removes the panel from the content at once, with no turn of the event
    // loop needed.
    QVERIFY(!content.logPanel());
}

void TestMainShell::logPanelClosedByItsOwnButton()
{
    ContentWithLog t;
    auto &[stores, content] = t;
    QTRY_VERIFY(content.logPanel());
    // Tracks the widget itself, because content.logPanel() forgets it earlier than it is
    // destroyed.
    QPointer<QWidget> panel = content.logPanel();
    auto *close = panel->findChild<widgets::CompactIconButton *>(u"close"_s);
    QVERIFY(close);
    QTest::mouseClick(close->button(), Qt::LeftButton);
    // The button works through the setting, so the log also stays off at the next start and the
    // menu's check mark follows.
    QVERIFY(!stores.providers.appSettingsProvider().state().showLogs);
    QVERIFY(!content.logPanel());
    // Still there when the button's own handler has returned, gone after it.
    QVERIFY(panel);
    QVERIFY(!panel->isVisible());
    QTRY_VERIFY(!panel);
    // Switched on again at once, the log gets a panel of its own.
    stores.providers.appSettingsProvider().setShowLogs(true);
    // Compared without waiting: the content must not hold back the new panel on account of the old
    // one.
    QVERIFY(content.logPanel());
}

void TestMainShell::monitoringViewIsMadeBeforeItsFirstSwitch()
{
    testing::StoresFixture stores;
    int made = 0;
    shell::WorkspaceViews views;
    // Counts how often the view is made, so the test can tell making it early from making it
    // twice.
    views.statusTable = [&made](QWidget *parent) {
        ++made;
        return new QLabel(parent);
    };
    shell::WorkspaceContent content { stores.providers.appSettingsProvider(), views };
    content.resize(800, 600);
    // Not while the window is made: its first paint comes first.
    QCOMPARE(made, 0);
    content.show();
    // Made some time after the window is shown and without being asked for, so that the first
    // switch to it does not have to wait for its construction.
    QTRY_COMPARE(made, 1);
    // Being made ahead must not bring it to the front; the controls stay the visible view until
    // the setting changes.
    QVERIFY(!content.focusScope(core::WorkspaceView::monitoring)->isVisible());
    stores.providers.appSettingsProvider().setWorkspaceView(core::WorkspaceView::monitoring);
    // The switch takes the widget that is already there. A count of 2 would mean that the early
    // one was wasted.
    QCOMPARE(made, 1);
    QVERIFY(content.focusScope(core::WorkspaceView::monitoring)->isVisible());
}

QTEST_MAIN(TestMainShell)
#include "tst_ui_main_shell.moc"
