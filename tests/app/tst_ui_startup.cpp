/*
 * Tests how the program starts: how large and where its window appears, what an app lock, an OSC
 * setting or left-over temporary files do at launch, and when work tied to the first paint runs.
 * The geometry tests call the start-up helpers directly. The others first prepare a private home
 * folder through the environment, write lock records, settings or stale files into it, and then
 * call startApplication on an empty window, so what is seen must come from disk. That order
 * matters, because the folders are looked up from the environment. The main function at the end
 * fixes the screen on which the pixel sizes hold.
 */
#include "admin/app_lock_store.h"
#include "admin/ui/lock_screen.h"
#include "app/startup.h"
#include "core/clock.h"
#include "core/secure_store.h"
#include "platform/folders.h"
#include "platform/registry_store.h"
#include "tests/support/named_pipe.h"
#include "tests/support/own_network.h"
#include "widgets/message_bar.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUdpSocket>

#include <QApplication>
#include <QMainWindow>
#include <QScreen>
#include <QTemporaryFile>
#include <QtTest>

#include <list>

namespace {

// The per-user folders and the single-instance lock of one test, in a folder of its own.
struct OwnHome {
    // The body runs after dir has been created, so its path is valid here.
    // Folders::fromEnvironment must be called after this constructor, or it would resolve to the
    // real user's folders.
    OwnHome()
    {
        qputenv("APPDATA", QFile::encodeName(dir.path()));
        qputenv("LOCALAPPDATA", QFile::encodeName(dir.path()));
        qputenv("KESTRAVA_SINGLE_INSTANCE_LOCK", QFile::encodeName(dir.filePath(QStringLiteral("instance.lock"))));
    }
    // The variables are removed, not restored to earlier values, so a later test without an
    // OwnHome finds them unset. The folder itself goes after this body, when dir is destroyed.
    ~OwnHome()
    {
        qunsetenv("APPDATA");
        qunsetenv("LOCALAPPDATA");
        qunsetenv("KESTRAVA_SINGLE_INSTANCE_LOCK");
    }
    QTemporaryDir dir;
};

} // namespace

// Runs under the offscreen platform with one 1920x1080 screen (see main below).
class TestStartup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QtTest pairs each slot with the one of the same name ending in _data and runs it once per
    // row, so the two must be renamed together.
    void windowFitsTheAvailableArea_data();
    void windowFitsTheAvailableArea();
    void centredOrigin_data();
    void centredOrigin();
    void windowIsPreparedFromAnyState_data();
    void windowIsPreparedFromAnyState();
    void windowCannotShrinkBelowMinimum();
    void lockThatIsOnStartsLocked();
    void lockRecordLostIsSaidInTheMessageBar_data();
    void lockRecordLostIsSaidInTheMessageBar();
    void oscThatIsOnListensFromTheStart();
    void staleSaveTemporariesGoAtStart();
    void workWaitsForTheFirstPaint();
    void firstFrameIsLaidOutAsTheNext();
};

