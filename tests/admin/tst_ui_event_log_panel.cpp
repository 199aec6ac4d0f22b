/*
 * Drives a live event log panel through its public methods and compares the entries, labels,
 * clipboard text, heights and pixels it yields with expected values. Each test case builds its own
 * fixture, so log, settings, clock and language start fresh. Entries are written to the log rather
 * than to the panel, which has to pick them up by itself; filter and search then narrow what it
 * shows. The last two cases go below the text level, one by scanning a rendered row and the other
 * by laying out a translated message and reading glyph positions.
 */
#include "admin/ui/event_log_panel.h"
#include "core/app_settings_notifier.h"
#include "core/event_log_notifier.h"
#include "l10n/app_localizations.h"
#include "l10n/log_message_text.h"
#include "tests/support/fake_clock.h"
#include "tests/support/temporary_folders.h"
#include "widgets/message_bar.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QHash>
#include <QListView>
#include <QGlyphRun>
#include <QTextLayout>
#include <QtTest>

using namespace Qt::StringLiterals;
using admin::EventLogFilter;
using core::LogEventType;
using core::LogSeverity;

namespace {

// Owns the panel together with what it works on. Construct it once the application object exists,
// since it creates and shows a widget.
struct PanelUnderTest {
    explicit PanelUnderTest(qreal maxHeight = 240)
        : settings(folders.folders())
        , log(clock)
        , localization(l10n::AppLocale { u"en"_s, {}, {} })
        , panel(log, settings, maxHeight)
    {
        // Switched on before the panel is shown, so that a test that closes the panel sees a real
        // change from true to false.
        settings.setShowLogs(true);
        // The widget gets the height the panel reports for itself, which is the full 240 with the
        // default bound.
        panel.resize(1100, int(panel.panelHeight()));
        panel.show();
    }

    // Writes one entry with a message key and no arguments. An omitted address or name stays an
    // empty optional, which is different from an empty string: the copied text, for example, then
    // has a dash for the address and no parentheses for the name.
    void add(LogSeverity severity, LogEventType type, const QString &key, std::optional<QString> address = {},
        std::optional<QString> name = {})
    {
        log.log(severity, type, core::LogMessage { key, {} }, std::move(address), std::move(name));
    }

    // The order of these members matters. They are built from top to bottom and destroyed in
    // reverse: settings needs the folders, log needs the clock, and the panel takes log and
    // settings and comes after the localization. The panel therefore goes first on destruction,
    // while everything it was given still exists.
    testing::TemporaryFolders folders;
    testing::FakeClock clock;
    core::AppSettingsNotifier settings;
    core::EventLogNotifier log;
    l10n::LocalizationScope localization;
    admin::EventLogPanel panel;
};

} // namespace

// Qt Test runs the private slots as test cases. A slot whose name ends in _data is not a case
// itself: it fills the table of rows for the slot of the same name, which then runs once for each
// row.
class TestEventLogPanel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void emptyLog();
    void countsIgnoreSearchAndChip();
    void copyTakesTheVisibleEntries();
    void clearKeepsFilterAndSearch();
    void newEntriesGoOnTopAndOldOnesFallOff();
    void resizeStaysWithinBounds();
    void smallerBoundShrinksThePanel();
    void closeSwitchesTheSettingOff();
    void languageSwitchRerendersTexts();
    void rowTextsStandTogether_data();
    void rowTextsStandTogether();
    void pathInARightToLeftMessageStaysWhole_data();
    void pathInARightToLeftMessageStaysWhole();
};

void TestEventLogPanel::emptyLog()
{
    PanelUnderTest t;
    QVERIFY(!t.panel.isCopyEnabled());
    QVERIFY(!t.panel.isClearEnabled());
    QCOMPARE(t.panel.emptyText(), u"No events"_s);
    // With a count of zero the chip shows the bare label; a number, set off by two spaces, appears
    // only once there is something to count.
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
    // The errors chip counts warnings as well: 3 errors and 2 warnings give 5, and the 10 info
    // entries add only to the total of 15.
    QCOMPARE(t.panel.chipText(EventLogFilter::errors), u"Errors  5"_s);
    QCOMPARE(t.panel.chipText(EventLogFilter::all), u"All  15"_s);
    QCOMPARE(t.panel.visibleEntries().size(), 15);

    t.panel.setFilter(EventLogFilter::connectivity);
    QCOMPARE(t.panel.visibleEntries().size(), 2);
    // This search leaves no visible rows while the log still holds 15 entries. Copy depends on the
    // visible rows and turns off; clear depends on the log and stays on. The empty text also
    // differs from the one for an empty log.
    t.panel.searchField()->setText(u"no such thing"_s);
    QCOMPARE(t.panel.chipText(EventLogFilter::errors), u"Errors  5"_s);
    QCOMPARE(t.panel.emptyText(), u"No events match the current filter"_s);
    QVERIFY(!t.panel.isCopyEnabled());
    QVERIFY(t.panel.isClearEnabled());
}

