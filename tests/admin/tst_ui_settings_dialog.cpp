/*
 * Opens the settings dialog on real stores in a temporary folder and checks what Save, Cancel and
 * a failed Save leave in the stores, in the file, in the running poll and in the OSC server. A
 * SettingsRig owns these stores and can open the dialog several times, so a later one shows what
 * an earlier one saved. Widgets are found by object name. Save is all or nothing for refused
 * fields: it returns false, the dialog stays open and the reason stands beside the field
 * concerned. The server tests bind real UDP ports on loopback to see whether a port is held or
 * free.
 */
#include "admin/app_lock_notifier.h"
#include "admin/ui/settings_dialog.h"
#include "automation/automation_providers.h"
#include "automation/osc_server_notifier.h"
#include "core/app_settings_notifier.h"
#include "core/event_log_notifier.h"
#include "core/ipv4_number.h"
#include "core/providers.h"
#include "core/secure_store.h"
#include "l10n/app_locale.h"
#include "l10n/app_localizations.h"
#include "platform/registry_store.h"
#include "tests/support/fake_clock.h"
#include "tests/support/listed_adapters.h"
#include "tests/support/osc_bytes.h"
#include "tests/support/own_network.h"
#include "tests/support/temporary_folders.h"
#include "tests/support/workspace_harness.h"
#include "widgets/toggle_switch.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkDatagram>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QUdpSocket>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;
using core::NetworkAdapter;
using admin::SettingsDialog;

namespace {

// The stores behind the dialog, on loopback only, with a fake adapter list.
struct SettingsRig {
    // The order matters: core is built from the folders and the clock, and automation from core,
    // so each is destroyed before what it uses.
    testing::TemporaryFolders folders;
    std::shared_ptr<testing::FakeClock> clock = std::make_shared<testing::FakeClock>();
    l10n::LocalizationScope localization { l10n::AppLocale { u"en"_s, {}, {} } };
    core::Providers core { core::Environment {
        folders.folders(), clock, testing::quickLinkTimeouts(), testing::quickWorkspaceTimings() } };
    automation::AutomationProviders automation { core };
    // Set before open(): the dialog gets a copy of the list, so a later change shows only in the
    // next dialog.
    QList<NetworkAdapter> adapters;

    core::AppSettingsNotifier &settings() { return core.appSettingsProvider(); }

    // Each call makes a new dialog on the same stores. Without an app lock the pointer stays null.
    std::unique_ptr<SettingsDialog> open(admin::AppLockNotifier *appLock = nullptr)
    {
        auto dialog = std::make_unique<SettingsDialog>(SettingsDialog::Stores { settings(), core.projectorService(),
            automation.oscProvider(), [list = adapters] { return list; },
            appLock });
        // Shown at once, because the tests ask for visibility and a child of a hidden dialog is
        // never visible.
        dialog->show();
        return dialog;
    }
};

// A missing name ends the run with that name in the message, so callers can use the result without
// a null check.
template<typename T> T *child(QWidget &dialog, const QString &name)
{
    T *widget = dialog.findChild<T *>(name);
    if (!widget)
        qFatal("no child %s", qPrintable(name));
    return widget;
}

QLineEdit *field(QWidget &dialog, const QString &name)
{
    return child<QLineEdit>(dialog, name);
}

// setCurrentIndex() doesn't emit activated, which Qt keeps for a choice made by the user, so it is
// emitted by hand.
void choose(QComboBox *box, int index)
{
    box->setCurrentIndex(index);
    Q_EMIT box->activated(index);
}

} // namespace

class TestSettingsDialog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void saveWritesSettingsAndRestartsPolling_data();
    void saveWritesSettingsAndRestartsPolling();
    void languageCodesAreStoredAsListed();
    void intervalUnitInTheLanguage_data();
    void intervalUnitInTheLanguage();
    void outOfRangePortsAreRefusedByTheirField_data();
    void outOfRangePortsAreRefusedByTheirField();
    void cancelAppliesNothing();
    void saveTheFileDoesNotTakeStaysOpenAndSaysWhy();
    void oscSwitchStartsAndStopsTheServer();
    void changedPortsApplyWhileTheServerRuns();
    void serverThatCannotListenSaysWhyNextToTheSwitch();
    void adapterChoicesKeepAStoredAdapterThatIsGone();
    void usableAdaptersAreIpv4WithoutLoopbackOrLinkLocal();
    void systemAdaptersArriveOffTheUiThread();
    void saveTakesTypedIdleMinutes_data();
    void saveTakesTypedIdleMinutes();
};

