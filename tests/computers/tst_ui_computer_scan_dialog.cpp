// The scan dialog against simulated computers: what it scans, what it refuses, what it shows and
// adds, and that closing it stops the probing.
#include "computers/ui/computer_scan_dialog.h"
#include "l10n/app_localizations.h"
#include "scan_rig.h"
#include "tests/support/listed_adapters.h"
#include "widgets/form_field.h"
#include "widgets/message_bar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>

using namespace Qt::StringLiterals;
using computers::ComputerScanDialog;
using LocalInterface = core::NetworkAdapter;
using testing::ComputerSimulator;
using testing::ScanRig;

// Drives the scan dialog with real mouse clicks over a main window while simulated computers
// answer its probes, then checks labels, message bar, results and probe counts. A rig per test run
// starts the simulator, opens the dialog and waits until its adapters are listed; a test then sets
// a range or tab, scans, and reads back what happened. Hosts are added to the simulator before the
// rig starts. The probe counters tell a scan refused up front from one that ran, and a weak
// pointer to the scan's tools tells when a closed scan has really ended.
Q_DECLARE_METATYPE(QList<core::NetworkAdapter>)

namespace {

// A main window with the dialog on it, as the toolbar opens it.
struct DialogRig {
    // Declared first so that it is destroyed last: the window deletes the dialog it owns while the
    // simulator and the options behind the dialog still exist.
    ScanRig scan;
    QWidget window;
    // The dialog deletes itself when closed, so this becomes null then. Tests wait for that null
    // to know that closing went through.
    QPointer<ComputerScanDialog> dialog;
    QList<core::ComputerNode> added;
    int addCalls = 0;
    // Weak on purpose: a strong reference here would keep the tools alive, and their expiry could
    // no longer show that the scan had let go of them.
    std::weak_ptr<computers::ScanTools> lastTools;

    // Returns false when the simulator doesn't start or the adapters aren't listed within five
    // seconds. The callbacks given to the dialog capture this rig, so it must stay in place and
    // outlive the dialog. With the default empty list the dialog has no adapter to offer.
    bool start(QList<LocalInterface> adapters = {})
    {
        if (!scan.start())
            return false;
        window.resize(1000, 800);
        window.show();
        computers::ComputerScanSetup setup;
        setup.scanTools = [this] {
            auto tools = scan.tools();
            lastTools = tools;
            return tools;
        };
        // Captured by value, because the dialog may ask for the adapters after this function has
        // returned and its parameter is gone.
        setup.adapterAddresses = [adapters] { return adapters; };
        setup.options = scan.options();
        dialog = new ComputerScanDialog(
            setup,
            [this](const QList<core::ComputerNode> &computers) {
                added = computers;
                ++addCalls;
            },
            &window);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->show();
        QSignalSpy loaded(dialog.data(), &ComputerScanDialog::interfacesLoaded);
        // The adapters may have been listed before the spy existed.
        return !dialog->isLoadingInterfaces() || loaded.wait(5000);
    }

    // Both ends are host numbers that ScanRig turns into addresses, and both are scanned: 200 to
    // 205 gives six pings.
    void setRange(int first, int last) const
    {
        dialog->findChild<widgets::FormField *>(u"startIp"_s)->edit()->setText(ScanRig::address(first));
        dialog->findChild<widgets::FormField *>(u"endIp"_s)->edit()->setText(ScanRig::address(last));
    }
    QPushButton *button(const QString &name) const { return dialog->findChild<QPushButton *>(name); }
    // Gives the visible, non-empty error only when the asked tab is the current one, and an empty
    // string otherwise. Select the tab before calling, or a shown error goes unreported.
    QString rangeError(int tab) const
    {
        const auto errors = dialog->findChildren<QLabel *>(u"rangeError"_s);
        for (QLabel *error : errors) {
            if (error->isVisibleTo(dialog) && !error->text().isEmpty() && tab == dialog->findChild<QTabBar *>()->currentIndex())
                return error->text();
        }
        return {};
    }
    // Runs a scan from the button and waits for its end to be shown.
    bool scanToEnd() const
    {
        // The spy has to exist before the click. A refused range emits its signal during the
        // click, and a spy made afterwards would miss it and wait out the full 20 seconds.
        QSignalSpy ended(dialog.data(), &ComputerScanDialog::scanEnded);
        QTest::mouseClick(button(u"scan"_s), Qt::LeftButton);
        // A refused range ends the scan inside the click.
        return !ended.isEmpty() || ended.wait(20000);
    }
    QDialog *noDevicesDialog() const { return dialog->findChild<QDialog *>(u"noDevicesDialog"_s); }
    // Sums the three kinds of request the simulator counts, so zero means that a refusal came
    // before any of them was sent.
    int probes() const
    {
        return scan.simulator.controlRequests(u"ping"_s) + scan.simulator.controlRequests(u"flush"_s)
            + scan.simulator.controlRequests(u"arp-table"_s);
    }
};

LocalInterface adapter(const QString &alias, const QString &ip, int prefix, bool wireless)
{
    return testing::listedAdapter(alias, ip, prefix, wireless);
}

} // namespace

