/*
 * Puts the app lock's gate, lock screen, button, settings panel and dialogs on real windows and
 * checks what a user can reach, type and read. Rig is one installation: a store in temporary
 * folders, a clock moved by hand, an event log, the lock notifier and a window whose content sits
 * inside the gate. A lock test calls enable(), openWindow() and lockNow() in that order, then
 * works the screen through fields and buttons found by object name; an accepted PIN or way out
 * changes the notifier's state, and the gate drops its screen. The settings tests work on the same
 * notifier through the panel and dialogs, and the last ones measure texts in each listed language.
 */
#include "admin/app_lock_notifier.h"
#include "admin/ui/app_lock_dialogs.h"
#include "admin/ui/app_lock_settings_panel.h"
#include "widgets/toggle_switch.h"
#include "admin/ui/lock_button.h"
#include "admin/ui/lock_gate.h"
#include "admin/ui/lock_screen.h"
#include "core/event_log_notifier.h"
#include "core/secure_store.h"
#include "l10n/app_localizations.h"
#include "l10n/log_message_text.h"
#include "platform/registry_store.h"
#include "widgets/message_bar.h"
#include "tests/support/fake_clock.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/temporary_folders.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>
#include <QStyleOptionFrame>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;
using admin::LockScreen;

namespace {

const QByteArray testKey = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");

// Input as the window system delivers it: to a window, where the application's modality
// decides who gets it. (QTest's widget overloads hand events straight to the widget.)
void clickInWindow(QWidget *target)
{
    QWidget *top = target->window();
    // The window's handle takes positions in window coordinates, so the widget's centre is mapped
    // to its top-level window first.
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, target->mapTo(top, target->rect().center()));
}

// The window passes the keys on to its focus widget. Each character goes through Latin-1, so text
// outside it would arrive as a null key.
void typeInWindow(QWidget *top, const QString &text)
{
    for (const QChar c : text)
        QTest::keyClick(top->windowHandle(), c.toLatin1());
}

// The layout tests take their rows from here, so a language missing from this list is not
// measured.
const QStringList everyLanguage { u"en"_s, u"de"_s, u"fr"_s, u"es"_s, u"it"_s, u"pt"_s, u"ru"_s, u"ar"_s, u"ja"_s,
    u"ko"_s, u"zh"_s };

// Why `label` does not show its whole text, or nothing when it does: the text wrapped to the
// label's width must fit in it.
QString clippedText(const QLabel *label)
{
    const QRect room = label->contentsRect();
    // The box has the label's width and far more height than needed, so the text wraps as in the
    // label and the height comes out as required. A single word longer than a line cannot wrap and
    // makes the result wider than the room, hence the check of both sides.
    const QRect needed
        = label->fontMetrics().boundingRect(QRect(0, 0, room.width(), 10000), Qt::TextWordWrap, label->text());
    if (needed.width() <= room.width() && needed.height() <= room.height())
        return {};
    return u"%1 needs %2x%3, has %4x%5"_s.arg(label->text())
        .arg(needed.width())
        .arg(needed.height())
        .arg(room.width())
        .arg(room.height());
}

// What stands behind the gate: a button, a text field and a window-wide shortcut, each
// counting what reaches it.
struct Application : QWidget {
    QPushButton *button = new QPushButton(u"behind"_s, this);
    QLineEdit *field = new QLineEdit(this);
    int clicks = 0;
    int shortcuts = 0;

    Application()
    {
        auto *column = new QVBoxLayout(this);
        column->addWidget(button);
        column->addWidget(field);
        connect(button, &QPushButton::clicked, this, [this] { ++clicks; });
        auto *shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_N), this);
        // Fires for the whole window, wherever its focus is, so covering the button and the field
        // would not be enough to silence it.
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] { ++shortcuts; });
    }
};

// One installation with the window of the application behind the lock gate.
struct Rig {
    // The folders, clock, store and log stand before the lock that refers to them, so they are
    // destroyed after it.
    testing::TemporaryFolders temp;
    testing::FakeClock clock;
    // The constructor's own initializer takes the place of this one, so its `language` decides.
    l10n::LocalizationScope localization { l10n::AppLocale { u"en"_s, {}, {} } };
    core::SecureStore secure { temp.folders(), platform::createRegistryBlobStore(temp.folders()), testKey };
    core::EventLogNotifier log { clock };
    std::unique_ptr<admin::AppLockNotifier> lock;
    std::unique_ptr<QWidget> window;
    Application *app = nullptr;
    admin::LockGate *gate = nullptr;