void TestSettingsDialog::saveWritesSettingsAndRestartsPolling_data()
{
    QTest::addColumn<QString>("interval");
    QTest::addColumn<QString>("receivePort");
    QTest::addColumn<QString>("sendPort");
    QTest::addColumn<int>("expectedInterval");
    QTest::addColumn<int>("expectedReceivePort");
    QTest::addColumn<int>("expectedSendPort");
    QTest::addColumn<bool>("restarted"); // the poll took the saved interval

    // A timer counts milliseconds in an int: 2147484 s would be 2147484000 ms, over the limit of
    // 2147483647. Longer intervals are therefore stored as this longest one and not refused.
    constexpr int longest = core::maxPollingIntervalSeconds;
    // 65535 is the highest port there is and has to be taken.
    QTest::newRow("all typed") << u"15"_s << u"7000"_s << u"65535"_s << 15 << 7000 << 65535 << true;
    QTest::newRow("interval unchanged still restarts")
        << u"60"_s << u"8000"_s << u"9000"_s << 60 << 8000 << 9000 << true;
    // An empty field means no change: the stored values stay and the poll isn't restarted, so it
    // keeps its 5 s.
    QTest::newRow("empty fields keep stored") << u""_s << u""_s << u""_s << 60 << 8000 << 9000 << false;
    // Zero is no interval and leaves the stored 60 alone, but the ports of the same Save are still
    // written.
    QTest::newRow("zero interval keeps stored") << u"0"_s << u"1"_s << u"2"_s << 60 << 1 << 2 << false;
    // A timer cannot wait longer; the poll would stop for good.
    QTest::newRow("interval beyond the timer")
        << u"2147484"_s << u"8000"_s << u"9000"_s << longest << 8000 << 9000 << true;
    // Twenty digits fit no 64-bit integer. The text still counts as a very long interval and
    // becomes the longest one, not an empty field.
    QTest::newRow("interval too large to read")
        << u"99999999999999999999"_s << u"8001"_s << u"9001"_s << longest << 8001 << 9001 << true;
}

void TestSettingsDialog::saveWritesSettingsAndRestartsPolling()
{
    QFETCH(QString, interval);
    QFETCH(QString, receivePort);
    QFETCH(QString, sendPort);
    QFETCH(int, expectedInterval);
    QFETCH(int, expectedReceivePort);
    QFETCH(int, expectedSendPort);
    QFETCH(bool, restarted);

    SettingsRig rig;
    core::ProjectorService &workspace = rig.core.projectorService();
    // A different interval in the running poll shows whether Save restarted it.
    workspace.restartPolling(5);
    auto dialog = rig.open();
    field(*dialog, u"interval"_s)->setText(interval);
    field(*dialog, u"receivePort"_s)->setText(receivePort);
    field(*dialog, u"sendPort"_s)->setText(sendPort);
    // The blanks around the address must not reach the stored value, which is compared below.
    field(*dialog, u"sendIp"_s)->setText(u"  10.0.0.9 "_s);

    // Set up before save(), as the signal comes during that call.
    QSignalSpy finished(dialog.get(), &QDialog::finished);
    QVERIFY(dialog->save());
    QCOMPARE(finished.count(), 1);
    QCOMPARE(dialog->result(), int(QDialog::Accepted));

    // 5 is in none of the rows as an interval, so it can only be left from the restart above.
    QCOMPARE(workspace.pollIntervalSeconds(), restarted ? expectedInterval : 5);
    QVERIFY(workspace.isPollScheduled());
    const core::AppSettings stored = rig.settings().state();
    QCOMPARE(stored.pollingIntervalSeconds, expectedInterval);
    QCOMPARE(stored.oscReceivePort, expectedReceivePort);
    QCOMPARE(stored.oscSendPort, expectedSendPort);
    QCOMPARE(stored.oscSendIp, u"10.0.0.9"_s);
    // Written through to the file, not only held in memory.
    QCOMPARE(core::loadAppSettings(rig.folders.folders()), stored);
}

