/*
 * Checks which kinds of input keep the idle lock from closing and how often they are passed on. A
 * Rig switches the lock on with an idle time of one minute and sends input to a shown text field.
 * Time is a fake clock moved by hand, so a minute passes at once and checkIdle() is called where a
 * timer would otherwise do it. Input from the window system has to count, events the program sends
 * to itself must not.
 */
#include "admin/app_lock_notifier.h"
#include "admin/lock_activity_filter.h"
#include "core/secure_store.h"
#include "platform/registry_store.h"
#include "tests/support/fake_clock.h"
#include "tests/support/temporary_folders.h"

#include <QCoro/QCoroTask>
#include <QLineEdit>
#include <QWheelEvent>
#include <QtTest>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

const QByteArray testKey = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");

using Input = std::function<void(QWidget &)>;

} // namespace

// QVariant has to know the type before a test table can carry it in a column.
Q_DECLARE_METATYPE(Input)

// The idle lock hears the operator through the application's own input, wherever it lands.
class TestLockActivity : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void inputPostponesTheIdleLock_data();
    void inputPostponesTheIdleLock();
    void activityIsPassedOnAtMostOnceASecond();

private:
    // The members depend on those above them: the lock uses the store and the clock, and the
    // filter uses the lock.
    struct Rig {
        testing::TemporaryFolders temp;
        testing::FakeClock clock;
        core::SecureStore secure { temp.folders(), platform::createRegistryBlobStore(temp.folders()), testKey };
        admin::AppLockNotifier lock { { secure, temp.folders().appSupport, clock, nullptr, {} } };
        admin::LockActivityFilter filter { lock, clock };
        QLineEdit field;

        Rig()
        {
            // Loaded before it is enabled, and the idle time is set once the lock is on.
            QCoro::waitFor(lock.loadAppLockState());
            QCoro::waitFor(lock.enableLock(u"123"_s));
            lock.setIdleMinutes(1);
            field.show();
            field.activateWindow();
        }
        // One second short of the idle time, then the input, then past the idle time as counted
        // from the start: locked unless the input counted.
        bool lockedAfter(const Input &input)
        {
            clock.advance(59000);
            input(field);
            clock.advance(2000);
            // At 61 s the minute is over if counted from the start, but only 2 s have gone since
            // an input that counted.
            lock.checkIdle();
            return lock.state()->locked;
        }
    };
};

void TestLockActivity::inputPostponesTheIdleLock_data()
{
    QTest::addColumn<Input>("input");
    QTest::addColumn<bool>("postpones");
    QTest::newRow("nothing") << Input([](QWidget &) { }) << false;
    QTest::newRow("click") << Input([](QWidget &w) { QTest::mouseClick(&w, Qt::LeftButton); }) << true;
    // Goes to the window and not to the widget, the way a real key press arrives.
    QTest::newRow("key") << Input([](QWidget &w) { QTest::keyClick(w.windowHandle(), Qt::Key_A); }) << true;
    QTest::newRow("drag") << Input([](QWidget &w) {
        QTest::mousePress(&w, Qt::LeftButton, {}, QPoint(2, 2));
        QTest::mouseMove(&w, QPoint(20, 5));
        QTest::mouseRelease(&w, Qt::LeftButton, {}, QPoint(20, 5));
    }) << true;
    QTest::newRow("wheel") << Input([](QWidget &w) {
        QWheelEvent wheel(QPointF(5, 5), w.mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120), Qt::NoButton,
            Qt::NoModifier, Qt::NoScrollPhase, false);
        QSpontaneKeyEvent::setSpontaneous(&wheel); // as the window system delivers it
        QCoreApplication::sendEvent(&w, &wheel);
    }) << true;
    QTest::newRow("mouse moving without a button") << Input([](QWidget &w) { QTest::mouseMove(&w, QPoint(10, 5)); })
                                                 << false;
    // Same key as above, but sendEvent() leaves the event non-spontaneous, so it must not count as
    // the operator.
    QTest::newRow("key sent by the program") << Input([](QWidget &w) {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, u"a"_s);
        QCoreApplication::sendEvent(&w, &key);
    }) << false;
}

void TestLockActivity::inputPostponesTheIdleLock()
{
    QFETCH(Input, input);
    QFETCH(bool, postpones);
    Rig rig;
    QVERIFY(QTest::qWaitForWindowExposed(&rig.field));
    QCOMPARE(rig.lockedAfter(input), !postpones);
}

void TestLockActivity::activityIsPassedOnAtMostOnceASecond()
{
    Rig rig;
    QVERIFY(QTest::qWaitForWindowExposed(&rig.field));
    rig.clock.advance(10000);
    QTest::mouseClick(&rig.field, Qt::LeftButton); // passed on: the idle time counts from here
    rig.clock.advance(500);
    QTest::mouseClick(&rig.field, Qt::LeftButton); // within the second: not passed on
    // 60100 ms after the first click and 59600 ms after the second. Locked therefore means that
    // the second click didn't restart the minute.
    rig.clock.advance(59600);
    rig.lock.checkIdle();
    QVERIFY(rig.lock.state()->locked);
}

QTEST_MAIN(TestLockActivity)
#include "tst_ui_lock_activity.moc"