// Functions with a matching _data function run once for each of its rows. The tests build a new
// rig each time, so request counts and add calls start at zero and exact values can be compared.
class TestComputerScanDialog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void refusesMoreThanTheCap_data();
    void refusesMoreThanTheCap();
    void closingStopsTheProbing();
    void foundHostsAreTickedAndAdded();
    void aLongListHasRoom();
    void nothingFound();
    void failuresAreSaid_data();
    void failuresAreSaid();
    void adapterChoice_data();
    void adapterChoice();

private:
    // Sets English for as long as the test object lives. Expected texts come from the same
    // localizations the dialog uses, so rewording a message doesn't break the comparisons.
    l10n::LocalizationScope m_scope { l10n::AppLocale { u"en"_s, {}, {} } };
};

void TestComputerScanDialog::initTestCase()
{
    // When this fails, Qt Test runs none of the test functions, so a missing simulator shows up as
    // one clear failure instead of many timeouts.
    QVERIFY2(QFile::exists(testing::computerSimulatorProgram()), "kestrava-computer-sim is not built");
}

void TestComputerScanDialog::refusesMoreThanTheCap_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QList<LocalInterface>>("adapters");
    QTest::addColumn<int>("count");
    QTest::newRow("range one past a /16") << 0 << u"127.0.0.0"_s << u"127.1.0.0"_s << QList<LocalInterface>() << 65537;
    // A /8 leaves 24 host bits: 2^24 = 16777216, less the network and broadcast addresses, gives
    // 16777214. The empty start and end leave the range fields untouched.
    QTest::newRow("adapter on a /8") << 1 << QString() << QString()
                                     << QList { adapter(u"eth0"_s, u"10.20.30.40"_s, 8, false) } << 16777214;
}

void TestComputerScanDialog::refusesMoreThanTheCap()
{
    QFETCH(int, tab);
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QList<LocalInterface>, adapters);
    QFETCH(int, count);
    DialogRig rig;
    QVERIFY(rig.start(adapters));
    rig.dialog->findChild<QTabBar *>()->setCurrentIndex(tab);
    if (!start.isEmpty()) {
        rig.dialog->findChild<widgets::FormField *>(u"startIp"_s)->edit()->setText(start);
        rig.dialog->findChild<widgets::FormField *>(u"endIp"_s)->edit()->setText(end);
    }
    QTest::mouseClick(rig.button(u"scan"_s), Qt::LeftButton);
    QTRY_VERIFY(!rig.rangeError(tab).isEmpty());
    const QString expected = l10n::AppLocalizations::of(rig.dialog.data()).scanRangeTooLarge(count, 65536);
    QCOMPARE(rig.rangeError(tab), expected);
    // Guards the wording itself, since the comparison above would also pass if the text dropped
    // the number. The count must appear in plain digits, 65537 without a group separator.
    QVERIFY(expected.contains(QString::number(count)));
    QVERIFY(!rig.dialog->isScanning());
    QVERIFY(rig.button(u"scan"_s)->isEnabled());
    QCOMPARE(rig.probes(), 0);
    // A range over the cap is reported in the tab only. Other failed scans also open the "no
    // devices" dialog, as failuresAreSaid checks.
    QVERIFY(!rig.noDevicesDialog());
}