    // With `load` false the notifier is left as it is before its state has been read, the moment a
    // starting program is in.
    explicit Rig(bool load = true, const QString &language = u"en"_s)
        : localization { l10n::AppLocale { language, {}, {} } }
    {
        lock = std::make_unique<admin::AppLockNotifier>(
            admin::AppLockNotifier::Services { secure, temp.folders().appSupport, clock, nullptr, {}, &log });
        if (load)
            QCoro::waitFor(lock->loadAppLockState());
    }
    ~Rig()
    {
        window.reset(); // the gate and its screen go before the lock
    }

    void openWindow()
    {
        // The window owns the gate, and the content is handed to the gate. `app` and `gate` are
        // plain pointers into that tree and are valid as long as the window is.
        window = std::make_unique<QWidget>();
        window->resize(800, 600);
        app = new Application;
        gate = new admin::LockGate(*lock, clock, app, window.get());
        (new QVBoxLayout(window.get()))->addWidget(gate);
        window->show();
        // A failed check in a helper leaves the helper, not the test: the failure is recorded and
        // the caller goes on.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    void enable()
    {
        // Waits until the lock is on, with 123 as the PIN that the tests type later.
        QVERIFY(QCoro::waitFor(lock->enableLock(u"123"_s)));
    }
    // Needs openWindow() first, as the screen is looked up through the gate. Gives null when no
    // screen comes up, so callers check the result.
    LockScreen *lockNow()
    {
        lock->lockNow();
        return screen();
    }
    LockScreen *screen()
    {
        // The screen may come up on a later turn of the event loop, so this waits for one that
        // exists and is visible.
        if (!QTest::qWaitFor([this] { return gate->lockScreen() && gate->lockScreen()->isVisible(); }))
            return nullptr;
        LockScreen *s = gate->lockScreen();
        // Waits for the active window as well, since the focus checks that follow depend on it.
        return QTest::qWaitForWindowActive(s) ? s : nullptr;
    }
    // Looks the field up anew on each call, because every lock can bring a new screen. It must not
    // be called when no screen is up.
    QLineEdit *pin() { return gate->lockScreen()->findChild<QLineEdit *>(u"pin"_s); }
    QLineEdit *address() { return gate->lockScreen()->findChild<QLineEdit *>(u"address"_s); }
    void click(const QString &name)
    {
        auto *button = gate->lockScreen()->findChild<QPushButton *>(name);
        QVERIFY2(button, qPrintable(name));
        // Goes straight to the button, past the modality check. That is enough for the screen's
        // own buttons; what lies behind the lock is clicked through its window instead.
        QTest::mouseClick(button, Qt::LeftButton);
    }
    void typePin(const QString &digits)
    {
        pin()->clear();
        QTest::keyClicks(pin(), digits);
        QTest::keyClick(pin(), Qt::Key_Return);
        // The check runs as a task, so this waits for its end. A right PIN may take the screen
        // away meanwhile, which counts as done too.
        QTRY_VERIFY(!gate->lockScreen() || !gate->lockScreen()->isBusy());
    }
    // Locked with tech@venue.example bound, on the address entry.
    LockScreen *lockAtAddressEntry()
    {
        enable();
        // The address is bound while the app is still unlocked; without one there is nothing for
        // the address entry to match.
        if (!QCoro::waitFor(lock->changeAdminEmail(u"tech@venue.example"_s)))
            return nullptr;
        openWindow();
        LockScreen *s = lockNow();
        if (s)
            click(u"toAddress"_s);
        return s;
    }
};

} // namespace

class TestAppLockScreens : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void nothingBehindTheLockIsReachable();
    void dialogsStayOpenUnderTheLock();
    void windowOpenedWhileLockedStaysBehindIt();
    void nothingShowsBeforeTheStateIsKnown();
    void lockScreenStartsEmptyInPinEntry();
    void pinEntryMessages();
    void lockoutCountsDown();
    void addressLeadsToTheTwoWaysOut();
    void lockButtonFollowsTheLock();
    void panelSwitchesTheLockOn();
    void panelChangesTheSettings();
    void unwritableSettingsAreSaid();
    void choiceDialogTitlesShowWhole_data();
    void choiceDialogTitlesShowWhole();
    void newPinHintShowsWhole_data();
    void newPinHintShowsWhole();
    void choiceCardsShowTheirTexts_data();
    void choiceCardsShowTheirTexts();
};