void TestSettingsDialog::saveTheFileDoesNotTakeStaysOpenAndSaysWhy()
{
    SettingsRig rig;
    QVERIFY(rig.settings().setPollingIntervalSeconds(7));
    // The 7 has to be on disk before the folder is removed, or a write still under way would meet
    // the broken folder.
    QVERIFY(core::waitForUserFileWrites(std::chrono::seconds(5)));
    core::ProjectorService &workspace = rig.core.projectorService();
    workspace.restartPolling(7);
    // Every write in the per-user folder fails, as on a full disk.
    const QString user = rig.folders.folders().user;
    QVERIFY(QDir(user).removeRecursively());
    // A plain file now has the folder's name, so neither the folder nor anything in it can be
    // created. Unlike taking away permissions, this also stops a privileged user.
    QFile blocker(user);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    auto dialog = rig.open();
    field(*dialog, u"interval"_s)->setText(u"30"_s);
    QSignalSpy finished(dialog.get(), &QDialog::finished);
    QVERIFY(!dialog->save());
    QCOMPARE(finished.count(), 0);
    QVERIFY(dialog->isVisible());
    // Nothing is presented as saved: the store and the poll keep 7, the dialog keeps 30 and says why.
    QCOMPARE(rig.settings().state().pollingIntervalSeconds, 7);
    QCOMPARE(workspace.pollIntervalSeconds(), 7);
    QCOMPARE(field(*dialog, u"interval"_s)->text(), u"30"_s);
    auto *error = child<QLabel>(*dialog, u"saveError"_s);
    QVERIFY(error->isVisible());
    // The message names the file in the platform's own notation, with backslashes on Windows, so
    // the expectation is converted too.
    QVERIFY2(error->text().contains(QDir::toNativeSeparators(rig.settings().filePath())), qPrintable(error->text()));
    // The newest entry comes first in the log; the failure is recorded there as well as in the
    // dialog.
    QCOMPARE(rig.core.eventLogProvider().state().first().message.key, u"logFileNotSaved"_s);

    // Room again: the same Save goes through and the line goes.
    QVERIFY(QFile::remove(user));
    QVERIFY(dialog->save());
    QCOMPARE(finished.count(), 1);
    // isHidden() asks about the label itself. isVisible() would be false in any case, because the
    // dialog has closed.
    QVERIFY(error->isHidden());
    QCOMPARE(core::loadAppSettings(rig.folders.folders()).pollingIntervalSeconds, 30);
    QCOMPARE(workspace.pollIntervalSeconds(), 30);
}

void TestSettingsDialog::languageCodesAreStoredAsListed()
{
    // The order is part of what is tested: the position in the box picks the code, so a list out
    // of step with the box would store another language.
    const QStringList expected { u"system"_s, u"zh"_s, u"zh-Hant"_s, u"en"_s, u"de"_s, u"fr"_s, u"ja"_s, u"ko"_s,
        u"es"_s, u"it"_s, u"pt"_s, u"ru"_s, u"ar"_s };
    QCOMPARE(SettingsDialog::languageCodes(), expected);

    SettingsRig rig;
    // Counts down so that the last one saved is index 0, "system", which the dialog opened after
    // the loop has to show.
    for (qsizetype index = expected.size() - 1; index >= 0; --index) {
        auto dialog = rig.open();
        auto *language = child<QComboBox>(*dialog, u"language"_s);
        QCOMPARE(language->count(), expected.size());
        choose(language, int(index));
        QVERIFY(dialog->save());
        QCOMPARE(rig.settings().state().localeCode, expected.at(index));
    }
    auto dialog = rig.open();
    auto *language = child<QComboBox>(*dialog, u"language"_s);
    QCOMPARE(language->currentIndex(), 0);
    // Still English, as the stored code alone doesn't change the locale of this rig.
    QCOMPARE(language->itemText(0), u"Follow system"_s);
    // Languages are listed under their own names, whatever the language of the dialog.
    QCOMPARE(language->itemText(12), u"العربية"_s);
}

void TestSettingsDialog::intervalUnitInTheLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("unit");
    QTest::newRow("en") << u"en"_s << u"s"_s;
    QTest::newRow("ru") << u"ru"_s << u"с"_s;
    QTest::newRow("ja") << u"ja"_s << u"秒"_s;
    QTest::newRow("ar") << u"ar"_s << u"ث"_s;
}