void TestEventLogPanel::copyTakesTheVisibleEntries()
{
    PanelUnderTest t;
    // Set before the entries are added, because the copied lines must carry this time.
    t.clock.setNow(QDateTime(QDate(2026, 3, 12), QTime(14, 3, 27)));
    t.add(LogSeverity::info, LogEventType::osc, u"logWakeSent"_s);
    t.add(LogSeverity::error, LogEventType::command, u"logShutdownFailed"_s, u"192.168.0.21"_s, u"Hall left"_s);
    t.add(LogSeverity::info, LogEventType::command, u"logWakeSent"_s);
    // Leaves out the OSC entry although its message is the same as that of the last one, so two of
    // the three entries are copied. They come newest first, which puts the entry added last on the
    // first line.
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
    // Filter and search both match the entry beforehand, so it is the clearing that empties the
    // list. Afterwards the text is the one for an empty log, even though a filter and a search are
    // still in force.
    t.panel.clearAll();
    QVERIFY(t.log.state().isEmpty());
    QCOMPARE(t.panel.filter(), EventLogFilter::errors);
    QCOMPARE(t.panel.searchText(), u"10.0"_s);
    QCOMPARE(t.panel.chipText(EventLogFilter::errors), u"Errors"_s);
    QCOMPARE(t.panel.emptyText(), u"No events"_s);
}

// Past the log's cap, each new entry goes on top and the oldest falls off: the panel shows what a
// fresh look at the log shows and counts what the log holds, without rebuilding its list.
void TestEventLogPanel::newEntriesGoOnTopAndOldOnesFallOff()
{
    PanelUnderTest t;
    // Cycles through four kinds of entry, so any run of entries whose length is a multiple of four
    // holds equal shares of them. Only the first two kinds pass the errors filter, and of these
    // only the first has an address containing "10.0.0".
    const auto add = [&t](int i) {
        switch (i % 4) {
        case 0:
            t.add(LogSeverity::error, LogEventType::hardware, u"logAuthFailed"_s, u"10.0.0.%1"_s.arg(i % 250));
            break;
        case 1:
            t.add(LogSeverity::warning, LogEventType::connectivity, u"logDeviceOffline"_s, u"192.168.0.1"_s,
                u"Hall left"_s);
            break;
        case 2:
            t.add(LogSeverity::info, LogEventType::command, u"logWakeSent"_s, u"10.0.1.%1"_s.arg(i % 250));
            break;
        default:
            t.add(LogSeverity::info, LogEventType::osc, u"logWakeSent"_s);
            break;
        }
    };
    const auto &messages = l10n::AppLocalizations::of(&t.panel);
    // Works the list out anew from the log with the panel's current filter and search, as a
    // reference for the list the panel has kept up to date entry by entry.
    const auto expectedVisible
        = [&] { return admin::visibleLogEntries(t.log.state(), t.panel.filter(), t.panel.searchText(), messages); };
    t.panel.setFilter(EventLogFilter::errors);
    // Attached after the filter is set, so a reset caused by that change is not recorded.
    QSignalSpy resets(t.panel.listView()->model(), &QAbstractItemModel::modelReset);
    for (int i = 0; i < 300; ++i)
        add(i);
    QCOMPARE(t.panel.visibleEntries(), expectedVisible());
    // 300 entries make 75 of each kind, and the errors chip takes in errors and warnings: 75 + 75
    // = 150.
    QCOMPARE(t.panel.chipText(EventLogFilter::errors), u"Errors  150"_s);

    t.panel.searchField()->setText(u"10.0.0"_s);
    // Changing the search may rebuild the list; dropping what was recorded so far makes the check
    // below cover only the entries added next.
    resets.clear();
    for (int i = 300; i < 820; ++i)
        add(i);
    QCOMPARE(resets.size(), 0);
    QCOMPARE(t.log.state().size(), core::EventLogNotifier::maxEntries);
    QCOMPARE(t.panel.visibleEntries(), expectedVisible());
    QCOMPARE(t.panel.visibleEntries().size(), 125);
    // The chips ignore the search for "10.0.0" that is still set, so errors counts 125 errors plus
    // 125 warnings.
    for (const auto &[filter, text] :
        { std::pair { EventLogFilter::all, u"All  500"_s }, std::pair { EventLogFilter::errors, u"Errors  250"_s },
            std::pair { EventLogFilter::commands, u"Commands  125"_s },
            std::pair { EventLogFilter::connectivity, u"Connectivity  125"_s },
            std::pair { EventLogFilter::osc, u"OSC  125"_s } })
        QCOMPARE(t.panel.chipText(filter), text);

    // Cleared, then written again.
    t.panel.clearAll();
    add(0);
    add(2);
    QCOMPARE(t.panel.visibleEntries(), expectedVisible());
    QCOMPARE(t.panel.visibleEntries().size(), 1);
    QCOMPARE(t.panel.chipText(EventLogFilter::all), u"All  2"_s);
    QCOMPARE(t.panel.chipText(EventLogFilter::errors), u"Errors  1"_s);
}