void TestAppLockScreens::nothingBehindTheLockIsReachable()
{
    Rig rig;
    rig.enable();
    rig.openWindow();
    // A menu left open holds the input; it closes as the lock engages.
    QMenu menu(rig.window.get());
    menu.addAction(u"item"_s);
    menu.popup(rig.window->mapToGlobal(QPoint(20, 20)));
    QVERIFY(QTest::qWaitForWindowExposed(&menu));
    LockScreen *screen = rig.lockNow();
    QVERIFY(screen);
    QVERIFY(!menu.isVisible());
    // The screen is a window of its own, so its place is compared in global coordinates: it has to
    // cover the application's window exactly.
    QCOMPARE(screen->geometry(), QRect(rig.window->mapToGlobal(QPoint(0, 0)), rig.window->size()));

    // The focus is put in the field by code, so the typed text would land there if the window
    // still took keys.
    rig.app->field->setFocus();
    clickInWindow(rig.app->button);
    QTest::keyClick(rig.window->windowHandle(), Qt::Key_N, Qt::ControlModifier);
    typeInWindow(rig.window.get(), u"abc"_s);
    // The same shortcut once more, now typed at the lock screen: it must not find its way to the
    // window behind.
    QTest::keyClick(screen->windowHandle(), Qt::Key_N, Qt::ControlModifier);
    for (int i = 0; i < 12; ++i) {
        QTest::keyClick(screen->windowHandle(), Qt::Key_Tab);
        // Tab must keep the focus within the screen, also where the chain wraps round.
        QVERIFY(screen->isAncestorOf(QApplication::focusWidget()));
    }
    // The window manager's close does not take the lock away.
    screen->close();
    QVERIFY(screen->isVisible());
    QCOMPARE(rig.app->clicks, 0);
    QCOMPARE(rig.app->shortcuts, 0);
    QVERIFY(rig.app->field->text().isEmpty());

    rig.typePin(u"123"_s);
    QTRY_VERIFY(!rig.gate->lockScreen());
    // The same input reaches the application once the lock is gone.
    QVERIFY(QTest::qWaitForWindowActive(rig.window.get()));
    clickInWindow(rig.app->button);
    QTest::keyClick(rig.window->windowHandle(), Qt::Key_N, Qt::ControlModifier);
    rig.app->field->setFocus();
    typeInWindow(rig.window.get(), u"abc"_s);
    QCOMPARE(rig.app->clicks, 1);
    QCOMPARE(rig.app->shortcuts, 1);
    QCOMPARE(rig.app->field->text(), u"abc"_s);
}

void TestAppLockScreens::dialogsStayOpenUnderTheLock()
{
    Rig rig;
    rig.enable();
    rig.openWindow();
    auto *dialog = new QDialog(rig.window.get());
    auto *accept = new QPushButton(u"ok"_s, dialog);
    QObject::connect(accept, &QPushButton::clicked, dialog, &QDialog::accept);
    dialog->setModal(true);
    dialog->open();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));

    QVERIFY(rig.lockNow());
    // The click would accept the dialog and Escape would reject it, so if either got through, the
    // dialog would be gone.
    clickInWindow(accept);
    QTest::keyClick(dialog->windowHandle(), Qt::Key_Escape);
    QVERIFY(dialog->isVisible());
    rig.typePin(u"123"_s);
    QTRY_VERIFY(!rig.gate->lockScreen());
    QVERIFY(dialog->isVisible());
    // The very click that did nothing under the lock now closes the dialog, so it was the lock
    // that held it back.
    clickInWindow(accept);
    QVERIFY(!dialog->isVisible());
}

void TestAppLockScreens::windowOpenedWhileLockedStaysBehindIt()
{
    Rig rig;
    rig.enable();
    rig.openWindow();
    LockScreen *screen = rig.lockNow();
    QVERIFY(screen);
    // A message that a background task opens while nobody is there.
    auto *late = new QDialog(rig.window.get());
    auto *accept = new QPushButton(u"ok"_s, late);
    QObject::connect(accept, &QPushButton::clicked, late, &QDialog::accept);
    late->setModal(true);
    late->open();
    // Qt gives the input to the modal window shown last, which is the new dialog at first. The
    // wait lasts until the lock screen is on top again.
    QTRY_COMPARE(QGuiApplication::modalWindow(), screen->windowHandle());
    clickInWindow(accept);
    QVERIFY(late->isVisible());
    QCOMPARE(rig.gate->lockScreen()->mode(), LockScreen::Mode::pin);
}

void TestAppLockScreens::nothingShowsBeforeTheStateIsKnown()
{
    // A lock that is on, read by a program that starts again.
    {
        Rig setup;
        setup.enable();
    }
    // This notifier has not loaded anything; it is here to write an enabled lock to the store.
    Rig rig(false);
    QVERIFY(QCoro::waitFor(rig.lock->enableLock(u"123"_s)));
    // A new notifier over the same store knows nothing of that lock until it loads. It is swapped
    // before openWindow(), because the gate is built on the notifier it is given.
    rig.lock = std::make_unique<admin::AppLockNotifier>(
        admin::AppLockNotifier::Services { rig.secure, rig.temp.folders().appSupport, rig.clock, nullptr, {} });
    rig.openWindow();
    // While the state is unknown neither the content nor a lock screen shows, so a locked program
    // does not flash its content at the start.
    QVERIFY(!rig.gate->showsChild());
    QVERIFY(!rig.gate->lockScreen());
    QCoro::waitFor(rig.lock->loadAppLockState());
    QVERIFY(rig.screen());
    QVERIFY(rig.gate->showsChild()); // behind the lock screen, out of reach
    rig.typePin(u"123"_s);
    QTRY_VERIFY(!rig.gate->lockScreen());
    QVERIFY(rig.gate->showsChild());
}

