/*
 * Drives the add-projector dialog as an operator would: fields are filled by object name, buttons
 * clicked and keys pressed. The outcome is read from the entries passed to the dialog's callback,
 * the notice on the main window, the errors at the fields and whether the dialog is still open. A
 * new Harness for each data row owns the window, the dialog and the record of what was handed
 * over. The scan tests run against fake projectors, which must listen before the scan starts.
 * Texts are compared with the catalogue of the current language, which is English except while the
 * layout test switches it.
 */
#include "l10n/app_localizations.h"
#include "shell/ui/add_projector_dialog.h"
#include "shell/ui/dialog_parts.h"
#include "shell/ui/manual_add_form.h"
#include "shell/ui/projector_scan_tab.h"
#include "sim/projector/fake_subnet.h"
#include "tests/shell/applied_theme.h"
#include "tests/support/listed_adapters.h"
#include "tests/support/own_network.h"
#include "widgets/message_bar.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

#include <QScopeGuard>

#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using core::DiscoveryStatus;
using core::ProjectorEntry;
using shell::AddProjectorDialog;
using shell::FormField;

namespace {

// Given to the link of each Harness. Added up, the four waits are 3.9 s, below the 5 s that
// cancelScanKeepsResults allows for a connection to close.
constexpr core::ntcontrol::Timeouts quick { 3000ms, 300ms, 300ms, 300ms };

// A main window to carry the notices, and the dialog on it.
struct Harness {
    // The adapters listed: a name and its addresses each.
    explicit Harness(QSet<QString> existing, QList<std::pair<QString, QStringList>> interfaces = {})
    {
        window.resize(1280, 720);
        // Left empty by default, which is the machine without an adapter that scanWithoutAdapter
        // needs.
        QList<core::NetworkAdapter> adapters;
        for (const auto &[name, addresses] : interfaces)
            adapters.append(testing::listedAdapter(name, addresses));
        // The list of adapters is captured by value because the dialog may ask for it after this
        // constructor has returned. The callback captures this, so a Harness must stay where it
        // was built.
        dialog = std::make_unique<AddProjectorDialog>(
            std::move(existing), [this](const QList<ProjectorEntry> &entries) { handedOver.append(entries); },
            shell::ScanSetup { core::ProjectorLink(quick), [adapters] { return adapters; } }, &window);
        // Shown at once, so that isVisible() later tells an open dialog from a closed one.
        dialog->show();
    }
    // Gives null when the tab has no such field. Some tests rely on that, to tell a field from a
    // button or to check that a field is absent.
    FormField *field(QWidget *tab, const QString &name) { return tab->findChild<FormField *>(name); }
    QPushButton *button(QWidget *tab, const QString &name) { return tab->findChild<QPushButton *>(name); }
    // Replaces the whole text, a preset port included, without key presses. The field must exist,
    // since the pointer is used unchecked.
    void type(QWidget *tab, const QString &name, const QString &text) { field(tab, name)->edit()->setText(text); }
    // Notices appear on the main window, not in the dialog. The range test expects an empty text
    // when there is none.
    QString notice() { return widgets::currentMessageBarText(&window); }

    QWidget window;
    // Declared after window and so destroyed before it. In the other order the window would delete
    // the dialog as its child, and this pointer would delete it again.
    std::unique_ptr<AddProjectorDialog> dialog;
    // One inner list for each call of the callback, so a comparison also shows whether a range
    // arrived in one go or in several.
    QList<QList<ProjectorEntry>> handedOver;
};

const l10n::AppLocalizations &texts()
{
    // Looked up on each call, not kept, because the language can change between tests.
    return l10n::AppLocalizations::of(qApp);
}

// The entry the manual tab is expected to hand over: no name, status offline. The defaults match a
// form in which nothing but the address was typed.
ProjectorEntry manualEntry(const QString &ip, int port = 1024, const QString &login = {}, const QString &password = {})
{
    return ProjectorEntry { ip, std::nullopt, port, login, password, DiscoveryStatus::offline };
}

} // namespace

class TestAddProjectorDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void singleFieldChecks_data();
    void singleFieldChecks();
    void singleAddressAlreadyInProject_data();
    void singleAddressAlreadyInProject();
    void ipv6IsTakenAsQtReadsIt_data();
    void ipv6IsTakenAsQtReadsIt();
    void range_data();
    void range();
    void modeSwitchShowsTheSideChosen_data();
    void modeSwitchShowsTheSideChosen();
    void keyboardReachesTheAddressFields();
    void enterConfirmsAndEscCancels_data();
    void enterConfirmsAndEscCancels();
    void scanWithoutAdapter();
    void scanListsNewProjectorsAndAddsTicked();
    void cancelScanKeepsResults();
    void manualFormFitsWithoutScrolling_data();
    void manualFormFitsWithoutScrolling();

private:
    // Lives as long as the test object, so the texts are there for the data functions too. A test
    // that changes the language must set English again.
    l10n::LocalizationScope m_scope { l10n::AppLocale { u"en"_s, {}, {} } };
};

// An empty error text means that the field is accepted. No row has both fields wrong, so a message
// at the other field counts as a failure.
void TestAddProjectorDialog::singleFieldChecks_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("addressError");
    QTest::addColumn<QString>("portError");
    const auto &t = texts();
    QTest::newRow("valid") << u"192.168.1.10"_s << u"1024"_s << QString() << QString();
    QTest::newRow("IPv6 loopback") << u"::1"_s << u"1024"_s << QString() << QString();
    // The "%1" is the zone of the address, not a place for arg() to fill.
    QTest::newRow("IPv6 with a zone") << u"fe80::1%1"_s << u"1024"_s << QString() << QString();
    QTest::newRow("IPv6 documentation prefix") << u"2001:db8::1"_s << u"1024"_s << QString() << QString();
    // This row and the next two hold what a lenient number parser would accept inside a group:
    // white space, a sign and a 0x prefix. The form has to refuse them.
    QTest::newRow("IPv6 with a tab") << u"::\t1"_s << u"1024"_s << t.invalidIpAddressFormat() << QString();
    QTest::newRow("IPv6 with a sign") << u"f00::+1"_s << u"1024"_s << t.invalidIpAddressFormat() << QString();
    QTest::newRow("IPv6 in hexadecimal notation") << u"::0x1"_s << u"1024"_s << t.invalidIpAddressFormat()
                                                   << QString();
    QTest::newRow("host name") << u"localhost"_s << u"1024"_s << t.invalidIpAddressFormat() << QString();
    QTest::newRow("IPv6 ending in octets") << u"::ffff:1.2.3.4"_s << u"1024"_s << QString() << QString();
    QTest::newRow("empty address") << QString() << u"1024"_s << t.ipAddressIsRequired() << QString();
    QTest::newRow("octet 256") << u"256.1.1.1"_s << u"1024"_s << t.invalidIpAddressFormat() << QString();
    QTest::newRow("three octets") << u"1.2.3"_s << u"1024"_s << t.invalidIpAddressFormat() << QString();
    // Addresses are not trimmed for the operator: a trailing space or line feed is an error.
    QTest::newRow("trailing space") << u"1.2.3.4 "_s << u"1024"_s << t.invalidIpAddressFormat() << QString();
    QTest::newRow("trailing line feed") << u"1.2.3.4\n"_s << u"1024"_s << t.invalidIpAddressFormat() << QString();
    QTest::newRow("port 0") << u"1.2.3.4"_s << u"0"_s << QString() << t.invalidPortRange();
    QTest::newRow("port 65536") << u"1.2.3.4"_s << u"65536"_s << QString() << t.invalidPortRange();
    // Too big for a 32-bit int, so a failed conversion must still end in the range message and not
    // in the one for an empty port.
    QTest::newRow("port huge") << u"1.2.3.4"_s << u"99999999999"_s << QString() << t.invalidPortRange();
    QTest::newRow("port empty") << u"1.2.3.4"_s << QString() << QString() << t.portIsRequired();
    // The highest port that is accepted; 65536 above is the first one refused.
    QTest::newRow("port 65535") << u"1.2.3.4"_s << u"65535"_s << QString() << QString();
}