// The expected size is, per axis, the smaller of the wanted size and the available size less the
// decoration. For the laptop with a task bar, 1366 - 16 = 1350 leaves the width at 1280, while 728
// - 39 = 689 cuts the height from 720.
void TestStartup::windowFitsTheAvailableArea_data()
{
    QTest::addColumn<QSize>("wanted");
    QTest::addColumn<QSize>("available");
    QTest::addColumn<QSize>("decoration");
    QTest::addColumn<QSize>("expected");
    const QSize start(1280, 720);
    const QSize minimum(800, 600);
    QTest::newRow("full hd keeps the size") << start << QSize(1920, 1080) << QSize(16, 39) << QSize(1280, 720);
    QTest::newRow("laptop 1366 x 768 keeps the size") << start << QSize(1366, 768) << QSize(2, 27) << QSize(1280, 720);
    QTest::newRow("laptop 1366 x 768 with task bar") << start << QSize(1366, 728) << QSize(16, 39) << QSize(1280, 689);
    QTest::newRow("full hd at 150 % with task bar") << start << QSize(1280, 680) << QSize(16, 39) << QSize(1264, 641);
    QTest::newRow("exactly the screen, title bar kept") << start << QSize(1280, 720) << QSize(2, 24) << QSize(1278, 696);
    QTest::newRow("netbook") << start << QSize(1024, 600) << QSize(0, 0) << QSize(1024, 600);
    // The minimum size holds where the screen has room for it, and shrinks with it elsewhere.
    QTest::newRow("minimum on full hd") << minimum << QSize(1920, 1040) << QSize(16, 39) << minimum;
    // Each axis shrinks on its own: 1093 - 8 = 1085 leaves room for 800, but 614 - 39 = 575 is
    // below 600.
    QTest::newRow("minimum on a laptop at 125 %") << minimum << QSize(1093, 614) << QSize(8, 39) << QSize(800, 575);
    QTest::newRow("minimum on a laptop at 150 %") << minimum << QSize(911, 512) << QSize(8, 39) << QSize(800, 473);
    QTest::newRow("minimum on a small screen at 150 %") << minimum << QSize(683, 480) << QSize(8, 39) << QSize(675, 441);
}

void TestStartup::windowFitsTheAvailableArea()
{
    QFETCH(QSize, wanted);
    QFETCH(QSize, available);
    QFETCH(QSize, decoration);
    QFETCH(QSize, expected);
    QCOMPARE(app::fittedWindowSize(wanted, available, decoration), expected);
}

// Half of the spare room is added to the area's own origin: on the second screen 1920 + (1920 -
// 1280) / 2 = 2240 and 40 + (1040 - 720) / 2 = 200.
void TestStartup::centredOrigin_data()
{
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("expected");
    QTest::newRow("full hd") << QRect(0, 0, 1920, 1080) << QSize(1280, 720) << QPoint(320, 180);
    QTest::newRow("second screen with task bar")
        << QRect(1920, 40, 1920, 1040) << QSize(1280, 720) << QPoint(2240, 200);
    // Negative spare room is halved too, not clamped to zero: (1024 - 1280) / 2 = -128, so the
    // window overhangs equally on both sides.
    QTest::newRow("screen smaller than window") << QRect(0, 0, 1024, 600) << QSize(1280, 720) << QPoint(-128, -60);
}

void TestStartup::centredOrigin()
{
    QFETCH(QRect, available);
    QFETCH(QSize, size);
    QFETCH(QPoint, expected);
    QCOMPARE(app::centredOrigin(available, size), expected);
}

void TestStartup::windowIsPreparedFromAnyState_data()
{
    QTest::addColumn<Qt::WindowState>("initial");
    QTest::newRow("normal") << Qt::WindowNoState;
    QTest::newRow("maximised") << Qt::WindowMaximized;
    QTest::newRow("minimised") << Qt::WindowMinimized;
    QTest::newRow("full screen") << Qt::WindowFullScreen;
}

void TestStartup::windowIsPreparedFromAnyState()
{
    QFETCH(Qt::WindowState, initial);
    QMainWindow window;
    // A small geometry away from the centre, so that the size and position checked below can come
    // from prepareMainWindow alone.
    window.setGeometry(10, 10, 300, 200);
    window.setWindowState(initial);

    app::prepareMainWindow(window);

    QVERIFY(window.isVisible());
    // The mask leaves out the active flag, which windowState may also carry and which depends on
    // focus, not on the preparation.
    QCOMPARE(
        window.windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen), Qt::WindowStates());
    QCOMPARE(window.size(), QSize(1280, 720));
    QCOMPARE(window.minimumSize(), QSize(800, 600));
    QCOMPARE(window.windowTitle(), QStringLiteral("kestrava"));
    const QRect screen = window.screen()->availableGeometry();
    // Confirms that the screen described in main is in use; on a smaller one the fitted sizes
    // above could differ.
    QCOMPARE(screen.size(), QSize(1920, 1080));
    // The decoration may add a few pixels around the client area.
    QVERIFY((window.frameGeometry().center() - screen.center()).manhattanLength() <= 4);
}