void TestAppLockScreens::lockScreenStartsEmptyInPinEntry()
{
    Rig rig;
    rig.enable();
    rig.openWindow();
    // The second round is the real check: it finds an empty PIN entry although the first left a
    // digit, an address and an error behind.
    for (int round = 0; round < 2; ++round) {
        LockScreen *screen = rig.lockNow();
        QVERIFY(screen);
        QCOMPARE(screen->mode(), LockScreen::Mode::pin);
        QVERIFY(rig.pin()->text().isEmpty());
        QVERIFY(rig.address()->text().isEmpty());
        QCOMPARE(rig.pin()->echoMode(), QLineEdit::Password);
        QVERIFY(screen->errorText().isEmpty());
        QTRY_COMPARE(QApplication::focusWidget(), rig.pin());
        // Leave something behind for the next round to not find.
        QTest::keyClicks(rig.pin(), u"1"_s);
        rig.click(u"toAddress"_s);
        // An address without a dot after the @ is refused, which gives the error that must not
        // come back in the next round.
        QTest::keyClicks(rig.address(), u"x@y"_s);
        QTest::keyClick(rig.address(), Qt::Key_Return);
        QVERIFY(!screen->errorText().isEmpty());
        rig.click(u"toPin"_s);
        QCOMPARE(rig.pin()->text(), u"1"_s); // both fields keep their text across the link
        rig.typePin(u"123"_s);
        QTRY_VERIFY(!rig.gate->lockScreen());
    }
}

void TestAppLockScreens::pinEntryMessages()
{
    Rig rig;
    rig.enable();
    rig.openWindow();
    LockScreen *screen = rig.lockNow();
    QVERIFY(screen);
    QTest::keyClicks(rig.pin(), u"1a2b34"_s);
    QCOMPARE(rig.pin()->text(), u"123"_s); // letters dropped, no fourth digit

    rig.pin()->clear();
    QTest::keyClicks(rig.pin(), u"12"_s);
    QTest::keyClick(rig.pin(), Qt::Key_Return);
    QCOMPARE(screen->errorText(), u"PIN must be 3 digits"_s);
    // Two digits are refused for their length before any check against the stored PIN, so they
    // cost no attempt.
    QCOMPARE(rig.lock->state()->failedAttempts, 0);
    QTest::keyClicks(rig.pin(), u"4"_s);
    QVERIFY(screen->errorText().isEmpty()); // typing clears it

    rig.typePin(u"999"_s);
    // The first wrong PIN of five leaves 4. The field is emptied and keeps the focus, so the next
    // try can be typed at once.
    QCOMPARE(screen->errorText(), u"4 attempts left"_s);
    QVERIFY(rig.pin()->text().isEmpty());
    QCOMPARE(QApplication::focusWidget(), rig.pin());

    // The eye shows the digits and gives the focus back.
    QTest::keyClicks(rig.pin(), u"12"_s);
    screen->findChild<QAction *>(u"showDigits"_s)->trigger();
    QCOMPARE(rig.pin()->echoMode(), QLineEdit::Normal);
    QCOMPARE(QApplication::focusWidget(), rig.pin());
}

void TestAppLockScreens::lockoutCountsDown()
{
    Rig rig;
    rig.enable();
    rig.openWindow();
    LockScreen *screen = rig.lockNow();
    QVERIFY(screen);
    // The fifth wrong PIN starts the lockout; the message then no longer counts attempts.
    for (int n = 0; n < 5; ++n)
        rig.typePin(u"999"_s);
    QCOMPARE(screen->errorText(), u"Incorrect PIN"_s);
    QCOMPARE(screen->lockoutText(), u"Try again in 60s"_s);
    // 30.5 of the 60 seconds pass and 29.5 remain, shown as 29: the rest is cut, not rounded up.
    rig.clock.advance(30500);
    QTRY_COMPARE(screen->lockoutText(), u"Try again in 29s"_s);
    rig.typePin(u"123"_s); // refused, nothing counted
    QCOMPARE(screen->errorText(), u"Incorrect PIN"_s);
    // The right PIN during the lockout neither unlocks nor adds to the five failures.
    QCOMPARE(rig.lock->state()->failedAttempts, 5);
    // 60.5 seconds have now passed since the fifth failure, so the lockout is over and the same
    // PIN is accepted.
    rig.clock.advance(30000);
    QTRY_VERIFY(screen->lockoutText().isEmpty());
    rig.typePin(u"123"_s);
    QTRY_VERIFY(!rig.gate->lockScreen());
}