void TestAddProjectorDialog::singleFieldChecks()
{
    QFETCH(QString, address);
    QFETCH(QString, port);
    QFETCH(QString, addressError);
    QFETCH(QString, portError);

    Harness h({});
    QWidget *tab = h.dialog->manualTab();
    h.type(tab, u"ipAddress"_s, address);
    h.type(tab, u"port"_s, port);
    h.type(tab, u"username"_s, u" admin "_s);
    h.type(tab, u"password"_s, u"pa ss"_s);
    h.button(tab, u"add"_s)->click();

    // Both fields are compared in each row, so an error that shows at the wrong field is caught.
    QCOMPARE(h.field(tab, u"ipAddress"_s)->error(), addressError);
    QCOMPARE(h.field(tab, u"port"_s)->error(), portError);
    const bool valid = addressError.isEmpty() && portError.isEmpty();
    // The dialog closes exactly when both fields are valid.
    QCOMPARE(h.dialog->isVisible(), !valid);
    // The entry is compared with the address as typed, so a valid row must already be in the form
    // the dialog hands over. Spellings that get rewritten belong in ipv6IsTakenAsQtReadsIt_data.
    if (valid) {
        // Credentials go as typed, not trimmed.
        QCOMPARE(h.handedOver,
            (QList<QList<ProjectorEntry>> { { manualEntry(address, port.toInt(), u" admin "_s, u"pa ss"_s) } }));
    } else {
        QVERIFY(h.handedOver.isEmpty());
    }
}

// Either side may be the one with the unusual spelling, so the stored address has to be normalised
// as well as the typed one.
void TestAddProjectorDialog::singleAddressAlreadyInProject_data()
{
    QTest::addColumn<QString>("existing");
    QTest::addColumn<QString>("typed");
    QTest::newRow("same text") << u"192.168.1.10"_s << u"192.168.1.10"_s;
    QTest::newRow("leading zeros typed") << u"192.168.1.10"_s << u"192.168.001.010"_s;
    QTest::newRow("leading zeros stored") << u"192.168.001.010"_s << u"192.168.1.10"_s;
    // Compared as addresses, not as text.
    QTest::newRow("::1 as ::0:1") << u"::1"_s << u"::0:1"_s;
    QTest::newRow("::1 in full") << u"::1"_s << u"0:0:0:0:0:0:0:1"_s;
    QTest::newRow("upper-case groups") << u"2001:db8::1"_s << u"2001:DB8:0::1"_s;
    // The last two groups, 0a00 and 0006, are the bytes 10, 0, 0 and 6, so this is the stored IPv4
    // address again.
    QTest::newRow("IPv4 written as IPv6") << u"10.0.0.6"_s << u"::ffff:a00:6"_s;
}

void TestAddProjectorDialog::singleAddressAlreadyInProject()
{
    QFETCH(QString, existing);
    QFETCH(QString, typed);
    Harness h({ existing });
    QWidget *tab = h.dialog->manualTab();
    h.type(tab, u"ipAddress"_s, typed);
    h.button(tab, u"add"_s)->click();
    // The field's format is fine, so a duplicate is reported as a notice and the dialog stays open
    // for another address.
    QCOMPARE(h.notice(), texts().ipAddressAlreadyExistsProject());
    QVERIFY(h.handedOver.isEmpty());
    QVERIFY(h.dialog->isVisible());
}

// The entry carries the short lower-case spelling, whatever was typed.
void TestAddProjectorDialog::ipv6IsTakenAsQtReadsIt_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("handed");
    // A last group that starts with a digit is no IPv4 address.
    QTest::newRow("0::1") << u"0::1"_s << u"::1"_s;
    QTest::newRow("::1 in full") << u"0:0:0:0:0:0:0:1"_s << u"::1"_s;
    QTest::newRow("documentation prefix") << u"2001:DB8::1"_s << u"2001:db8::1"_s;
    // Case and zeros are rewritten while the zone after the percent sign is kept.
    QTest::newRow("zone") << u"FE80::0:1%1"_s << u"fe80::1%1"_s;
}