void TestComputerScanDialog::closingStopsTheProbing()
{
    DialogRig rig;
    QVERIFY(rig.start());
    rig.setRange(1, 120);
    QTest::mouseClick(rig.button(u"scan"_s), Qt::LeftButton);
    // The scan is already running when the click returns, so the wait below can't be satisfied by
    // a scan that never began.
    QVERIFY(rig.dialog->isScanning());
    // Close while the first batch pings.
    QTRY_VERIFY(rig.scan.simulator.controlRequests(u"ping"_s) > 0);
    QTest::mouseClick(rig.button(u"cancel"_s), Qt::LeftButton);
    QTRY_VERIFY(!rig.dialog);
    // The scan lets go of its programs when it has ended.
    QTRY_VERIFY_WITH_TIMEOUT(rig.lastTools.expired(), 10000);
    // Exactly one batch of 50 out of 120 addresses: pings already under way are counted, but no
    // second batch starts. Checking before the tools expire could catch the count too early.
    QCOMPARE(rig.scan.simulator.controlRequests(u"ping"_s), 50);
    QCOMPARE(rig.scan.simulator.controlRequests(u"arp-table"_s), 0);
    // A cancelled scan reports nothing to the main window, neither a finish nor a failure, and
    // adds no computers.
    QCOMPARE(widgets::currentMessageBarText(&rig.window), QString());
    QCOMPARE(rig.addCalls, 0);
}

void TestComputerScanDialog::foundHostsAreTickedAndAdded()
{
    DialogRig rig;
    // Host 15 is registered before host 9, yet the results must list 9 first, so their order can't
    // simply follow registration.
    rig.scan.simulator.addHost(ScanRig::address(15), ComputerSimulator::State::online).rpc = false;
    auto &pingOnly = rig.scan.simulator.addHost(ScanRig::address(9), ComputerSimulator::State::online);
    pingOnly.smb = pingOnly.rpc = false;
    pingOnly.pingMs = 4;
    QVERIFY(rig.start());
    const auto &texts = l10n::AppLocalizations::of(rig.dialog.data());
    rig.setRange(1, 20);
    QVERIFY(rig.scanToEnd());

    QCOMPARE(rig.dialog->results().size(), 2);
    QCOMPARE(rig.dialog->results().at(0).ip, ScanRig::address(9));
    QCOMPARE(rig.dialog->findChild<QLabel *>(u"foundText"_s)->text(), texts.devicesFound(2));
    QCOMPARE(widgets::currentMessageBarText(&rig.window), texts.scanFinishedDevicesFound(texts.rangeScan(), 2));
    // Found hosts start unticked, and adding stays disabled until at least one is chosen.
    QVERIFY(rig.dialog->selectedIps().isEmpty());
    QVERIFY(!rig.button(u"add"_s)->isEnabled());
    const QString mac9 = ComputerSimulator::macFor(ScanRig::address(9));
    QCOMPARE(rig.dialog->findChild<QWidget *>(u"result:"_s + ScanRig::address(9))->findChild<QLabel *>(u"detail"_s)->text(),
        ScanRig::address(9) + u" | MAC: "_s + mac9);

    // One tick, then all, then none, then all again for adding.
    QTest::mouseClick(rig.dialog->findChild<QWidget *>(u"result:"_s + ScanRig::address(15))->findChild<QCheckBox *>(),
        Qt::LeftButton);
    QCOMPARE(rig.button(u"add"_s)->text(), texts.addCount(1));
    // With one of two hosts ticked the button still offers to select all; it turns to deselecting
    // only once both are ticked.
    QCOMPARE(rig.button(u"toggleAll"_s)->text(), texts.selectAllLabel());
    QTest::mouseClick(rig.button(u"toggleAll"_s), Qt::LeftButton);
    QCOMPARE(rig.dialog->selectedIps().size(), 2);
    QCOMPARE(rig.button(u"toggleAll"_s)->text(), texts.deselectAllAlt());
    QTest::mouseClick(rig.button(u"toggleAll"_s), Qt::LeftButton);
    QVERIFY(rig.dialog->selectedIps().isEmpty());
    QVERIFY(!rig.button(u"add"_s)->isEnabled());
    // The dialog's selection and the check boxes are checked separately, since clearing one
    // without the other would leave ticks on screen that count for nothing.
    const auto ticks = rig.dialog->findChild<QWidget *>(u"resultList"_s)->findChildren<QCheckBox *>();
    QVERIFY(std::none_of(ticks.begin(), ticks.end(), [](QCheckBox *tick) { return tick->isChecked(); }));
    QTest::mouseClick(rig.button(u"toggleAll"_s), Qt::LeftButton);
    QTest::mouseClick(rig.button(u"add"_s), Qt::LeftButton);

    QCOMPARE(rig.addCalls, 1);
    QCOMPARE(rig.added.size(), 2);
    const core::ComputerNode &first = rig.added.at(0);
    QCOMPARE(first.ipAddress, ScanRig::address(9));
    // This host answers only pings, and its address serves as its name.
    QCOMPARE(first.name, ScanRig::address(9));
    QCOMPARE(first.macAddress, mac9);
    // Comes from the pingMs of 4 set on the simulated host, so the measured reply time reaches the
    // added computer.
    QCOMPARE(first.latencyMs, 4);
    QCOMPARE(first.connectionStatus, core::ComputerConnectionStatus::online);
    QCOMPARE(first.powerStatus, core::ComputerPowerStatus::on);
    QVERIFY(first.id.endsWith(u'_' + QString(ScanRig::address(9)).replace(u'.', u'_')));
    QCOMPARE(rig.added.at(1).ipAddress, ScanRig::address(15));
    QTRY_VERIFY(!rig.dialog);
}