void TestAppLockScreens::addressLeadsToTheTwoWaysOut()
{
    Rig rig;
    LockScreen *screen = rig.lockAtAddressEntry();
    QVERIFY(screen);
    QCOMPARE(QApplication::focusWidget(), rig.address());
    // Takes `screen` by reference, so after the second lock below it waits on the new screen and
    // not on the one that is gone.
    const auto submit = [&](const QString &text) {
        rig.address()->clear();
        QTest::keyClicks(rig.address(), text);
        QTest::keyClick(rig.address(), Qt::Key_Return);
        QTRY_VERIFY(!screen->isBusy());
    };
    // The part after the @ has no dot, so the form turns it down by itself.
    submit(u"tech@venue"_s);
    QCOMPARE(screen->errorText(), u"Enter a valid email address"_s);
    QCOMPARE(rig.lock->state()->failedAttempts, 0); // not sent for checking
    submit(u"boss@venue.example"_s);
    QCOMPARE(screen->errorText(), u"Incorrect email"_s);
    // A well-formed but wrong address does count as a failed attempt, just like a wrong PIN.
    QCOMPARE(rig.lock->state()->failedAttempts, 1);

    // Spaces around the address and capital letters do not matter for the match.
    submit(u" Tech@Venue.example "_s);
    QCOMPARE(screen->mode(), LockScreen::Mode::choice);
    rig.click(u"cancelChoice"_s);
    QCOMPARE(screen->mode(), LockScreen::Mode::address);
    // Going back from the choice empties the field, so the address has to be given again to reach
    // it.
    QVERIFY(rig.address()->text().isEmpty());

    submit(u"tech@venue.example"_s);
    rig.click(u"thisSessionOnly"_s);
    QTRY_VERIFY(!rig.gate->lockScreen());
    // This way out opens the app but leaves the lock switched on, so it can be locked again below;
    // the other way out switches it off.
    QVERIFY(rig.lock->state()->enabled);

    screen = rig.lockNow();
    rig.click(u"toAddress"_s);
    submit(u"tech@venue.example"_s);
    rig.click(u"disableLock"_s);
    QTRY_VERIFY(!rig.gate->lockScreen());
    QVERIFY(!rig.lock->state()->enabled);
}

void TestAppLockScreens::lockButtonFollowsTheLock()
{
    Rig rig;
    QWidget bar;
    auto *button = new admin::LockButton(*rig.lock, &bar);
    bar.show();
    // isHidden() asks for the button's own flag, so the result does not depend on whether the bar
    // is already on screen.
    QVERIFY(button->isHidden());
    rig.enable();
    QVERIFY(!button->isHidden());
    QCOMPARE(button->toolTip(), u"Click to lock · Ctrl + Alt + L"_s);
    rig.lock->setLockHotkey(u"K");
    QCOMPARE(button->toolTip(), u"Click to lock · Ctrl + Alt + K"_s);
    QTest::mouseClick(button, Qt::LeftButton);
    // No window was opened in this rig, so the click shows in the notifier's state and not in a
    // lock screen.
    QVERIFY(rig.lock->state()->locked);
}