void TestAddProjectorDialog::ipv6IsTakenAsQtReadsIt()
{
    QFETCH(QString, typed);
    QFETCH(QString, handed);
    Harness h({});
    QWidget *tab = h.dialog->manualTab();
    h.type(tab, u"ipAddress"_s, typed);
    h.button(tab, u"add"_s)->click();
    // Checked first, so that a refused address fails here with its message and not below as a
    // missing entry.
    QCOMPARE(h.field(tab, u"ipAddress"_s)->error(), QString());
    QCOMPARE(h.handedOver, (QList<QList<ProjectorEntry>> { { manualEntry(handed, 1024, {}, {}) } }));
}

// An empty list in the added column means that the range is refused or leaves nothing to add;
// range() then expects the dialog to stay open.
void TestAddProjectorDialog::range_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QSet<QString>>("existing");
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<QString>("notice");
    const auto &t = texts();
    QStringList tenToTwenty;
    // 10 to 20 are eleven addresses. Without 12 and 15, which the project has, nine remain, in
    // ascending order.
    for (int host : { 10, 11, 13, 14, 16, 17, 18, 19, 20 })
        tenToTwenty.append(u"192.168.1.%1"_s.arg(host));
    // A notice does not mean failure here: the two duplicates are reported and the other nine are
    // still added.
    QTest::newRow("duplicates skipped") << u"192.168.1.10"_s << u"192.168.1.20"_s
                                        << QSet<QString> { u"192.168.1.12"_s, u"192.168.1.15"_s } << tenToTwenty
                                        << t.skippedDuplicateIPs(2);
    QTest::newRow("end before start") << u"192.168.1.20"_s << u"192.168.1.10"_s << QSet<QString>() << QStringList()
                                      << t.startIpMustLessEqual();
    // The third number differs, 1 against 2, so the ends lie in different /24 networks although
    // start is below end.
    QTest::newRow("other subnet") << u"192.168.1.10"_s << u"192.168.2.20"_s << QSet<QString>() << QStringList()
                                  << t.startEndIpMustSame();
    QTest::newRow("leading zeros") << u"10.0.0.005"_s << u"10.0.0.7"_s << QSet<QString>()
                                   << QStringList { u"10.0.0.5"_s, u"10.0.0.6"_s, u"10.0.0.7"_s } << QString();
    // "010" is ten, not octal eight, and "001" is one: the same /24.
    QTest::newRow("zeros in the prefix") << u"192.168.001.010"_s << u"192.168.1.11"_s << QSet<QString>()
                                         << QStringList { u"192.168.1.10"_s, u"192.168.1.11"_s } << QString();
    // Start and end may be equal, which gives a range of one.
    QTest::newRow("one address") << u"10.0.0.7"_s << u"10.0.0.7"_s << QSet<QString>() << QStringList { u"10.0.0.7"_s }
                                 << QString();
    // Nothing is left to add, so the dialog stays open although the range itself was valid.
    QTest::newRow("all skipped") << u"10.0.0.1"_s << u"10.0.0.2"_s << QSet<QString> { u"10.0.0.1"_s, u"10.0.0.2"_s }
                                 << QStringList() << t.skippedDuplicateIPs(2);
    // A project file holds at most 500 projectors.
    const auto projectWith = [](int count) {
        QSet<QString> present;
        for (int i = 0; i < count; ++i)
            present.insert(u"10.1.%1.%2"_s.arg(i / 250).arg(i % 250 + 1));
        return present;
    };
    const QStringList three { u"10.0.0.1"_s, u"10.0.0.2"_s, u"10.0.0.3"_s };
    // 497 + 3 is exactly 500 and still allowed.
    QTest::newRow("up to 500") << u"10.0.0.1"_s << u"10.0.0.3"_s << projectWith(497) << three << QString();
    // 498 + 3 is 501. The whole range is refused, not cut to the two that would fit.
    QTest::newRow("past 500") << u"10.0.0.1"_s << u"10.0.0.3"_s << projectWith(498) << QStringList()
                              << t.projectorLimitReached(500);
}