void TestEventLogPanel::resizeStaysWithinBounds()
{
    PanelUnderTest t;
    QCOMPARE(t.panel.panelHeight(), 240.0);
    // A positive distance makes the panel lower. 240 - 500 stops at the lower bound of 100, and
    // the widget itself follows. The next drag starts from that 100 and not from the overshoot, so
    // -30 gives 130; -500 then stops at the upper bound of 240.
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
    // Raising the bound only gives room: the panel stays at 150 and does not spring back to its
    // earlier height.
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
    // Retries while events are processed, so the panel may take up the new language a little later
    // than the call that sets it.
    QTRY_COMPARE(t.panel.chipText(EventLogFilter::errors), expected.errors() + u"  1"_s);
    // The search has to match the translated message, not the key or the English text; two
    // characters taken from the translation are enough to find the entry.
    t.panel.searchField()->setText(expected.logWakeFailed().left(2));
    QCOMPARE(t.panel.visibleEntries().size(), 1);
}

void TestEventLogPanel::rowTextsStandTogether_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<Qt::LayoutDirection>("direction");
    QTest::newRow("en") << u"en"_s << Qt::LeftToRight;
    QTest::newRow("ar") << u"ar"_s << Qt::RightToLeft;
}

// A row reads time, address, name and message side by side from the leading edge, with no hole
// between them, and a Latin name cut short ends in its ellipsis on the right in either direction.
void TestEventLogPanel::rowTextsStandTogether()
{
    QFETCH(QString, language);
    QFETCH(Qt::LayoutDirection, direction);
    PanelUnderTest t;
    t.localization.setLocale(l10n::AppLocale { language, {}, {} });
    t.panel.setLayoutDirection(direction);
    t.add(LogSeverity::info, LogEventType::command, u"logWakeFailed"_s, u"192.168.1.10"_s,
        u"PROJECTOR-HALL-NORTH-LEFT-UPPER"_s);
    // The row is measured and rendered below, so the window has to be on screen first.
    QVERIFY(QTest::qWaitForWindowExposed(&t.panel));
    auto *list = t.panel.findChild<QListView *>();
    QVERIFY(list);
    const QRect row = list->visualRect(list->model()->index(0, 0));
    // On an opaque ground: the row itself may leave the panel's background to show through.
    QImage shown(row.size(), QImage::Format_ARGB32_Premultiplied);
    shown.fill(t.panel.palette().color(QPalette::Window));
    list->viewport()->render(&shown, QPoint(), QRegion(row));
    // The most frequent colour of the row is taken as its background, which keeps the test
    // independent of the theme. Dereferencing a hash iterator gives the count, so max_element
    // compares counts, and key() then gives the colour.
    QHash<QRgb, int> counts;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            ++counts[shown.pixel(x, y)];
    const QColor background(std::max_element(counts.cbegin(), counts.cend()).key());
    // Sums the differences of the three channels. The threshold of 90 passes over faint edge
    // smoothing: a pixel 20 off in each channel sums to 60 and counts as blank, one 40 off sums to
    // 120 and counts as ink.
    const auto inked = [&](int x, int y) {
        const QColor p = shown.pixelColor(x, y);
        return std::abs(p.red() - background.red()) + std::abs(p.green() - background.green())
            + std::abs(p.blue() - background.blue()) > 90;
    };
    // The runs of inked pixel columns, left to right, split where at least 5 columns are blank.
    QList<std::pair<int, int>> runs;
    // Starts large so that the margin before the first ink counts as a gap. Gaps of up to 4
    // columns, as between letters, stay within a run.
    int blank = 1000;
    for (int x = 0; x < shown.width(); ++x) {
        bool any = false;
        for (int y = 0; y < shown.height() && !any; ++y)
            any = inked(x, y);
        if (!any) {
            ++blank;
            continue;
        }
        if (blank >= 5 || runs.isEmpty())
            runs << std::pair { x, x };
        runs.last().second = x;
        blank = 0;
    }
    // Time, dot, address, name and message need at least one run each; the message may split into
    // more at its word spaces.
    QVERIFY2(runs.size() >= 5, qPrintable(QString::number(runs.size())));
    for (int i = 1; i < runs.size(); ++i)
        QVERIFY2(runs[i].first - runs[i - 1].second < 40,
            qPrintable(u"a hole from %1 to %2"_s.arg(runs[i - 1].second).arg(runs[i].first)));

    // Time, dot, address, name, then the message, from the leading edge.
    const auto [nameLeft, nameRight] = direction == Qt::LeftToRight ? runs[3] : runs[runs.size() - 4];
    // As the message can take several runs, the name is counted from the leading edge: index 3
    // from the left, or with 8 runs in right-to-left order index 4. The width check makes sure
    // that a good part of the name is left before the ellipsis.
    QVERIFY(nameRight - nameLeft > 60);
    int top = shown.height(), bottom = -1;
    // Looks at the last four columns of the name, on the right in both directions, and takes the
    // height of the ink there. The rightmost column has ink by construction, so top and bottom are
    // always set.
    for (int x = nameRight - 3; x <= nameRight; ++x)
        for (int y = 0; y < shown.height(); ++y) {
            if (inked(x, y)) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    // Dots, not a capital letter.
    QVERIFY2(bottom - top <= 3, qPrintable(u"%1 px tall"_s.arg(bottom - top + 1)));
}

void TestEventLogPanel::pathInARightToLeftMessageStaysWhole_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("value");
    QTest::newRow("ar, path") << u"ar"_s << u"/home/operator/shows/evening.brixo"_s;
    QTest::newRow("ar, address") << u"ar"_s << u"192.168.10.254"_s;
    // The left-to-right row checks that the same path also stays in order where the sentence runs
    // its own way.
    QTest::newRow("en, path") << u"en"_s << u"/home/operator/shows/evening.brixo"_s;
}