void TestAppLockScreens::panelSwitchesTheLockOn()
{
    Rig rig;
    rig.openWindow();
    auto *panel = new admin::AppLockSettingsPanel(*rig.lock, rig.app);
    panel->show();
    // Gathers the texts of the labels and buttons that show when the panel does, in child order.
    // Labels without text are left out, so a filler does not disturb the comparison.
    const auto visibleTexts = [panel] {
        QStringList texts;
        for (const QWidget *w : panel->findChildren<QWidget *>())
            if (w->isVisibleTo(panel)) {
                if (auto *label = qobject_cast<const QLabel *>(w); label && !label->text().isEmpty())
                    texts.append(label->text());
                if (auto *button = qobject_cast<const QPushButton *>(w))
                    texts.append(button->text());
            }
        return texts;
    };
    // Compares the whole list, so a setting row left visible while the lock is off would fail the
    // test.
    QCOMPARE(visibleTexts(),
        (QStringList { u"App lock"_s,
            u"Protects the UI from unauthorized use; locking does not affect background monitoring or scheduled tasks."_s,
            u"Set a 3-digit PIN to enable."_s, u"Enable app lock"_s }));

    admin::EnableLockDialog dialog(*rig.lock, panel);
    dialog.show();
    auto *pin = dialog.findChild<QLineEdit *>(u"pin"_s);
    auto *confirm = dialog.findChild<QLineEdit *>(u"confirmPin"_s);
    QTest::keyClicks(pin, u"12"_s);
    QTest::keyClick(confirm, Qt::Key_Return);
    // The second field is still empty and differs from the first, yet the message is about the
    // length: that is checked before the match.
    QCOMPARE(dialog.errorText(), u"PIN must be 3 digits"_s);
    // Adds to the 12 already there and makes 123. The error goes on typing, before anything is
    // submitted again.
    QTest::keyClicks(pin, u"3"_s);
    QVERIFY(dialog.errorText().isEmpty());
    QTest::keyClicks(confirm, u"124"_s);
    QTest::keyClick(confirm, Qt::Key_Return);
    QCOMPARE(dialog.errorText(), u"PINs do not match"_s);
    QVERIFY(!rig.lock->state()->enabled);
    confirm->setText(u"123"_s);
    QTest::keyClick(confirm, Qt::Key_Return);
    QTRY_VERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(rig.lock->state()->enabled);
    // Switching the lock on does not lock the app at once.
    QVERIFY(!rig.lock->state()->locked);

    QVERIFY(visibleTexts().contains(u"Enabled"_s));
    // A freshly enabled lock starts with the idle switch on at 10 minutes, the letter L and no
    // address, which is shown as a dash.
    QVERIFY(panel->findChild<widgets::ToggleSwitch *>(u"idleSwitch"_s)->isChecked());
    QCOMPARE(panel->findChild<QLineEdit *>(u"idleMinutes"_s)->text(), u"10"_s);
    QCOMPARE(panel->findChild<QLabel *>(u"hotkey"_s)->text(), u"Ctrl + Alt + L"_s);
    QCOMPARE(panel->findChild<QLabel *>(u"adminEmail"_s)->text(), u"—"_s);
}

void TestAppLockScreens::panelChangesTheSettings()
{
    Rig rig;
    rig.enable();
    rig.openWindow();
    auto *panel = new admin::AppLockSettingsPanel(*rig.lock, rig.app);
    panel->show();
    auto *minutes = panel->findChild<QLineEdit *>(u"idleMinutes"_s);
    auto *idle = panel->findChild<widgets::ToggleSwitch *>(u"idleSwitch"_s);
    const auto notice = [&] { return widgets::currentMessageBarText(panel); };

    // Minutes are kept within 1 to 60: 90 becomes 60 and 0 becomes 1, in the field and in the
    // state. Typing 0 does not switch the idle lock off; the switch does that.
    for (const auto &[typed, stored] : { std::pair { u"90"_s, 60 }, std::pair { u"0"_s, 1 } }) {
        minutes->setText(typed);
        QTest::keyClick(minutes, Qt::Key_Return);
        QCOMPARE(minutes->text(), QString::number(stored));
        QCOMPARE(rig.lock->state()->idleMinutes, stored);
    }
    QTest::mouseClick(idle, Qt::LeftButton);
    // Zero minutes is how the state says that the idle lock is off.
    QCOMPARE(rig.lock->state()->idleMinutes, 0);
    QVERIFY(!minutes->isVisibleTo(panel));
    // The field is hidden now but keeps its text, and switching on again takes the minutes from
    // it.
    minutes->setText(u"25"_s);
    QTest::mouseClick(idle, Qt::LeftButton);
    QCOMPARE(rig.lock->state()->idleMinutes, 25);
    QVERIFY(minutes->isVisibleTo(panel));

    panel->applyHotkey(u"K"_s);
    QCOMPARE(panel->findChild<QLabel *>(u"hotkey"_s)->text(), u"Ctrl + Alt + K"_s);
    QCOMPARE(notice(), u"Saved"_s);

    panel->applyAdminEmail(u" Tech@Venue.example "_s);
    // The address is stored trimmed and in small letters, and the panel shows its first letter and
    // the domain alone.
    QTRY_COMPARE(panel->findChild<QLabel *>(u"adminEmail"_s)->text(), u"t***@venue.example"_s);
    QCOMPARE(notice(), u"Email updated"_s);
    panel->applyAdminEmail(u"tech@venue"_s);
    QCOMPARE(notice(), u"Enter a valid email address"_s);
    // A refused address leaves the bound one as it was.
    QCOMPARE(panel->findChild<QLabel *>(u"adminEmail"_s)->text(), u"t***@venue.example"_s);

    admin::PinSetupDialog pins(panel);
    // The dialog has no message place for this case: it reports its result through `chosen`, and
    // on a mismatch sends a marker instead of a PIN, which applyPin() turns into the notice.
    QSignalSpy chosen(&pins, &admin::LockChoiceDialog::chosen);
    QTest::keyClicks(pins.findChild<QLineEdit *>(u"pin"_s), u"456"_s);
    QTest::keyClicks(pins.findChild<QLineEdit *>(u"confirmPin"_s), u"457"_s);
    QTest::mouseClick(pins.findChild<QPushButton *>(u"confirm"_s), Qt::LeftButton);
    // value() gives an empty result when nothing was emitted, so a missing signal fails the
    // comparison instead of reading past the list.
    QCOMPARE(chosen.value(0).value(0).toString(), admin::PinSetupDialog::mismatchMarker);
    panel->applyPin(admin::PinSetupDialog::mismatchMarker);
    QCOMPARE(notice(), u"PINs do not match"_s);
    panel->applyPin(u"45"_s);
    QCOMPARE(notice(), u"PIN must be 3 digits"_s);
    // Neither the mismatch nor the short PIN has touched the store: the old PIN still holds until
    // 456 is applied.
    QVERIFY(QCoro::waitFor(rig.lock->store().verifyPin(u"123"_s)));
    panel->applyPin(u"456"_s);
    QTRY_COMPARE(notice(), u"PIN updated"_s);
    QVERIFY(QCoro::waitFor(rig.lock->store().verifyPin(u"456"_s)));

    QTest::mouseClick(panel->findChild<QPushButton *>(u"disableAppLock"_s), Qt::LeftButton);
    QVERIFY(!rig.lock->state()->enabled);
    QCOMPARE(notice(), u"Saved"_s);
    QVERIFY(panel->findChild<QPushButton *>(u"enableAppLock"_s)->isVisibleTo(panel));
}