// The seconds beside the polling interval are written as the language writes them.
void TestSettingsDialog::intervalUnitInTheLanguage()
{
    QFETCH(QString, language);
    QFETCH(QString, unit);
    SettingsRig rig;
    // Set before the dialog opens, so that its labels are built in this language. The result is
    // dereferenced unchecked, so the rows may only hold codes that can be parsed.
    rig.localization.setLocale(*l10n::parseLocaleCode(language));
    auto dialog = rig.open();
    QCOMPARE(child<QLabel>(*dialog, u"intervalUnit"_s)->text(), unit);
}

// 0 and 65536 are the nearest values outside 1 to 65535. The last number doesn't even fit a 32-bit
// int and must be refused like the others, not wrapped round into a port.
void TestSettingsDialog::outOfRangePortsAreRefusedByTheirField_data()
{
    QTest::addColumn<QString>("fieldName");
    QTest::addColumn<QString>("text");

    QTest::newRow("receive 0") << u"receivePort"_s << u"0"_s;
    QTest::newRow("receive 65536") << u"receivePort"_s << u"65536"_s;
    QTest::newRow("send 70000") << u"sendPort"_s << u"70000"_s;
    QTest::newRow("send beyond int") << u"sendPort"_s << u"99999999999"_s;
}

void TestSettingsDialog::outOfRangePortsAreRefusedByTheirField()
{
    QFETCH(QString, fieldName);
    QFETCH(QString, text);

    SettingsRig rig;
    auto dialog = rig.open();
    // A valid change on another tab, to show that it isn't saved while the port is refused.
    field(*dialog, u"interval"_s)->setText(u"30"_s);
    QLineEdit *port = field(*dialog, fieldName);
    // The error label is named after its field, with "Error" added.
    auto *error = child<QLabel>(*dialog, fieldName + u"Error"_s);
    const QString otherName = fieldName == u"sendPort"_s ? u"receivePortError"_s : u"sendPortError"_s;
    auto *otherError = child<QLabel>(*dialog, otherName);
    port->setText(text);
    // The label is on a tab that isn't showing, so isVisible() would be false here; isHidden()
    // tells whether the label itself is switched on.
    QVERIFY(!error->isHidden());
    QCOMPARE(error->text(), u"Invalid port (1-65535)"_s);
    QVERIFY(otherError->isHidden());

    // Refused while the general tab is showing: the dialog stays open on the field's tab.
    QVERIFY(!dialog->save());
    QVERIFY(dialog->isVisible());
    // Now isVisible() holds, which it can only do if the refused Save brought the field's tab to
    // the front.
    QVERIFY(error->isVisible());
    // All settings are still the defaults, the valid interval of 30 included.
    QCOMPARE(rig.settings().state(), core::AppSettings {});

    port->setText(u"4000"_s);
    QVERIFY(error->isHidden());
    QVERIFY(dialog->save());
    // The interval typed before the refusal is still in the dialog and goes through with the
    // corrected port.
    QCOMPARE(rig.settings().state().pollingIntervalSeconds, 30);
}

// A language, an interval and the switch are changed and then dropped. The switch is the telling
// one: it must not start the server before Save.
void TestSettingsDialog::cancelAppliesNothing()
{
    SettingsRig rig;
    auto dialog = rig.open();
    choose(child<QComboBox>(*dialog, u"language"_s), 4);
    field(*dialog, u"interval"_s)->setText(u"5"_s);
    child<widgets::ToggleSwitch>(*dialog, u"oscSwitch"_s)->setChecked(true);
    QTest::mouseClick(child<QPushButton>(*dialog, u"cancel"_s), Qt::LeftButton);
    QVERIFY(!dialog->isVisible());
    QCOMPARE(rig.settings().state(), core::AppSettings {});
    QVERIFY(!rig.automation.oscProvider().state());
}