void TestStartup::windowCannotShrinkBelowMinimum()
{
    QMainWindow window;
    app::prepareMainWindow(window);
    // Both axes are below the minimum, so Qt raises the request to 800x600. The second resize
    // shows that larger sizes pass unchanged and that the size is not fixed.
    window.resize(640, 480);
    QCOMPARE(window.size(), QSize(800, 600));
    window.resize(900, 650);
    QCOMPARE(window.size(), QSize(900, 650));
}

void TestStartup::lockThatIsOnStartsLocked()
{
    // Declared before the window so that it is destroyed after it: the folder and the variables
    // outlast the running program. The other tests with a home keep this order.
    const OwnHome home;
    const platform::Folders folders = platform::Folders::fromEnvironment();
    const core::SecureStore secure(
        folders, platform::createRegistryBlobStore(folders), core::SecureStore::configuredKey());
    const core::SystemClock clock;
    const admin::AppLockStore store(secure, folders.appSupport, clock);
    // The record is written before the start, through a store of the test's own, so the program
    // can learn of the lock only from what is stored.
    QVERIFY(QCoro::waitFor(store.writeNewPin(QStringLiteral("Ctrl+Alt+L"), QStringLiteral("123"))));

    QMainWindow window;
    // Each start in these tests expects a false result. What may follow through the event loop is
    // waited for with the QTRY macros.
    QVERIFY(!app::startApplication(window, {}));
    QTRY_VERIFY(window.findChild<admin::LockScreen *>());
    auto *screen = window.findChild<admin::LockScreen *>();
    QTRY_VERIFY(screen->isVisible());
    // Being visible is not enough: the lock screen must be the modal window, which keeps input
    // from the main window behind it.
    QCOMPARE(QGuiApplication::modalWindow(), screen->windowHandle());
    // The menu bar offers the lock, with its hotkey.
    auto *button = window.findChild<QToolButton *>(QStringLiteral("lockButton"));
    QVERIFY(button && !button->isHidden());
    // The hotkey is stored without spaces and shown with them. Only the end is compared, which
    // leaves the wording before it free.
    QVERIFY(button->toolTip().endsWith(QStringLiteral("Ctrl + Alt + L")));
}

void TestStartup::lockRecordLostIsSaidInTheMessageBar_data()
{
    QTest::addColumn<QString>("copies"); // what stands where the two copies were
    QTest::addColumn<QString>("said"); // a part of the reason shown
    QTest::newRow("both unreadable") << QStringLiteral("garbage") << QStringLiteral("not sealed with this installation");
    QTest::newRow("both deleted, the mark left") << QStringLiteral("deleted") << QStringLiteral("no copy of it is left");
    QTest::newRow("both named pipes") << QStringLiteral("pipes") << QStringLiteral("a named pipe, not a regular file");
}