void TestAddProjectorDialog::range()
{
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QSet<QString>, existing);
    QFETCH(QStringList, added);
    QFETCH(QString, notice);

    Harness h(existing);
    auto *tab = h.dialog->manualTab();
    // The start and end fields belong to range mode, so the switch comes before typing.
    tab->findChild<QAbstractButton *>(u"rangeMode"_s)->click();
    QVERIFY(tab->isRange());
    h.type(tab, u"startIp"_s, start);
    h.type(tab, u"endIp"_s, end);
    // Differs from the usual 1024, which shows that the typed port reaches each entry of the
    // range.
    h.type(tab, u"port"_s, u"2048"_s);
    h.button(tab, u"add"_s)->click();

    // Compared before the outcomes part, because a range that adds entries can leave a notice too.
    QCOMPARE(h.notice(), notice);
    if (added.isEmpty()) {
        QVERIFY(h.handedOver.isEmpty());
        QVERIFY(h.dialog->isVisible());
        return;
    }
    QList<ProjectorEntry> expected;
    for (const QString &ip : std::as_const(added))
        expected.append(manualEntry(ip, 2048));
    // One call with the whole range in order, not one call for each address.
    QCOMPARE(h.handedOver, QList<QList<ProjectorEntry>> { expected });
    QVERIFY(!h.dialog->isVisible());
}

void TestAddProjectorDialog::modeSwitchShowsTheSideChosen_data()
{
    QTest::addColumn<int>("variant");
    for (int variant = 0; variant < shell::themeVariantCount; ++variant)
        QTest::addRow("theme %d", variant) << variant;
}

// Drawn with the program's own theme, the chosen side of the switch must stand out from the
// other one, whichever side it is.
void TestAddProjectorDialog::modeSwitchShowsTheSideChosen()
{
    QFETCH(int, variant);
    // Applied before the dialog is built, so its widgets start out in the theme under test.
    const testing::AppliedTheme theme(variant);
    Harness h({});
    // The window must be on screen before its colours are grabbed.
    QVERIFY(QTest::qWaitForWindowExposed(h.dialog.get()));
    auto *single = h.dialog->findChild<QAbstractButton *>(u"singleMode"_s);
    auto *range = h.dialog->findChild<QAbstractButton *>(u"rangeMode"_s);
    // Inside the padding before the text, halfway down.
    const auto colourOf = [&](QAbstractButton *segment) {
        // A new picture for each call, since the click in the loop changes both sides. The point
        // lies within the segment and is mapped to the dialog because the picture shows the whole
        // dialog.
        const QImage shot = h.dialog->grab().toImage();
        return shot.pixelColor(segment->mapTo(h.dialog.get(), QPoint(6, segment->height() / 2)));
    };
    // Straight-line distance in RGB. A difference of 24 on each channel gives about 41.6 and
    // passes the limit of 40; 23 gives about 39.8 and fails.
    const auto distance = [](const QColor &a, const QColor &b) {
        return std::hypot(a.red() - b.red(), a.green() - b.green(), a.blue() - b.blue());
    };
    // The dialog opens on the single address, so clicking the range first makes both clicks real
    // changes.
    for (QAbstractButton *chosen : { range, single }) {
        QTest::mouseClick(chosen, Qt::LeftButton);
        QAbstractButton *other = chosen == single ? range : single;
        QVERIFY(chosen->isChecked());
        QVERIFY2(distance(colourOf(chosen), colourOf(other)) > 40,
            qPrintable(u"%1 against %2"_s.arg(colourOf(chosen).name(), colourOf(other).name())));
    }
}