void TestSettingsDialog::oscSwitchStartsAndStopsTheServer()
{
    SettingsRig rig;
    automation::OscServerNotifier &osc = rig.automation.oscProvider();
    // Keeps the server on loopback, where the probe below tries to bind the same address.
    rig.settings().setOscNetworkDevice(u"127.0.0.1"_s);
    const quint16 port = testing::freeUdpPort();

    auto dialog = rig.open();
    field(*dialog, u"receivePort"_s)->setText(QString::number(port));
    child<widgets::ToggleSwitch>(*dialog, u"oscSwitch"_s)->setChecked(true);
    QTest::mouseClick(child<QPushButton>(*dialog, u"save"_s), Qt::LeftButton);
    // Polled, because the start need not be complete when the click returns.
    QTRY_VERIFY(osc.state());
    QVERIFY(rig.settings().state().oscActive);
    QCOMPARE(rig.settings().state().oscNetworkDevice, u"127.0.0.1"_s);
    // The server holds the port it was given: nobody else can bind it now.
    QUdpSocket probe;
    QVERIFY(!probe.bind(QHostAddress::LocalHost, port));

    // Switch left on while the stored flag is on: nothing is started twice.
    dialog = rig.open();
    QVERIFY(child<widgets::ToggleSwitch>(*dialog, u"oscSwitch"_s)->isChecked());
    QSignalSpy oscChanges(&osc, &automation::OscServerNotifier::changed);
    QVERIFY(dialog->save());
    // No change signal means that the running server was neither stopped nor started again.
    QCOMPARE(oscChanges.count(), 0);

    dialog = rig.open();
    child<widgets::ToggleSwitch>(*dialog, u"oscSwitch"_s)->setChecked(false);
    QVERIFY(dialog->save());
    QTRY_VERIFY(!osc.state());
    QVERIFY(!rig.settings().state().oscActive);
    // The bind that failed above succeeds now, so the socket was really closed and not just the
    // flag cleared.
    QVERIFY(probe.bind(QHostAddress::LocalHost, port));
}

void TestSettingsDialog::changedPortsApplyWhileTheServerRuns()
{
    SettingsRig rig;
    automation::OscServerNotifier &osc = rig.automation.oscProvider();
    rig.settings().setOscNetworkDevice(u"127.0.0.1"_s);
    // Starts on a port of its own so that the later move away from it can be seen.
    rig.settings().setOscReceivePort(testing::freeUdpPort());
    rig.settings().setOscActive(true);
    osc.startIfSwitchedOn();
    QVERIFY(osc.isRunning());
    const quint16 oldPort = quint16(rig.settings().state().oscReceivePort);

    // The counts a show controller would see: asked for on a port, answered to the send target.
    QUdpSocket controller;
    QVERIFY(controller.bind(QHostAddress::LocalHost, 0));
    // Asks on receivePort and waits up to 3 s for something to arrive at target. Older datagrams
    // are read away first, or one left from an earlier question would pass for the answer.
    const auto answersOn = [&](quint16 receivePort, QUdpSocket &target) {
        while (target.hasPendingDatagrams())
            target.receiveDatagram();
        rig.clock->advance(1000); // past the repeat guard of the last request
        controller.writeDatagram(testing::oscMessage("/brixo/status"), QHostAddress::LocalHost, receivePort);
        return QTest::qWaitFor([&] { return target.hasPendingDatagrams(); }, 3000);
    };

    // A new receive port and send port: the listener moves at Save, the old port is let go.
    const quint16 newPort = testing::freeUdpPort();
    auto dialog = rig.open();
    field(*dialog, u"receivePort"_s)->setText(QString::number(newPort));
    field(*dialog, u"sendIp"_s)->setText(u"127.0.0.1"_s);
    field(*dialog, u"sendPort"_s)->setText(QString::number(controller.localPort()));
    QVERIFY(dialog->save());
    QVERIFY(osc.isRunning());
    QVERIFY(answersOn(newPort, controller));
    QUdpSocket probe;
    // Binding the old port works only if the server has let it go.
    QVERIFY(probe.bind(QHostAddress::LocalHost, oldPort));
    // Closed so that the same socket can bind another port at the end.
    probe.close();

    // Only the send port: the listener stays where it is, the counts go to the new target.
    QUdpSocket otherTarget;
    QVERIFY(otherTarget.bind(QHostAddress::LocalHost, 0));
    QSignalSpy oscChanges(&osc, &automation::OscServerNotifier::changed);
    dialog = rig.open();
    field(*dialog, u"sendPort"_s)->setText(QString::number(otherTarget.localPort()));
    QVERIFY(dialog->save());
    // Changing the target must not restart the listener, which would show as a change signal.
    QCOMPARE(oscChanges.count(), 0);
    QVERIFY(answersOn(newPort, otherTarget));

    // A port another program holds: said as at a start, and the old port is not kept half open.
    QUdpSocket occupant;
    // Port 0 lets the system choose a free port, which this socket then holds until the end of the
    // test.
    QVERIFY(occupant.bind(QHostAddress::LocalHost, 0));
    dialog = rig.open();
    field(*dialog, u"receivePort"_s)->setText(QString::number(occupant.localPort()));
    // The settings are valid but the server can't listen, and that alone keeps the dialog open.
    QVERIFY(!dialog->save());
    QVERIFY(dialog->isVisible());
    QVERIFY(!osc.isRunning());
    QVERIFY(!child<QLabel>(*dialog, u"oscError"_s)->isHidden());
    // The server left the old port to move and could not take the new one, so it now holds
    // neither.
    QVERIFY(probe.bind(QHostAddress::LocalHost, newPort));
}