// The lock that was on cannot be read: the program opens unlocked, and says so where the owner
// looks at start, the main window's message bar (the lock screen does not come up).
void TestStartup::lockRecordLostIsSaidInTheMessageBar()
{
    QFETCH(QString, copies);
    QFETCH(QString, said);
    const OwnHome home;
    const platform::Folders folders = platform::Folders::fromEnvironment();
    const std::shared_ptr<platform::RegistryBlobStore> registry = platform::createRegistryBlobStore(folders);
    const core::SecureStore secure(folders, registry, core::SecureStore::configuredKey());
    const core::SystemClock clock;
    const admin::AppLockStore store(secure, folders.appSupport, clock, folders.user);
    QVERIFY(QCoro::waitFor(store.writeNewPin(QStringLiteral("Ctrl+Alt+L"), QStringLiteral("123"))));
    // The loop below removes just the two copies of the record, so in the deleted row this mark is
    // what still tells that a lock was on.
    store.markOn(true);
    QFile settings(QDir(folders.user).filePath(QStringLiteral("app_settings.json")));
    // The language is fixed because the message is compared with English text below.
    QVERIFY(settings.open(QIODevice::WriteOnly) && settings.write(R"({"localeCode":"en"})") > 0);
    settings.close();
    const QStringList paths { secure.secureStoreFilePath(QStringLiteral("app_lock")),
        registry->valueFilePath(QStringLiteral("app_lock")) };
    // A list grows without moving its elements, and it lives to the end of the test, so the pipes
    // stay in place while the program starts and until they are checked.
    std::list<testing::NamedPipeInPlace> pipes;
    for (const QString &path : paths) {
        // Removal must succeed, which also proves that both copies had been written. In the
        // deleted row nothing else happens in this loop, as neither branch below applies.
        QVERIFY(QFile::remove(path));
        if (copies == u"garbage") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write("bm90IGEgcmVjb3Jk") == 16);
        } else if (copies == u"pipes" && !pipes.emplace_back(path).made()) {
            // Reached only in the pipes row, when the pipe could not be made: the condition
            // creates it as a side effect, after the row has been checked.
            QSKIP("named pipes are a POSIX thing");
        }
    }

    QMainWindow window;
    QVERIFY(!app::startApplication(window, {}));
    QTRY_VERIFY(window.isVisible());
    QTRY_VERIFY(!widgets::currentMessageBarText(&window).isEmpty());
    const QString shown = widgets::currentMessageBarText(&window);
    QVERIFY2(shown.startsWith(QStringLiteral("The app lock record could not be read")), qPrintable(shown));
    QVERIFY2(shown.contains(said), qPrintable(shown));
    // A lock screen object may exist as long as it is not shown.
    QVERIFY(!window.findChild<admin::LockScreen *>() || !window.findChild<admin::LockScreen *>()->isVisible());
    // Opening a named pipe for reading can block until a writer comes, so a start that tried it
    // might hang. The pipes must show that no reader was held on them.
    for (const testing::NamedPipeInPlace &pipe : pipes)
        QVERIFY(!pipe.heldAReader());
}

void TestStartup::oscThatIsOnListensFromTheStart()
{
    const OwnHome home;
    const platform::Folders folders = platform::Folders::fromEnvironment();
    const quint16 port = testing::freeUdpPort();
    // The home is new and QFile does not create parent folders.
    QVERIFY(QDir().mkpath(folders.user));
    QFile settings(QDir(folders.user).filePath(QStringLiteral("app_settings.json")));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write(QStringLiteral(R"({"oscActive":true,"oscReceivePort":%1})").arg(port).toUtf8());
    settings.close();

    // A show controller sends as soon as the program runs: nobody opens the preferences first.
    QMainWindow window;
    QVERIFY(!app::startApplication(window, {}));
    // The port counts as taken once an exclusive bind fails. Each try uses a temporary socket that
    // is closed at the end of the expression, so an early success does not hold the port against
    // the program.
    QTRY_VERIFY_WITH_TIMEOUT(!QUdpSocket().bind(QHostAddress::Any, port, QUdpSocket::DontShareAddress), 5000);
}

