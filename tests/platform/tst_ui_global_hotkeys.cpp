/*
 * Drives the hotkey object with synthetic key clicks on a window that is shown and active before
 * the first click. A click either reaches a registered lambda, which raises a counter, or lands in
 * the window's list of pressed keys, and the checks read both. The id from the first registration
 * is kept, since it is what later frees the combination.
 */
#include "platform/global_hotkeys.h"

#include <QKeyEvent>
#include <QWindow>
#include <QtTest>

namespace {

class KeyWindow : public QWindow {
public:
    // Modifiers are not kept, so Ctrl+L would be listed just like Ctrl+Alt+L; the check that the
    // list lacks Key_L has to come before the plain Ctrl+L click.
    QList<int> pressed;

protected:
    void keyPressEvent(QKeyEvent *event) override { pressed.append(event->key()); }
};

} // namespace

// Where the system offers no global hotkey, the program's own key input stands in.
class TestGlobalHotkeys : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void combinationReachesItsHandlerOnly();
};

void TestGlobalHotkeys::combinationReachesItsHandlerOnly()
{
    KeyWindow window;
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
    QVERIFY(!window.pressed.contains(Qt::Key_L)); // taken on its way: the window never sees it
    QTest::keyClick(&window, Qt::Key_L, Qt::ControlModifier);
    QVERIFY(window.pressed.contains(Qt::Key_L));
    // One modifier too many is another combination: the count stays at 1.
    QTest::keyClick(&window, Qt::Key_L, controlAlt | Qt::ShiftModifier);
    QCOMPARE(locked, 1);
    QTest::keyClick(&window, Qt::Key_J, controlAlt);
    QCOMPARE(other, 1);

    QVERIFY(hotkeys->unregisterHotkey(l));
    QVERIFY(!hotkeys->unregisterHotkey(l));
    QTest::keyClick(&window, Qt::Key_L, controlAlt);
    QCOMPARE(locked, 1);
    // Adding 10 tells this handler from the first one: 1 + 10 = 11, where the old one would give
    // 2.
    QVERIFY(hotkeys->registerHotkey({ u'L', controlAlt }, [&] { locked += 10; }) > 0);
    QTest::keyClick(&window, Qt::Key_L, controlAlt);
    QCOMPARE(locked, 11);
}

QTEST_MAIN(TestGlobalHotkeys)
#include "tst_ui_global_hotkeys.moc"