// The operator types an address as soon as the dialog opens, and Tab walks the visible
// controls only: the scrolling page around the form is no stop of its own.
void TestAddProjectorDialog::keyboardReachesTheAddressFields()
{
    Harness h({});
    // Without an active window focusWidget() does not report the dialog's field, so activation is
    // awaited before focus is checked.
    h.dialog->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(h.dialog.get()));
    auto *manual = h.dialog->manualTab();
    // The test has set no focus itself; the dialog must have done so on opening.
    QCOMPARE(QApplication::focusWidget(), h.field(manual, u"ipAddress"_s)->edit());

    // One round of Tab from the tab bar: every stop is a control the operator sees.
    auto *tabBar = h.dialog->findChild<QTabBar *>();
    tabBar->setFocus(Qt::TabFocusReason);
    // The first press is let through because focus starts on the tab bar, which is also where the
    // round ends. Twelve presses bound the loop in case focus never comes back.
    for (int press = 0; press < 12 && (press == 0 || QApplication::focusWidget() != tabBar); ++press) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget *stop = QApplication::focusWidget();
        QVERIFY2(!qobject_cast<QAbstractScrollArea *>(stop), qPrintable(stop->objectName()));
    }

    // Choosing the range while typing the address keeps the caret in an address field.
    manual->focusAddress();
    auto *range = manual->findChild<QAbstractButton *>(u"rangeMode"_s);
    QTest::mouseClick(range, Qt::LeftButton);
    // The single address field is gone from view, so its focus must pass to the first field of the
    // range.
    QCOMPARE(QApplication::focusWidget(), h.field(manual, u"startIp"_s)->edit());
    // Keys go to whichever widget has focus. That the text really landed in the start field is
    // checked at the end.
    QTest::keyClicks(QApplication::focusWidget(), u"127.0.0.10"_s);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), h.field(manual, u"endIp"_s)->edit());
    QCOMPARE(h.field(manual, u"startIp"_s)->text(), u"127.0.0.10"_s);
}

void TestAddProjectorDialog::enterConfirmsAndEscCancels_data()
{
    QTest::addColumn<QString>("address");
    // 0 is the manual tab, 1 the scan tab.
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("focus"); // a field's name, or a button's
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("added");
    QTest::addColumn<bool>("open"); // the dialog stays open

    // QTest accepts a cell when its type is that of the column, so the keys are stored as int and
    // cast back when pressed.
    const int enter = Qt::Key_Return;
    QTest::newRow("Enter in the address") << u"127.0.0.10"_s << 0 << u"ipAddress"_s << enter << true << false;
    QTest::newRow("keypad Enter in the password")
        << u"127.0.0.10"_s << 0 << u"password"_s << int(Qt::Key_Enter) << true << false;
    // Three octets are no address: Enter runs the same check as a click on Add, and the dialog
    // stays.
    QTest::newRow("Enter with a wrong address: checked, kept open")
        << u"127.0.0"_s << 0 << u"ipAddress"_s << enter << false << true;
    // The address is valid, yet Enter must press the button that has focus and not the default
    // one.
    QTest::newRow("Enter on the focused Cancel") << u"127.0.0.10"_s << 0 << u"cancel"_s << enter << false << false;
    QTest::newRow("Esc in the address") << u"127.0.0.10"_s << 0 << u"ipAddress"_s << int(Qt::Key_Escape) << false
                                        << false;
    // Nothing to add on the scan tab yet: its Add is off, and the manual tab's Add is not on screen.
    QTest::newRow("Enter on the scan tab") << u"127.0.0.10"_s << 1 << u"username"_s << enter << false << true;
}

void TestAddProjectorDialog::enterConfirmsAndEscCancels()
{
    QFETCH(QString, address);
    QFETCH(int, tab);
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(bool, added);
    QFETCH(bool, open);

    Harness h({});
    h.dialog->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(h.dialog.get()));
    // Typed on the manual tab even when the scan tab is tested: an Enter that wrongly reached the
    // manual Add would then hand over an entry and be noticed.
    h.type(h.dialog->manualTab(), u"ipAddress"_s, address);
    h.dialog->findChild<QTabWidget *>()->setCurrentIndex(tab);
    QWidget *page = tab == 0 ? static_cast<QWidget *>(h.dialog->manualTab()) : h.dialog->scanTab();
    // Null when the name is that of a button, which is then looked up instead.
    FormField *field = h.field(page, focus);
    QWidget *target = field ? static_cast<QWidget *>(field->edit()) : h.button(page, focus);
    QVERIFY(target);
    target->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), target);

    // A real keypad Enter carries the keypad modifier, so the simulated one does too.
    QTest::keyClick(target, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);

    QCOMPARE(h.handedOver.isEmpty(), !added);
    if (added)
        QCOMPARE(h.handedOver, (QList<QList<ProjectorEntry>> { { manualEntry(address) } }));
    QCOMPARE(h.dialog->isVisible(), open);
    // Closing alone does not tell the cases apart: adding must end as Accepted, Cancel and Esc as
    // Rejected.
    if (!open)
        QCOMPARE(h.dialog->result(), int(added ? QDialog::Accepted : QDialog::Rejected));
}