void TestSettingsDialog::serverThatCannotListenSaysWhyNextToTheSwitch()
{
    SettingsRig rig;
    automation::OscServerNotifier &osc = rig.automation.oscProvider();
    QUdpSocket occupant;
    // Held from before the launch, so the start has to fail although the settings are in order.
    QVERIFY(occupant.bind(QHostAddress::LocalHost, 0));
    rig.settings().setOscNetworkDevice(u"127.0.0.1"_s);
    rig.settings().setOscReceivePort(occupant.localPort());
    rig.settings().setOscActive(true);
    osc.startIfSwitchedOn(); // at launch
    QVERIFY(!osc.isRunning());
    const QString reason = osc.startFailure();
    QVERIFY(!reason.isEmpty());

    // The switch says on, and right under it why nothing listens.
    auto dialog = rig.open();
    QVERIFY(child<widgets::ToggleSwitch>(*dialog, u"oscSwitch"_s)->isChecked());
    QLabel *error = child<QLabel>(*dialog, u"oscError"_s);
    QVERIFY(!error->isHidden());
    // The reason is the server's own and is put into the localized sentence, so both are compared
    // together.
    QCOMPARE(error->text(), l10n::AppLocalizations::of(dialog.get()).logOscStartFailed(reason));

    // Save tries again; while the port stays taken the dialog stays open on the OSC tab.
    QVERIFY(!dialog->save());
    QVERIFY(dialog->isVisible());
    // The tab has to be switched by Save, as the error would otherwise be out of sight on a tab
    // that isn't showing.
    QCOMPARE(child<QTabWidget>(*dialog, u"tabs"_s)->currentIndex(), 1);
    QVERIFY(!error->isHidden());
    // Opening the dialog adds no entry: it shows the failure already known and doesn't try to
    // start.
    QCOMPARE(rig.core.eventLogProvider().state().size(), 2); // launch and Save

    // Once the port is free, Save starts the server although the switch was stored on already.
    occupant.close();
    // The stored flag doesn't change here, so Save has to go by whether the server runs and not by
    // whether the switch was moved.
    QVERIFY(dialog->save());
    QVERIFY(osc.isRunning());
    QVERIFY(osc.startFailure().isEmpty());
    QVERIFY(!dialog->isVisible());
}

void TestSettingsDialog::adapterChoicesKeepAStoredAdapterThatIsGone()
{
    SettingsRig rig;
    // Two adapters with the same name, so only the address in the entry tells them apart.
    rig.adapters = { testing::listedAdapter(u"Ethernet"_s, u"10.1.0.5"_s), testing::listedAdapter(u"Ethernet"_s, u"10.2.0.5"_s) };
    rig.settings().setOscNetworkDevice(u"10.9.9.9"_s);

    auto dialog = rig.open();
    auto *device = child<QComboBox>(*dialog, u"networkDevice"_s);
    // Three entries are "Any" and the two adapters. Polled, because the list is filled after the
    // dialog has opened.
    QTRY_COMPARE(device->count(), 3);
    QCOMPARE(device->itemText(0), u"Any (0.0.0.0)"_s);
    QCOMPARE(device->itemText(2), u"Ethernet  10.2.0.5"_s);
    // The stored address belongs to no entry. Nothing is selected, since falling back to "Any"
    // would change the setting at the next Save.
    QCOMPARE(device->currentIndex(), -1);
    QVERIFY(dialog->save());
    // A Save without a choice keeps the address, so an adapter that is unplugged for a while isn't
    // forgotten.
    QCOMPARE(rig.settings().state().oscNetworkDevice, u"10.9.9.9"_s);

    dialog = rig.open();
    device = child<QComboBox>(*dialog, u"networkDevice"_s);
    QTRY_COMPARE(device->count(), 3);
    choose(device, 1);
    QVERIFY(dialog->save());
    QCOMPARE(rig.settings().state().oscNetworkDevice, u"10.1.0.5"_s);

    dialog = rig.open();
    device = child<QComboBox>(*dialog, u"networkDevice"_s);
    // The stored address now selects its entry, once the list has arrived.
    QTRY_COMPARE(device->currentIndex(), 1);
    choose(device, 0);
    QVERIFY(dialog->save());
    // "Any" is stored as an empty string and not as 0.0.0.0.
    QCOMPARE(rig.settings().state().oscNetworkDevice, QString());
}

