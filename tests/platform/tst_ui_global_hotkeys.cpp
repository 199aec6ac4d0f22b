#include "platform/global_hotkeys.h"

#include <QWindow>
#include <QtTest>

// Where the system offers no global hotkey, the program's own key input stands in.
class TestGlobalHotkeys : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void combinationReachesItsHandlerOnly();
};

void TestGlobalHotkeys::combinationReachesItsHandlerOnly()
{
    QWindow window;
    window.show();
    window.requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    const auto hotkeys = platform::createGlobalHotkeys();
    int locked = 0;
    int other = 0;
    const Qt::KeyboardModifiers controlAlt = Qt::ControlModifier | Qt::AltModifier;
    const int l = hotkeys->registerHotkey({ u'L', controlAlt }, [&] { ++locked; });
    QVERIFY(l > 0);
    QVERIFY(hotkeys->registerHotkey({ u'j', controlAlt }, [&] { ++other; }) > 0);
    QCOMPARE(hotkeys->registerHotkey({ u'L', controlAlt }, [] { }), 0); // held already
    QCOMPARE(hotkeys->registerHotkey({ u'5', controlAlt }, [] { }), 0);

    QTest::keyClick(&window, Qt::Key_L, controlAlt);
    QCOMPARE(locked, 1);
    QTest::keyClick(&window, Qt::Key_L, Qt::ControlModifier);
    QTest::keyClick(&window, Qt::Key_L, controlAlt | Qt::ShiftModifier);
    QCOMPARE(locked, 1);
    QTest::keyClick(&window, Qt::Key_J, controlAlt);
    QCOMPARE(other, 1);

    QVERIFY(hotkeys->unregisterHotkey(l));
    QVERIFY(!hotkeys->unregisterHotkey(l));
    QTest::keyClick(&window, Qt::Key_L, controlAlt);
    QCOMPARE(locked, 1);
    QVERIFY(hotkeys->registerHotkey({ u'L', controlAlt }, [&] { locked += 10; }) > 0);
    QTest::keyClick(&window, Qt::Key_L, controlAlt);
    QCOMPARE(locked, 11);
}

QTEST_MAIN(TestGlobalHotkeys)
#include "tst_ui_global_hotkeys.moc"