void TestAddProjectorDialog::scanWithoutAdapter()
{
    Harness h({});
    auto *tab = h.dialog->scanTab();
    QVERIFY(tab->findChild<QWidget *>(u"noInterface"_s));
    // Without an adapter the tab has no port field, so tests that type there must list one.
    QVERIFY(!h.field(tab, u"port"_s));
    h.button(tab, u"scan"_s)->click();
    QVERIFY(!tab->isScanning());
    // isVisible() would be false here because the manual tab is in front; isVisibleTo() asks
    // whether the label would show if the tab did.
    QVERIFY(tab->findChild<QLabel *>(u"emptyText"_s)->isVisibleTo(tab));
    QCOMPARE(h.button(tab, u"addSelected"_s)->text(), texts().addSelected(0));
    QVERIFY(!h.button(tab, u"addSelected"_s)->isEnabled());
}

void TestAddProjectorDialog::scanListsNewProjectorsAndAddsTicked()
{
    testing::FakeSubnet subnet(testing::OwnNetwork::get().subnet(5));
    // Answers like the others but is already in the project, so it must be missing from the
    // results.
    subnet.addProjector(20, "ALREADY-THERE");
    subnet.addProjector(21, "PT-RZ990");
    // The scan below uses another password, so this one is found but refuses the login.
    subnet.addProjector(22, "PT-RQ35").setProtected(u"admin"_s, u"right"_s);
    QVERIFY(subnet.listen());

    // The adapter's own address decides the /24; the project already has .20 (with leading zeros).
    Harness h({ subnet.prefix() + u".020"_s }, { { u"eth0"_s, { subnet.address(9) } }, { u"wlan0"_s, { u"127.0.8.3"_s } } });
    auto *tab = h.dialog->scanTab();
    // Two adapters are listed and the first one is selected without any choice by the operator.
    QCOMPARE(tab->selectedAddress(), subnet.address(9));
    // The fakes listen on the port of their subnet, so the form's preset port would find nothing.
    h.type(tab, u"port"_s, QString::number(subnet.port()));
    h.type(tab, u"username"_s, u"admin"_s);
    h.type(tab, u"password"_s, u"wrong"_s);
    // One button starts and cancels the scan; its text tells which of the two a click will do.
    QPushButton *scan = h.button(tab, u"scan"_s);
    QPushButton *add = h.button(tab, u"addSelected"_s);
    scan->click();
    QVERIFY(tab->isScanning());
    QCOMPARE(scan->text(), texts().cancelScan());
    QVERIFY(!add->isEnabled());

    QTRY_VERIFY_WITH_TIMEOUT(!tab->isScanning(), 20000);
    QCOMPARE(scan->text(), texts().scan());
    // In order of address and without .20. The name of .22 could not be read with the wrong
    // password, so its address stands in for it.
    QCOMPARE(tab->results(),
        (QList<core::ScanResult> { { subnet.address(21), u"PT-RZ990"_s, DiscoveryStatus::unprotected },
            { subnet.address(22), subnet.address(22), DiscoveryStatus::authError } }));
    // New results start out ticked: two are counted before any box is clicked.
    QCOMPARE(add->text(), texts().addSelected(2));
    QVERIFY(add->isEnabled());
    // Each result is a widget named after its address; the lookup assumes that it exists.
    const auto subtitle = [&](int host) {
        return tab->findChild<QWidget *>(u"result:"_s + subnet.address(host))
            ->findChild<QLabel *>(u"subtitle"_s)
            ->text();
    };
    QCOMPARE(subtitle(21), texts().unprotectedMode(subnet.address(21)));
    QCOMPARE(subtitle(22), texts().authErrorCheckUsernamePassword(subnet.address(22)));

    const auto checkOf = [&](int host) {
        return tab->findChild<QWidget *>(u"result:"_s + subnet.address(host))->findChild<QCheckBox *>();
    };
    // Clearing both boxes must bring the count to 0 and switch Add off. Ticking .22 again leaves
    // it as the one to be added.
    checkOf(21)->click();
    checkOf(22)->click();
    QCOMPARE(add->text(), texts().addSelected(0));
    QVERIFY(!add->isEnabled());
    checkOf(22)->click();

    // The credentials at the moment of adding count, not those of the scan.
    h.type(tab, u"password"_s, u"right"_s);
    add->click();
    // The new password is handed over, but the status is still the one from the scan.
    QCOMPARE(h.handedOver,
        (QList<QList<ProjectorEntry>> { { ProjectorEntry { subnet.address(22), subnet.address(22), subnet.port(),
            u"admin"_s, u"right"_s, DiscoveryStatus::authError } } }));
    QVERIFY(!h.dialog->isVisible());
}