void TestStartup::staleSaveTemporariesGoAtStart()
{
    const OwnHome home;
    const platform::Folders folders = platform::Folders::fromEnvironment();
    QVERIFY(QDir().mkpath(folders.user));
    const QDateTime hourAgo = QDateTime::currentDateTime().addSecs(-3600);
    // Each name is a saved file's name followed by a dot and six characters, the pattern Qt's
    // temporary files use. The last one lies in a subfolder, so cleaning the top folder alone
    // would not pass.
    const QStringList left { QStringLiteral("app_settings.json.DdcyGd"), QStringLiteral("recent.json.x1Y2z3"),
        QStringLiteral("custom_commands.json.AAAAAA"), QStringLiteral("test_pattern_favorites.json.q9W8e7"),
        QStringLiteral("installation_id.Zz00Zz"), QStringLiteral("app_lock.dat.KkLl12"),
        QStringLiteral("app_lock_on.Mm34Nn"), QStringLiteral("registry/SOFTWARE/kestrava/app_lock.bin.Qw12Er") };
    QVERIFY(QDir(folders.user).mkpath(QStringLiteral("registry/SOFTWARE/kestrava")));
    // The extra file has the same kind of ending and the same age but is kept out of the list, so
    // its name alone must save it.
    for (const QString &name : left + QStringList { QStringLiteral("show.brixo.AbCdEf") }) {
        QFile file(QDir(folders.user).filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The time can be set only while the file is open. It makes the files an hour old instead
        // of just written.
        QVERIFY(file.setFileTime(hourAgo, QFileDevice::FileModificationTime));
    }

    QMainWindow window;
    // The files are checked directly afterwards, without waiting, so the removal must be finished
    // when startApplication returns.
    QVERIFY(!app::startApplication(window, {}));
    for (const QString &name : left)
        QVERIFY2(!QFile::exists(QDir(folders.user).filePath(name)), qPrintable(name));
    // Not a file the program saves there.
    QVERIFY(QFile::exists(QDir(folders.user).filePath(QStringLiteral("show.brixo.AbCdEf"))));
}

// What waits for the window's first paint runs once, after it, however often the window paints.
void TestStartup::workWaitsForTheFirstPaint()
{
    // The flag stays set once a paint has been seen, and returning false lets each event go on to
    // the window.
    struct PaintSpy : QObject {
        bool painted = false;
        bool eventFilter(QObject *, QEvent *event) override
        {
            painted = painted || event->type() == QEvent::Paint;
            return false;
        }
    };
    QMainWindow window;
    PaintSpy spy;
    window.installEventFilter(&spy);
    int runs = 0;
    bool paintedBeforeRun = false;
    app::afterFirstPaint(window, [&] {
        ++runs;
        // Copies the flag at the moment of the run; reading the spy later would not show which
        // came first.
        paintedBeforeRun = spy.painted;
    });
    QTest::qWait(50);
    QCOMPARE(runs, 0); // never shown, never painted
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_COMPARE(runs, 1);
    QVERIFY(paintedBeforeRun);
    // Covers both ways to paint again: repaint acts at once, update waits for the event loop,
    // which the wait below runs.
    window.repaint();
    window.update();
    QTest::qWait(50);
    QCOMPARE(runs, 1);
}

// The operator's first sight of the program is no passing state: no scroll bar that goes, no row
// measured before its text.
void TestStartup::firstFrameIsLaidOutAsTheNext()
{
    const OwnHome home;
    QMainWindow window;
    window.setGeometry(10, 10, 1280, 720);
    QImage first;
    // Registered before the start, since the window is shown there and its first frame could
    // otherwise be missed.
    app::afterFirstPaint(window, [&] { first = window.screen()->grabWindow(window.winId()).toImage(); });
    QVERIFY(!app::startApplication(window, {}));
    QTRY_VERIFY(!first.isNull());
    // Gives late layout passes time to change the picture; the second grab must then match the
    // first pixel for pixel.
    QTest::qWait(100);
    QCOMPARE(window.screen()->grabWindow(window.winId()).toImage(), first);
}

// A main of its own is needed because the platform and its screen file must be named before
// QApplication is constructed.
int main(int argc, char *argv[])
{
    // One Full HD screen, as on the operator's desk.
    QTemporaryFile screens;
    // Opening comes first, as a QTemporaryFile has no file name until then. The flush puts the
    // text on disk while the file stays open, and the object outlives the application.
    screens.open();
    screens.write(
        R"({"screens":[{"name":"desk","x":0,"y":0,"width":1920,"height":1080,"logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})");
    screens.flush();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(screens.fileName()));
    QApplication app(argc, argv);
    TestStartup test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_ui_startup.moc"
