#include "app/startup.h"

#include <QApplication>
#include <QMainWindow>
#include <QScreen>
#include <QTemporaryFile>
#include <QtTest>

// Runs under the offscreen platform with one 1920x1080 screen (see main below).
class TestStartup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void centredOrigin_data();
    void centredOrigin();
    void windowIsPreparedFromAnyState_data();
    void windowIsPreparedFromAnyState();
    void windowCannotShrinkBelowMinimum();
};

void TestStartup::centredOrigin_data()
{
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("expected");
    QTest::newRow("full hd") << QRect(0, 0, 1920, 1080) << QSize(1280, 720) << QPoint(320, 180);
    QTest::newRow("second screen with task bar")
        << QRect(1920, 40, 1920, 1040) << QSize(1280, 720) << QPoint(2240, 200);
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
    window.setGeometry(10, 10, 300, 200);
    window.setWindowState(initial);

    app::prepareMainWindow(window);

    QVERIFY(window.isVisible());
    QCOMPARE(
        window.windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen), Qt::WindowStates());
    QCOMPARE(window.size(), QSize(1280, 720));
    QCOMPARE(window.minimumSize(), QSize(800, 600));
    QCOMPARE(window.windowTitle(), QStringLiteral("kestrava"));
    const QRect screen = window.screen()->availableGeometry();
    QCOMPARE(screen.size(), QSize(1920, 1080));
    // The decoration may add a few pixels around the client area.
    QVERIFY((window.frameGeometry().center() - screen.center()).manhattanLength() <= 4);
}

void TestStartup::windowCannotShrinkBelowMinimum()
{
    QMainWindow window;
    app::prepareMainWindow(window);
    window.resize(640, 480);
    QCOMPARE(window.size(), QSize(800, 600));
    window.resize(900, 650);
    QCOMPARE(window.size(), QSize(900, 650));
}

int main(int argc, char *argv[])
{
    // One Full HD screen, as on the operator's desk.
    QTemporaryFile screens;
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
