#include "admin/ui/event_log_panel.h"
#include "core/app_settings_notifier.h"
#include "core/event_log_notifier.h"
#include "l10n/app_localizations.h"
#include "tests/support/fake_clock.h"
#include "tests/support/temporary_folders.h"
#include "widgets/message_bar.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QtTest>

using namespace Qt::StringLiterals;
using admin::EventLogFilter;
using core::LogEventType;
using core::LogSeverity;

namespace {

struct PanelUnderTest {
    explicit PanelUnderTest(qreal maxHeight = 240)
        : settings(folders.folders())
        , log(clock)
        , localization(l10n::AppLocale { u"en"_s, {}, {} })
        , panel(log, settings, maxHeight)
    {
        settings.setShowLogs(true);
        panel.resize(1100, int(panel.panelHeight()));
        panel.show();
    }

    void add(LogSeverity severity, LogEventType type, const QString &key, std::optional<QString> address = {},
        std::optional<QString> name = {})
    {
        log.log(severity, type, core::LogMessage { key, {} }, std::move(address), std::move(name));
    }

    testing::TemporaryFolders folders;
    testing::FakeClock clock;
    core::AppSettingsNotifier settings;
    core::EventLogNotifier log;
    l10n::LocalizationScope localization;
    admin::EventLogPanel panel;
};

} // namespace

class TestEventLogPanel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void emptyLog();
    void countsIgnoreSearchAndChip();
    void copyTakesTheVisibleEntries();
    void clearKeepsFilterAndSearch();
    void resizeStaysWithinBounds();
    void smallerBoundShrinksThePanel();
    void closeSwitchesTheSettingOff();
    void languageSwitchRerendersTexts();
};

void TestEventLogPanel::emptyLog()
{
    PanelUnderTest t;
    QVERIFY(!t.panel.isCopyEnabled());
    QVERIFY(!t.panel.isClearEnabled());
    QCOMPARE(t.panel.emptyText(), u"No events"_s);
    QCOMPARE(t.panel.chipText(EventLogFilter::errors), u"Errors"_s);
    QCOMPARE(t.panel.chipText(EventLogFilter::osc), u"OSC"_s);
}

void TestEventLogPanel::countsIgnoreSearchAndChip()
{
    PanelUnderTest t;
    for (int i = 0; i < 3; ++i)
        t.add(LogSeverity::error, LogEventType::hardware, u"logAuthFailed"_s, u"10.0.0.1"_s);
    for (int i = 0; i < 2; ++i)
        t.add(LogSeverity::warning, LogEventType::connectivity, u"logDeviceOffline"_s, u"10.0.0.2"_s);
    for (int i = 0; i < 10; ++i)
        t.add(LogSeverity::info, LogEventType::command, u"logWakeSent"_s, u"10.0.0.3"_s);
    QCOMPARE(t.panel.chipText(EventLogFilter::errors), u"Errors  5"_s);
    QCOMPARE(t.panel.chipText(EventLogFilter::all), u"All  15"_s);
    QCOMPARE(t.panel.visibleEntries().size(), 15);

    t.panel.setFilter(EventLogFilter::connectivity);
    QCOMPARE(t.panel.visibleEntries().size(), 2);
    t.panel.searchField()->setText(u"no such thing"_s);
    QCOMPARE(t.panel.chipText(EventLogFilter::errors), u"Errors  5"_s);
    QCOMPARE(t.panel.emptyText(), u"No events match the current filter"_s);
    QVERIFY(!t.panel.isCopyEnabled());
    QVERIFY(t.panel.isClearEnabled());
}

void TestEventLogPanel::copyTakesTheVisibleEntries()
{
    PanelUnderTest t;
    t.clock.setNow(QDateTime(QDate(2026, 3, 12), QTime(14, 3, 27)));
    t.add(LogSeverity::info, LogEventType::osc, u"logWakeSent"_s);
    t.add(LogSeverity::error, LogEventType::command, u"logShutdownFailed"_s, u"192.168.0.21"_s, u"Hall left"_s);
    t.add(LogSeverity::info, LogEventType::command, u"logWakeSent"_s);
    t.panel.setFilter(EventLogFilter::commands);
    t.panel.copyVisible();
    QCOMPARE(QApplication::clipboard()->text(),
        u"[14:03:27] [INFO] [\u2013] Wake-up command sent\n"
        "[14:03:27] [ERROR] [192.168.0.21] (Hall left) Failed to send shutdown command\n"_s);
    QCOMPARE(widgets::currentMessageBarText(&t.panel), u"2 event(s) copied to clipboard"_s);
}

void TestEventLogPanel::clearKeepsFilterAndSearch()
{
    PanelUnderTest t;
    t.add(LogSeverity::error, LogEventType::command, u"logWakeFailed"_s, u"10.0.0.1"_s);
    t.panel.setFilter(EventLogFilter::errors);
    t.panel.searchField()->setText(u"10.0"_s);
    t.panel.clearAll();
    QVERIFY(t.log.state().isEmpty());
    QCOMPARE(t.panel.filter(), EventLogFilter::errors);
    QCOMPARE(t.panel.searchText(), u"10.0"_s);
    QCOMPARE(t.panel.chipText(EventLogFilter::errors), u"Errors"_s);
    QCOMPARE(t.panel.emptyText(), u"No events"_s);
}

void TestEventLogPanel::resizeStaysWithinBounds()
{
    PanelUnderTest t;
    QCOMPARE(t.panel.panelHeight(), 240.0);
    t.panel.dragHandleBy(500);
    QCOMPARE(t.panel.panelHeight(), 100.0);
    QCOMPARE(t.panel.height(), 100);
    t.panel.dragHandleBy(-30);
    QCOMPARE(t.panel.panelHeight(), 130.0);
    t.panel.dragHandleBy(-500);
    QCOMPARE(t.panel.panelHeight(), 240.0);
}

void TestEventLogPanel::smallerBoundShrinksThePanel()
{
    PanelUnderTest t(200);
    QCOMPARE(t.panel.panelHeight(), 200.0);
    t.panel.setMaxHeight(150);
    QCOMPARE(t.panel.panelHeight(), 150.0);
    t.panel.setMaxHeight(240);
    QCOMPARE(t.panel.panelHeight(), 150.0);
}

void TestEventLogPanel::closeSwitchesTheSettingOff()
{
    PanelUnderTest t;
    t.panel.hidePanel();
    QVERIFY(!t.settings.state().showLogs);
}

void TestEventLogPanel::languageSwitchRerendersTexts()
{
    PanelUnderTest t;
    t.add(LogSeverity::error, LogEventType::command, u"logWakeFailed"_s);
    const auto chinese = l10n::AppLocale { u"zh"_s, u"Hans"_s, {} };
    t.localization.setLocale(chinese);
    const l10n::AppLocalizations expected = l10n::lookupAppLocalizations(chinese);
    QTRY_COMPARE(t.panel.chipText(EventLogFilter::errors), expected.errors() + u"  1"_s);
    t.panel.searchField()->setText(expected.logWakeFailed().left(2));
    QCOMPARE(t.panel.visibleEntries().size(), 1);
}

QTEST_MAIN(TestEventLogPanel)
#include "tst_ui_event_log_panel.moc"