void TestAppLockScreens::unwritableSettingsAreSaid()
{
    Rig rig;
    rig.openWindow();
    // With a plain file under that name the folder cannot be created, so the save fails at its
    // first step.
    QFile blocker(rig.temp.folders().appSupport); // a file where the store's folder should be
    QVERIFY(QDir().mkpath(QFileInfo(blocker).absolutePath()));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    admin::EnableLockDialog dialog(*rig.lock, rig.app);
    dialog.show();
    dialog.findChild<QLineEdit *>(u"pin"_s)->setText(u"123"_s);
    dialog.findChild<QLineEdit *>(u"confirmPin"_s)->setText(u"123"_s);
    QCoro::waitFor(dialog.submit());
    QVERIFY(dialog.isVisible());
    // Why, in the dialog and in the event log alike.
    QVERIFY2(dialog.errorText().startsWith(u"The lock settings could not be saved: "_s)
            && dialog.errorText().contains(u"cannot create the folder"_s),
        qPrintable(dialog.errorText()));
    // A failed save leaves the lock off in memory too, so the state does not claim a lock that a
    // restart would not find.
    QVERIFY(!rig.lock->state()->enabled);
    QCOMPARE(rig.log.state().size(), 1);
    // The log keeps a message to be translated when shown. Put into the dialog's language it has
    // to give the very text of the dialog.
    QCOMPARE(l10n::translateLogMessage(l10n::AppLocalizations::of(&dialog), rig.log.state().first().message),
        dialog.errorText());

#ifdef Q_OS_UNIX
    // A full disk under a lock that is on: the notice says why.
    Rig on;
    on.enable();
    on.openWindow();
    auto *panel = new admin::AppLockSettingsPanel(*on.lock, on.app);
    panel->show();
    {
        // The limit ends with this block, so it hits the save alone and not what follows.
        const testing::FileSizeLimit full(16);
        panel->applyHotkey(u"K"_s);
    }
    const QString notice = widgets::currentMessageBarText(panel);
    // The notice also names the store's file, in the platform's own path form, so the user can
    // tell which one could not be written.
    QVERIFY2(notice.startsWith(u"The lock settings could not be saved: "_s)
            && notice.contains(QDir::toNativeSeparators(on.secure.secureStoreFilePath(u"app_lock"_s))),
        qPrintable(notice));
    QCOMPARE(on.log.state().first().message.key, u"logLockSettingsNotSaved"_s);
#endif
}

void TestAppLockScreens::choiceDialogTitlesShowWhole_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("dialog");
    const char *dialogs[] = { "hotkey", "address", "pin" };
    for (const QString &language : everyLanguage)
        for (int dialog = 0; dialog < 3; ++dialog)
            QTest::addRow("%s, %s", qPrintable(language), dialogs[dialog]) << language << dialog;
}