void TestComputerScanDialog::aLongListHasRoom()
{
    DialogRig rig;
    constexpr int hosts = 12;
    for (int host = 1; host <= hosts; ++host) {
        auto &computer = rig.scan.simulator.addHost(ScanRig::address(host), ComputerSimulator::State::online);
        computer.smb = computer.rpc = false;
    }
    QVERIFY(rig.start());
    rig.setRange(1, hosts);
    QVERIFY(rig.scanToEnd());
    QCOMPARE(rig.dialog->results().size(), hosts);

    // On a screen with room, the dialog opens as high as its content asks, and the list shows
    // a good part of the results at once.
    const QWidget *list = rig.dialog->findChild<QWidget *>(u"resultList"_s);
    const QWidget *row = rig.dialog->findChild<QWidget *>(u"result:"_s + ScanRig::address(1));
    QVERIFY(list && row);
    // Measures the list's parent, the area it is seen through, because the list itself may be
    // taller than what is in sight. Integer division drops a partly shown row: 350 px with rows of
    // 60 px counts as 5 and fails.
    const int shown = list->parentWidget()->height() / row->height();
    QVERIFY2(shown >= 6, qPrintable(u"%1 rows in sight in a dialog of %2 px"_s.arg(shown).arg(rig.dialog->height())));
}

void TestComputerScanDialog::nothingFound()
{
    DialogRig rig;
    QVERIFY(rig.start());
    const auto &texts = l10n::AppLocalizations::of(rig.dialog.data());
    rig.setRange(200, 205);
    QVERIFY(rig.scanToEnd());
    QCOMPARE(widgets::currentMessageBarText(&rig.window), texts.scanFinishedDevicesFound(texts.rangeScan(), 0));
    QTRY_VERIFY(rig.noDevicesDialog() && rig.noDevicesDialog()->isVisible());
    QCOMPARE(rig.noDevicesDialog()->findChild<QLabel *>(u"noDevicesText"_s)->text(),
        texts.noDevicesFoundCurrentRange(texts.rangeScan()));
    QCOMPARE(rig.scan.simulator.controlRequests(u"ping"_s), 6);
    QTest::mouseClick(rig.noDevicesDialog()->findChild<QPushButton *>(u"confirm"_s), Qt::LeftButton);
    // Accepts both a deleted and a merely hidden notice. Confirming it must leave the scan dialog
    // open for another try.
    QTRY_VERIFY(!rig.noDevicesDialog() || !rig.noDevicesDialog()->isVisible());
    QVERIFY(rig.dialog->isVisible());
}

void TestComputerScanDialog::failuresAreSaid_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("says"); // a part of the failure's text
    // The last column holds the bad input, which the message must quote. The other rows leave it
    // empty because their whole text can be compared.
    QTest::newRow("malformed start") << 0 << u"127.0.41.x"_s << u"127.0.41.9"_s << u"127.0.41.x"_s;
    QTest::newRow("end before start") << 0 << u"127.0.41.9"_s << u"127.0.41.1"_s << QString();
    QTest::newRow("no adapter") << 1 << QString() << QString() << QString();
}