void TestAddProjectorDialog::cancelScanKeepsResults()
{
    testing::FakeSubnet subnet(testing::OwnNetwork::get().subnet(5));
    subnet.addProjector(2, "EARLY");
    // Keeps the scan from finishing, so that there is something to cancel after the first result
    // has arrived.
    subnet.addSilentHost(60);
    QVERIFY(subnet.listen());
    Harness h({}, { { u"eth0"_s, { subnet.address(1) } } });
    auto *tab = h.dialog->scanTab();
    h.type(tab, u"port"_s, QString::number(subnet.port()));
    h.button(tab, u"scan"_s)->click();
    QTRY_COMPARE_WITH_TIMEOUT(tab->results().size(), 1, 10000);
    QSignalSpy accepted(&subnet.at(60), &testing::FakeProjector::connectionAccepted);
    // The connection may have come before the spy existed, and waiting for it would then time out;
    // the count covers that case.
    QVERIFY(subnet.at(60).connectionCount() == 1 || accepted.wait());

    // The second click cancels, and it must take effect at once: no events are processed before
    // the check.
    h.button(tab, u"scan"_s)->click();
    QVERIFY(!tab->isScanning());
    QCOMPARE(tab->results().size(), 1);
    QVERIFY(h.button(tab, u"addSelected"_s)->isEnabled());
    // Closing the dialog while the silent host's exchange still runs is harmless.
    h.dialog.reset();
    // The spy can be made after the dialog is gone, because the fake notices the close when events
    // run again, which happens in wait().
    QSignalSpy closed(&subnet.at(60), &testing::FakeProjector::connectionClosed);
    QVERIFY(closed.wait(5000));
}

void TestAddProjectorDialog::manualFormFitsWithoutScrolling_data()
{
    QTest::addColumn<QString>("language");
    for (const l10n::AppLocale &locale : l10n::appSupportedLocales())
        QTest::newRow(qPrintable(locale.toLanguageTag())) << locale.toLanguageTag();
}

// The manual form, address to note, fits the dialog in every language with the language's own
// fonts: Arabic's taller lines showed a scroll bar the whole height of the form.
void TestAddProjectorDialog::manualFormFitsWithoutScrolling()
{
    QFETCH(QString, language);
    // Used unchecked, which relies on parseLocaleCode reading the tag of each supported locale.
    const l10n::AppLocale locale = *l10n::parseLocaleCode(language);
    // Set before the Harness is built, so that the form is created with the texts to be measured.
    m_scope.setLocale(locale);
    // A failed check returns from the function early. The guard still brings English back for the
    // tests that follow.
    const auto back = qScopeGuard([this] { m_scope.setLocale(l10n::AppLocale { u"en"_s, {}, {} }); });
    const testing::AppliedTheme theme(
        0, locale, m_scope.localizations().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    Harness h({});
    QVERIFY(QTest::qWaitForWindowExposed(h.dialog.get()));
    auto *form = h.dialog->findChild<shell::ManualAddForm *>();
    QVERIFY(form);
    auto *scroll = form->findChild<QScrollArea *>();
    QVERIFY(scroll);
    // Lets pending layout work finish; before that the scroll bar's state says little about the
    // final sizes.
    QCoreApplication::processEvents();
    QVERIFY2(!scroll->verticalScrollBar()->isVisible(),
        qPrintable(u"the form needs %1 px of %2"_s.arg(scroll->widget()->minimumSizeHint().height())
                       .arg(scroll->viewport()->height())));
}

QTEST_MAIN(TestAddProjectorDialog)
#include "tst_ui_add_projector_dialog.moc"