// A path or an address inside a sentence reads as one piece, left to right, in its place in the
// sentence: each of its characters stands to the right of the one before, its leading "/" too.
void TestEventLogPanel::pathInARightToLeftMessageStaysWhole()
{
    QFETCH(QString, language);
    QFETCH(QString, value);
    PanelUnderTest t;
    t.localization.setLocale(l10n::AppLocale { language, {}, {} });
    const bool rightToLeft = t.localization.localizations().isRightToLeft();
    t.log.log(LogSeverity::error, LogEventType::hardware,
        core::LogMessage { u"logFileNotSaved"_s, { { u"file"_s, value }, { u"error"_s, u"disk full"_s } } });
    QCOMPARE(t.panel.visibleEntries().size(), 1);
    const QString message
        = l10n::translateLogMessage(t.localization.localizations(), t.panel.visibleEntries().first().message);
    // The value must occur unbroken in the translated text. Its start is kept because the
    // positions below count from the beginning of the message, not of the value.
    const qsizetype start = message.indexOf(value);
    QVERIFY2(start >= 0, qPrintable(message));

    QTextLayout line(message, t.panel.font());
    QTextOption option;
    // The base direction is set explicitly, so the neutral characters of the sentence, such as
    // slashes and dots, are ordered as in a paragraph of that language.
    option.setTextDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    line.setTextOption(option);
    line.beginLayout();
    // No width is set, so the whole message stays on one line and the horizontal positions can be
    // compared.
    line.createLine();
    line.endLayout();
    // Where a character's glyph stands.
    const auto at = [&line](qsizetype i) {
        const QList<QGlyphRun> runs = line.glyphRuns(int(i), 1);
        return runs.isEmpty() || runs.first().positions().isEmpty() ? -1.0 : runs.first().positions().first().x();
    };
    for (qsizetype i = start + 1; i < start + value.size(); ++i) {
        const qreal before = at(i - 1);
        const qreal here = at(i);
        QVERIFY2(here > before,
            qPrintable(u"\"%1\" at %2 does not follow \"%3\" at %4"_s.arg(message.at(i)).arg(here)
                    .arg(message.at(i - 1)).arg(before)));
    }
}

// Supplies main with a QApplication, which the widgets and the clipboard need. The class is
// declared in a source file, so its moc output is included after it.
QTEST_MAIN(TestEventLogPanel)
#include "tst_ui_event_log_panel.moc"