void TestComputerScanDialog::failuresAreSaid()
{
    QFETCH(int, tab);
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QString, says);
    DialogRig rig;
    QVERIFY(rig.start());
    const auto &texts = l10n::AppLocalizations::of(rig.dialog.data());
    rig.dialog->findChild<QTabBar *>()->setCurrentIndex(tab);
    if (!start.isEmpty()) {
        rig.dialog->findChild<widgets::FormField *>(u"startIp"_s)->edit()->setText(start);
        rig.dialog->findChild<widgets::FormField *>(u"endIp"_s)->edit()->setText(end);
    }
    QVERIFY(rig.scanToEnd());
    // Stays empty only for the malformed address. Tab 1 expects the missing adapter text, and tab
    // 0 with nothing to quote expects the text about start and end order.
    QString expected;
    if (tab == 1)
        expected = texts.scanFailed(texts.noAdapterSelectedAutoScan());
    else if (says.isEmpty())
        expected = texts.scanFailed(texts.startIpMustLessEqual());
    // The failure stays on screen, not replaced by a "finished" notice.
    const QString shown = widgets::currentMessageBarText(&rig.window);
    if (!expected.isEmpty())
        QCOMPARE(shown, expected);
    else
        QVERIFY2(shown.startsWith(texts.scanFailed(QString())) && shown.contains(says), qPrintable(shown));
    QTRY_VERIFY(rig.noDevicesDialog());
    QVERIFY(!rig.dialog->isScanning());
    QCOMPARE(rig.probes(), 0);
}

void TestComputerScanDialog::adapterChoice_data()
{
    QTest::addColumn<QList<LocalInterface>>("adapters");
    QTest::addColumn<int>("chosen"); // -1: none
    QTest::addColumn<QString>("range");
    QTest::newRow("wired preferred")
        << QList { adapter(u"Wi-Fi"_s, u"10.9.8.7"_s, 16, true), adapter(u"Ethernet"_s, u"192.168.10.37"_s, 24, false) }
        << 1 << u"192.168.10.1 - 192.168.10.254"_s;
    QTest::newRow("only wireless") << QList { adapter(u"Wi-Fi"_s, u"10.9.8.7"_s, 16, true),
        adapter(u"Wi-Fi 2"_s, u"10.1.1.1"_s, 24, true) } << 0 << u"10.9.0.1 - 10.9.255.254"_s;
    QTest::newRow("none") << QList<LocalInterface>() << -1 << QString();
}

void TestComputerScanDialog::adapterChoice()
{
    QFETCH(QList<LocalInterface>, adapters);
    QFETCH(int, chosen);
    QFETCH(QString, range);
    DialogRig rig;
    QVERIFY(rig.start(adapters));
    // The tab must be in front first, because isVisible is false for a label on a hidden page and
    // the check below would then fail for the row without adapters.
    rig.dialog->findChild<QTabBar *>()->setCurrentIndex(1);
    QVERIFY(!rig.dialog->isLoadingInterfaces());
    QCOMPARE(rig.dialog->findChild<QLabel *>(u"noAdapter"_s)->isVisible(), chosen < 0);
    if (chosen < 0) {
        // Nothing is selected here, so the test returns before the lines below dereference the
        // selection and index the list with -1.
        QVERIFY(!rig.dialog->selectedInterface());
        return;
    }
    QCOMPARE(*rig.dialog->selectedInterface(), adapters.at(chosen));
    auto *combo = rig.dialog->findChild<QComboBox *>(u"adapter"_s);
    // The box keeps the order of the given list, so its index is also the adapter's index there.
    QCOMPARE(combo->currentIndex(), chosen);
    QVERIFY(combo->currentText().startsWith(adapters.at(chosen).name + u" ("_s + adapters.at(chosen).address().text() + u") ["_s));
    QVERIFY(rig.dialog->findChild<QLabel *>(u"scanRange"_s)->text().contains(range));
}

QTEST_MAIN(TestComputerScanDialog)
#include "tst_ui_computer_scan_dialog.moc"