// The three small dialogs of the lock settings are narrow; their titles are long in some
// languages and must still be read whole.
void TestAppLockScreens::choiceDialogTitlesShowWhole()
{
    QFETCH(QString, language);
    QFETCH(int, dialog);
    // Stands before the dialog is made, which takes its texts from the language in force.
    l10n::LocalizationScope localization { l10n::AppLocale { language, {}, {} } };
    std::unique_ptr<QDialog> shown;
    if (dialog == 0)
        shown = std::make_unique<admin::HotkeyChoiceDialog>(u'L');
    else if (dialog == 1)
        shown = std::make_unique<admin::AdminEmailDialog>();
    else
        shown = std::make_unique<admin::PinSetupDialog>();
    shown->show();
    // The label has its final width only once the window has been laid out and shown; measured
    // earlier, the result would mean nothing.
    QVERIFY(QTest::qWaitForWindowExposed(shown.get()));

    const auto *heading = shown->findChild<QLabel *>(u"heading"_s);
    QVERIFY(heading);
    QCOMPARE(heading->text(), shown->windowTitle());
    const QString clipped = clippedText(heading);
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped));
}

void TestAppLockScreens::newPinHintShowsWhole_data()
{
    choiceCardsShowTheirTexts_data();
}

// The second field's hint fits the field and is drawn without the dots' wide letter spacing,
// which would pull Arabic words apart; typed dots are large and spaced again.
void TestAppLockScreens::newPinHintShowsWhole()
{
    QFETCH(QString, language);
    l10n::LocalizationScope localization { l10n::AppLocale { language, {}, {} } };
    admin::PinSetupDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto *field = dialog.findChild<QLineEdit *>(u"confirmPin"_s);
    QVERIFY(field);
    // The expected hint comes from the same localization, so the row checks the translated text
    // and not a fallback.
    QCOMPARE(field->placeholderText(), localization.localizations().confirmNewPin());

    QCOMPARE(field->font().letterSpacing(), 0.0);
    QStyleOptionFrame option;
    option.initFrom(field);
    // The field's inner room is asked of the style in the way QLineEdit does it, with the frame
    // width filled in, so the result follows whatever style is in use.
    option.lineWidth = field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, field);
    const QRect inside = field->style()->subElementRect(QStyle::SE_LineEditContents, &option, field);
    // QLineEdit keeps 2 px free on the left and on the right inside that rectangle, so 4 px are
    // not there for the hint.
    const int lineEditMargins = 2 * 2;
    const int hintWidth = field->fontMetrics().horizontalAdvance(field->placeholderText());
    QVERIFY2(hintWidth <= inside.width() - lineEditMargins,
        qPrintable(u"hint %1 px in %2 px"_s.arg(hintWidth).arg(inside.width() - lineEditMargins)));

    QTest::keyClicks(field, u"12"_s);
    // The first typed character switches the font to wide, large dots; clearing the field has to
    // bring the hint's font back, or the hint would be spaced out again.
    QCOMPARE(field->font().letterSpacing(), 10.0);
    QCOMPARE(field->font().pixelSize(), 22);
    field->clear();
    QCOMPARE(field->font().letterSpacing(), 0.0);
}

void TestAppLockScreens::choiceCardsShowTheirTexts_data()
{
    QTest::addColumn<QString>("language");
    for (const QString &language : everyLanguage)
        QTest::newRow(qPrintable(language)) << language;
}

// After a verified address, the two ways out are read whole, title and line, in every language.
void TestAppLockScreens::choiceCardsShowTheirTexts()
{
    QFETCH(QString, language);
    // The language goes to the rig, so the lock screen is built in it from the start.
    Rig rig(true, language);
    LockScreen *screen = rig.lockAtAddressEntry();
    QVERIFY(screen);
    QTest::keyClicks(rig.address(), u"tech@venue.example"_s);
    QTest::keyClick(rig.address(), Qt::Key_Return);
    QTRY_COMPARE(screen->mode(), LockScreen::Mode::choice);
    // One more turn of the event loop lets the choice page, just switched to, be laid out before
    // its labels are measured.
    QApplication::processEvents();
    for (const QString &card : { u"thisSessionOnly"_s, u"disableLock"_s }) {
        for (const QString &part : { u"title"_s, u"line"_s }) {
            // Both cards name their labels `title` and `line`, so the label is looked for inside
            // its card and not in the whole screen.
            const auto *label = screen->findChild<QPushButton *>(card)->findChild<QLabel *>(part);
            const QString clipped = clippedText(label);
            QVERIFY2(clipped.isEmpty(), qPrintable(card + u": "_s + clipped));
        }
    }
}

// Widgets need a full QApplication, and the checks of focus and active windows need a platform
// that grants them.
QTEST_MAIN(TestAppLockScreens)
#include "tst_ui_app_lock_screens.moc"
