/*
 * These tests pin down how event log entries are shown, filtered, searched and copied as text. The
 * helpers at the top build entries on a fixed date, and the tests hand them to the admin functions
 * together with an English catalogue, so the expected strings can be written out literally. The
 * filter, search and time tests take their cases from tables, and the copy test compares one whole
 * block of text.
 */
#include "admin/event_log_filter.h"
#include "admin/event_log_text.h"
#include "l10n/app_localizations.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using core::LogEntry;
using core::LogEventType;
using core::LogMessage;
using core::LogSeverity;

namespace {

// Search and copying work on rendered text, so the expected strings below hold for this locale
// only.
const l10n::AppLocalizations english(l10n::CatalogueLocale::en);

LogMessage message(const QString &key, QMap<QString, core::LogValue> params = {})
{
    return LogMessage { key, std::move(params) };
}

LogMessage label(const QString &key)
{
    return message(key);
}
// The default time reappears as [14:03:27] in the copied text; changing it breaks that
// expectation.
LogEntry entry(LogSeverity severity, LogEventType type, LogMessage msg, std::optional<QString> address = {},
    std::optional<QString> name = {}, QTime time = QTime(14, 3, 27))
{
    return LogEntry(
        QDateTime(QDate(2026, 3, 12), time), severity, type, std::move(msg), std::move(address), std::move(name));
}

} // namespace

// Qt Test pairs a test with its table by the _data suffix, so both have to be renamed together.
class TestEventLogFilter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void formatsTime_data();
    void formatsTime();
    void filterChips_data();
    void filterChips();
    void searchMatchesAddressNameOrRenderedMessage_data();
    void searchMatchesAddressNameOrRenderedMessage();
    void copyLines();
};

void TestEventLogFilter::formatsTime_data()
{
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("expected");
    QTest::newRow("morning") << QTime(9, 5, 7) << u"09:05:07"_s;
    // Milliseconds are cut off, not rounded: 23:59:59.999 must not turn into 00:00:00.
    QTest::newRow("before midnight") << QTime(23, 59, 59, 999) << u"23:59:59"_s;
    QTest::newRow("midnight") << QTime(0, 0) << u"00:00:00"_s;
}

void TestEventLogFilter::formatsTime()
{
    QFETCH(QTime, time);
    QFETCH(QString, expected);
    QCOMPARE(admin::formatLogTime(QDateTime(QDate(2026, 1, 2), time)), expected);
}

void TestEventLogFilter::filterChips_data()
{
    QTest::addColumn<LogSeverity>("severity");
    QTest::addColumn<LogEventType>("type");
    QTest::addColumn<QList<admin::EventLogFilter>>("passes");
    using F = admin::EventLogFilter;
    QTest::newRow("command info") << LogSeverity::info << LogEventType::command << QList { F::all, F::commands };
    QTest::newRow("command error") << LogSeverity::error << LogEventType::command
                                   << QList { F::all, F::errors, F::commands };
    // The errors filter takes warnings as well as errors, but neither success nor info.
    QTest::newRow("went offline") << LogSeverity::warning << LogEventType::connectivity
                                  << QList { F::all, F::errors, F::connectivity };
    QTest::newRow("came online") << LogSeverity::success << LogEventType::connectivity
                                 << QList { F::all, F::connectivity };
    QTest::newRow("osc") << LogSeverity::info << LogEventType::osc << QList { F::all, F::osc };
    // Hardware entries match no filter by type, so they show under errors or only under all.
    QTest::newRow("hardware error") << LogSeverity::error << LogEventType::hardware << QList { F::all, F::errors };
    QTest::newRow("hardware info") << LogSeverity::info << LogEventType::hardware << QList { F::all };
}

void TestEventLogFilter::filterChips()
{
    QFETCH(LogSeverity, severity);
    QFETCH(LogEventType, type);
    QFETCH(QList<admin::EventLogFilter>, passes);
    const LogEntry e = entry(severity, type, message(u"logDeviceOnline"_s));
    // Each filter is checked both ways: it must pass when the row lists it and reject when it does
    // not. A filter added to eventLogFilters is thus tested against every row at once.
    for (admin::EventLogFilter filter : admin::eventLogFilters)
        QCOMPARE(admin::passesFilter(filter, e), passes.contains(filter));
}

void TestEventLogFilter::searchMatchesAddressNameOrRenderedMessage_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<QList<int>>("matches"); // indices into the log below
    QTest::newRow("empty passes all") << QString() << QList { 0, 1, 2 };
    QTest::newRow("address prefix") << u"192.168.0.2"_s << QList { 0, 1 };
    QTest::newRow("name without case") << u"hall"_s << QList { 0 };
    QTest::newRow("rendered message") << u"power on"_s << QList { 1 };
    QTest::newRow("the stored key is not text") << u"cmdLabel"_s << QList<int> {};
    // The search text is not trimmed. A blank occurs in "Hall left" and in the rendered power-on
    // message, but nowhere in the third entry, which has no address or name.
    QTest::newRow("one blank is a search") << u" "_s << QList { 0, 1 };
    QTest::newRow("nothing") << u"zzz"_s << QList<int> {};
}

void TestEventLogFilter::searchMatchesAddressNameOrRenderedMessage()
{
    QFETCH(QString, search);
    QFETCH(QList<int>, matches);
    const QList<LogEntry> log {
        entry(LogSeverity::error, LogEventType::command,
            message(u"logCommandFailed"_s, { { u"label"_s, label(u"cmdLabelShutterClose"_s) } }), u"192.168.0.21"_s,
            u"Hall left"_s),
        entry(LogSeverity::info, LogEventType::command,
            message(u"logCommandSent"_s, { { u"label"_s, label(u"cmdLabelPowerOn"_s) } }), u"192.168.0.2"_s,
            u"Stage"_s),
        entry(LogSeverity::info, LogEventType::osc, message(u"somethingNew"_s)),
    };
    QList<int> found;
    for (int i = 0; i < log.size(); ++i) {
        if (admin::passesSearch(search, log.at(i), english))
            found.append(i);
    }
    QCOMPARE(found, matches);
    // With the filter at all, the list function must keep as many entries as the search alone.
    QCOMPARE(admin::visibleLogEntries(log, admin::EventLogFilter::all, search, english).size(), matches.size());
}

void TestEventLogFilter::copyLines()
{
    const QList<LogEntry> log {
        entry(LogSeverity::error, LogEventType::command,
            message(u"logCommandFailed"_s, { { u"label"_s, label(u"cmdLabelShutterClose"_s) } }), u"192.168.0.21"_s,
            u"Hall left"_s),
        entry(LogSeverity::success, LogEventType::connectivity, message(u"logDeviceOnline"_s), std::nullopt,
            std::nullopt, QTime(9, 5, 7)),
    };
    // A missing address leaves a dash in its brackets, while a missing name drops its parentheses
    // entirely. The last line ends with a newline too.
    QCOMPARE(admin::eventLogCopyText(log, english),
        u"[14:03:27] [ERROR] [192.168.0.21] (Hall left) Failed: Shutter Close\n"
        "[09:05:07] [SUCCESS] [\u2013] Came online\n"_s);
    // An empty log gives empty text, without a stray newline.
    QCOMPARE(admin::eventLogCopyText({}, english), QString());
}

QTEST_GUILESS_MAIN(TestEventLogFilter)
#include "tst_event_log_filter.moc"