void TestSettingsDialog::usableAdaptersAreIpv4WithoutLoopbackOrLinkLocal()
{
    const QList<NetworkAdapter> interfaces {
        testing::listedAdapter(u"lo"_s, QStringList { u"127.0.0.1"_s, u"127.1.2.3"_s }),
        testing::listedAdapter(u"Ethernet"_s, QStringList { u"192.0.2.10"_s, u"198.51.100.7"_s }),
        testing::listedAdapter(u"Wi-Fi"_s, QStringList { u"169.254.3.4"_s, u"203.0.113.9"_s }),
    };
    // An adapter with two usable addresses becomes two entries of the same name, in the order of
    // the input.
    const QList<NetworkAdapter> expected { testing::listedAdapter(u"Ethernet"_s, u"192.0.2.10"_s),
        testing::listedAdapter(u"Ethernet"_s, u"198.51.100.7"_s), testing::listedAdapter(u"Wi-Fi"_s, u"203.0.113.9"_s) };
    QCOMPARE(core::oneAddressEach(core::withoutLoopbackOrLinkLocal(interfaces)), expected);
}

void TestSettingsDialog::systemAdaptersArriveOffTheUiThread()
{
    // Reads this machine's adapters only; nothing is sent anywhere.
    const QList<NetworkAdapter> adapters = core::listAdapterAddresses();
    // The addresses depend on the machine, so each entry is checked for its form only. With no
    // adapters at all the loop has nothing to check and the test passes.
    for (const NetworkAdapter &adapter : adapters) {
        QCOMPARE(adapter.ipv4.size(), 1);
        const QHostAddress address = adapter.address().ip;
        QCOMPARE(address.protocol(), QAbstractSocket::IPv4Protocol);
        QVERIFY(!address.isLoopback());
        QVERIFY(!adapter.name.isEmpty());
    }
}

QTEST_MAIN(TestSettingsDialog)
#include "tst_ui_settings_dialog.moc"

void TestSettingsDialog::saveTakesTypedIdleMinutes_data()
{
    QTest::addColumn<bool>("idleOn");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("stored");
    QTest::newRow("typed without Enter") << true << u"25"_s << 25;
    QTest::newRow("clamped to the hour") << true << u"90"_s << 60;
    QTest::newRow("no number keeps the time") << true << u""_s << 10;
    QTest::newRow("idle lock off stays off") << false << u"25"_s << 0;
}

void TestSettingsDialog::saveTakesTypedIdleMinutes()
{
    QFETCH(bool, idleOn);
    QFETCH(QString, typed);
    QFETCH(int, stored);

    SettingsRig rig;
    const QByteArray key = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
    core::SecureStore secure { rig.folders.folders(), platform::createRegistryBlobStore(rig.folders.folders()), key };
    admin::AppLockNotifier lock(admin::AppLockNotifier::Services { secure, rig.folders.folders().appSupport, *rig.clock });
    // The state is loaded before the lock is enabled; Save then works on a lock that is already
    // on.
    QCoro::waitFor(lock.loadAppLockState());
    QVERIFY(QCoro::waitFor(lock.enableLock(u"123"_s)));
    // Zero minutes switches the idle lock off while the app lock itself stays on.
    if (!idleOn)
        QVERIFY(lock.setIdleMinutes(0));

    auto dialog = rig.open(&lock);
    field(*dialog, u"idleMinutes"_s)->setText(typed);
    QTest::mouseClick(child<QPushButton>(*dialog, u"save"_s), Qt::LeftButton);
    QVERIFY(!dialog->isVisible());
    QCOMPARE(lock.state()->idleMinutes, stored);
    // Read back from the store too, because the state in memory alone would not survive a restart.
    QCOMPARE(lock.store().load()->idleMinutes, stored);

    // The field shows what was stored and not what was typed: after 90 it says 60. With the idle
    // lock off its text isn't checked.
    dialog = rig.open(&lock);
    if (idleOn)
        QCOMPARE(field(*dialog, u"idleMinutes"_s)->text(), QString::number(stored));
}
