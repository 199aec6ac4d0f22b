/*
 * Drives the two feedback polling loops against a simulated service and checks what they ask, when
 * they ask it and which state they end in. Polls wires both notifiers to one site client, one
 * settings object and one window-active flag, and swaps their timers for fakes whose waiting
 * callback a test calls by hand. A test prepares the simulator's routes, lets the event loop turn
 * inside the QTRY macros, then fires a timer, flips the window or writes a setting and counts the
 * recorded requests by path. Table tests cover counting and time formatting without a service, and
 * HeldPoll replaces the request with one that hangs, to show that passes do not overlap.
 */
#include "admin/feedback/feedback_polling.h"
#include "admin/feedback/feedback_tickets.h"
#include "core/app_settings_notifier.h"
#include "core/window_active_notifier.h"
#include "tests/admin/feedback_rig.h"
#include "tests/support/gate.h"

#include <QCborArray>
#include <QCoro/QCoroSignal>
#include <QSignalSpy>
#include <QtTest>

#include <ctime>

using namespace Qt::StringLiterals;
using Mode = servicesim::FeedbackRoutes::Mode;

namespace {

// The wait between passes, fired by the test instead of the clock.
class FakePassTimer final : public admin::PassTimer {
public:
    // The timer itself is handed over to a notifier, so what it records lives in this shared
    // block, which the test can still read and fire from.
    struct Log {
        QList<std::chrono::milliseconds> starts;
        // Set while a wait is under way and empty after stop(), so its truth value tells whether a
        // loop is waiting. Calling it does not empty it; the next start() or stop() does.
        std::function<void()> pending;
    };
    explicit FakePassTimer(std::shared_ptr<Log> log)
        : m_log(std::move(log))
    {
    }
    void start(std::chrono::milliseconds delay, std::function<void()> fire) override
    {
        m_log->starts.append(delay);
        m_log->pending = std::move(fire);
    }
    void stop() override { m_log->pending = nullptr; }

private:
    std::shared_ptr<Log> m_log;
};

// Member order matters: the two notifiers come last, so they are destroyed before the client, the
// settings and the window flag that they were built on.
struct Polls {
    testing::FeedbackRig rig;
    core::AppSettingsNotifier settings { rig.folders.folders() };
    core::WindowActiveNotifier windowActive;
    admin::SiteApiNotifier siteApi { settings, rig.feedbackService(), rig.installation };
    std::shared_ptr<FakePassTimer::Log> unreadTimer = std::make_shared<FakePassTimer::Log>();
    std::shared_ptr<FakePassTimer::Log> pingTimer = std::make_shared<FakePassTimer::Log>();
    std::unique_ptr<admin::FeedbackUnreadRepliesNotifier> unread;
    std::unique_ptr<admin::FeedbackServiceAvailableNotifier> available;

    explicit Polls(bool active = true)
    {
        // Set before the loops are built, so that they start in the wanted state: with `active`
        // they ask as soon as the event loop turns, without it they begin idle.
        windowActive.setWindowActive(active);
        // The base address comes from the setting here; the built-in one is the simulator too.
        unread = std::make_unique<admin::FeedbackUnreadRepliesNotifier>(siteApi, settings, windowActive,
            std::chrono::seconds(60), std::make_unique<FakePassTimer>(unreadTimer));
        // The period differs from the unread loop's 60 seconds, so the logged starts show if the
        // two were mixed up.
        available = std::make_unique<admin::FeedbackServiceAvailableNotifier>(
            siteApi, windowActive, std::chrono::seconds(120), std::make_unique<FakePassTimer>(pingTimer));
    }

    // Matches the end of the path, so the base address and any prefix do not matter. A request
    // counts once the simulator has recorded it, even if it is cancelled afterwards.
    int calls(const QString &what) const
    {
        int n = 0;
        for (const auto &request : rig.service.feedback().requests())
            n += request.path.endsWith(what) ? 1 : 0;
        return n;
    }
    QString code() { return rig.installation->value(); }
};

// Builds an accepted answer with one ticket that holds a reply per id. The text entry beside the
// ticket is there so that each row built from it also shows that an item which is not a map adds
// nothing.
QCborMap answerWithReplyIds(const QList<QCborValue> &ids)
{
    QCborArray replies;
    for (const QCborValue &id : ids) {
        QCborMap reply;
        // An undefined value makes a reply without any id key, which is not the same as an id of
        // null.
        if (!id.isUndefined())
            reply.insert(u"id"_s, id);
        replies.append(reply);
    }
    QCborMap ticket;
    ticket.insert(u"replies"_s, replies);
    QCborMap answer;
    answer.insert(u"ok"_s, true);
    answer.insert(u"items"_s, QCborArray { ticket, u"not a ticket"_s });
    return answer;
}

} // namespace

class TestFeedbackPolling : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Local time is eight hours ahead of UTC here, wherever the test runs.
    void initTestCase()
    {
        // POSIX writes the offset with the sign turned round: CST-8 means local time is UTC plus
        // eight hours. The C library takes up the changed variable with tzset().
        qputenv("TZ", "CST-8");
        tzset();
    }

    void unreadCountRules_data();
    void unreadCountRules();
    void ticketListKeepsEachTicket();
    void replyTimeIsShownInLocalTime_data();
    void replyTimeIsShownInLocalTime();

    void bothAskAtOnceThenEveryPeriod();
    void inactiveWindowAsksNothing();
    void raisedLastSeenRecountsAtOnce();
    void unreachableServiceCountsZeroAndUnavailable();
    void answerOfAnEarlierRunIsDropped();
    void otherSettingsAskNothingAgain();
    void neverTwoRequestsOfOneKindAtOnce();
};

void TestFeedbackPolling::unreadCountRules_data()
{
    QTest::addColumn<QCborMap>("answer");
    QTest::addColumn<qint64>("lastSeen");
    QTest::addColumn<int>("count");
    // The comparison is strict: 7 itself is already seen, so 12 alone counts.
    QTest::newRow("3, 7, 12 after 7") << answerWithReplyIds({ 3, 7, 12 }) << qint64(7) << 1;
    QTest::newRow("none seen") << answerWithReplyIds({ 3, 7, 12 }) << qint64(0) << 3;
    // The reply without an id is taken as 0, which is not above a last seen 0, so 5 alone counts.
    QTest::newRow("absent id counts as 0") << answerWithReplyIds({ QCborValue(), 5 }) << qint64(0) << 1;
    // 8.9 becomes 8 and is not above 8, while 9 is. Rounding to 9 would give 2 here.
    QTest::newRow("fraction cut to an integer") << answerWithReplyIds({ 8.9, 9 }) << qint64(8) << 1;
    // 10 is counted, then the text id stops the walk. Skipping the bad id instead would also count
    // 12 and give 2.
    QTest::newRow("text id ends the count") << answerWithReplyIds({ 10, u"11"_s, 12 }) << qint64(0) << 1;
    QCborMap refused = answerWithReplyIds({ 10 });
    // The insert replaces the boolean under the same key. The reply with id 10 is still in the
    // answer, so a result of 0 comes from the refusal alone.
    refused.insert(u"ok"_s, u"true"_s);
    QTest::newRow("ok not the boolean true") << refused << qint64(0) << 0;
    QCborMap noItems;
    noItems.insert(u"ok"_s, true);
    noItems.insert(u"items"_s, u"none"_s);
    QTest::newRow("items not a list") << noItems << qint64(0) << 0;
}

void TestFeedbackPolling::unreadCountRules()
{
    QFETCH(QCborMap, answer);
    QFETCH(qint64, lastSeen);
    QFETCH(int, count);
    QCOMPARE(admin::unreadFeedbackReplies(answer, lastSeen), count);
}

// The compact list gives back each ticket as it came, whatever it holds, in order.
void TestFeedbackPolling::ticketListKeepsEachTicket()
{
    QList<QCborMap> tickets;
    tickets << answerWithReplyIds({ 3, 12 }).value(u"items"_s).toArray().at(0).toMap();
    // Holds what a strict reader might change or drop: a fractional id, a null status, text with a
    // NUL in the middle (the literal carries its length, so nothing is cut off) and a reply that
    // is plain text.
    QCborMap odd;
    odd.insert(u"id"_s, 4.5);
    odd.insert(u"content"_s, u"Ünïcödé, \u0627\u0644 and a NUL \0 inside"_s);
    odd.insert(u"status"_s, QCborValue::Null);
    odd.insert(u"replies"_s, QCborArray { QCborMap { { u"id"_s, 40 } }, u"text"_s });
    tickets << odd << QCborMap() << answerWithReplyIds({ 7 }).value(u"items"_s).toArray().at(0).toMap();

    const admin::FeedbackTicketList list(tickets);
    QCOMPARE(list.size(), tickets.size());
    for (qsizetype i = 0; i < tickets.size(); ++i) {
        QCOMPARE(list.at(i), tickets.at(i));
        // Compares with a fresh encoding of the source ticket, so the stored bytes have to match
        // too, not just the decoded map.
        QCOMPARE(list.encoded(i), tickets.at(i).toCborValue().toCbor());
    }
    // The highest id sits in the second of four tickets, before an empty one and one with id 7, so
    // neither the last ticket nor the last reply decides.
    QCOMPARE(list.highestReplyId(), 40);
    QVERIFY(admin::FeedbackTicketList().isEmpty());
}

void TestFeedbackPolling::replyTimeIsShownInLocalTime_data()
{
    QTest::addColumn<QString>("createdAt");
    QTest::addColumn<QString>("shown");
    QTest::newRow("UTC") << u"2024-03-07T01:05:00Z"_s << u"2024-03-07 09:05"_s;
    // 01:05 at +01:00 is 00:05 UTC, and eight hours on is 08:05.
    QTest::newRow("offset") << u"2024-03-07T01:05:00+01:00"_s << u"2024-03-07 08:05"_s;
    // A time without a zone is taken as local already and is not shifted.
    QTest::newRow("no zone") << u"2024-03-07T01:05:00"_s << u"2024-03-07 01:05"_s;
    QTest::newRow("not a date") << u"2024-03-07Tlate in the evening"_s << u"2024-03-07 late in the evening"_s;
    // Text that is no date is kept, with its first T turned into a space: the T of "Tuesday" goes
    // and leaves two spaces, while "Twice" stays.
    QTest::newRow("only the first T") << u"next Tuesday, Twice"_s << u"next  uesday, Twice"_s;
    QTest::newRow("empty") << QString() << QString();
}

void TestFeedbackPolling::replyTimeIsShownInLocalTime()
{
    QFETCH(QString, createdAt);
    QFETCH(QString, shown);
    // The null string of the last row becomes an undefined value, so that row covers a reply with
    // no time at all.
    QCOMPARE(admin::formatReplyTime(createdAt.isNull() ? QCborValue() : QCborValue(createdAt)), shown);
}

void TestFeedbackPolling::bothAskAtOnceThenEveryPeriod()
{
    Polls p;
    // The ticket has to be there before the first answer is made: a first count of 0 would stay,
    // as the next pass comes only when the test fires the timer.
    const qint64 ticket = p.rig.routes().addTicket(p.code(), u"Focus drifts"_s, u"approved"_s);
    p.rig.routes().addStaffReply(ticket, u"Which lens?"_s);
    QTRY_COMPARE(p.unread->state(), std::optional<int>(1));
    QTRY_COMPARE(p.available->state(), std::optional<bool>(true));
    QCOMPARE(p.unreadTimer->starts, QList<std::chrono::milliseconds> { std::chrono::seconds(60) });
    QTRY_COMPARE(p.pingTimer->starts, QList<std::chrono::milliseconds> { std::chrono::seconds(120) });

    p.rig.routes().addStaffReply(ticket, u"Please send a photo"_s);
    // Fires the unread loop alone. The ping count below stays at 1, which shows that one loop's
    // timer does not drive the other.
    p.unreadTimer->pending();
    QTRY_COMPARE(p.unread->state(), std::optional<int>(2));
    QCOMPARE(p.calls(u"/mine"_s), 2);
    QCOMPARE(p.calls(u"/ping"_s), 1);
}

void TestFeedbackPolling::inactiveWindowAsksNothing()
{
    Polls p(false);
    QTest::qWait(50);
    QVERIFY(p.rig.routes().requests().isEmpty());
    // No value at all means not asked yet; that is different from a count of 0, which is an
    // answer.
    QVERIFY(!p.unread->state());
    QVERIFY(!p.available->state());

    p.windowActive.setWindowActive(true);
    QTRY_COMPARE(p.available->state(), std::optional<bool>(true));
    QTRY_COMPARE(p.unread->state(), std::optional<int>(0));

    // Losing the focus stops the loops: a pending wait no longer leads to a request.
    p.windowActive.setWindowActive(false);
    // The fake's stop() empties the callback, so two empty callbacks mean that both loops have
    // given up their waits.
    QTRY_VERIFY(!p.unreadTimer->pending && !p.pingTimer->pending);
    const qsizetype before = p.rig.routes().requests().size();
    QTest::qWait(50);
    QCOMPARE(p.rig.routes().requests().size(), before);
    QCOMPARE(p.available->state(), std::optional<bool>(true)); // the last answer stays
}

void TestFeedbackPolling::raisedLastSeenRecountsAtOnce()
{
    Polls p;
    const qint64 ticket = p.rig.routes().addTicket(p.code(), u"Three replies"_s, u"approved"_s);
    for (int i = 0; i < 3; ++i)
        p.rig.routes().addStaffReply(ticket, u"reply"_s);
    QTRY_COMPARE(p.unread->state(), std::optional<int>(3));
    const int before = p.calls(u"/mine"_s);
    // Marks the three replies as seen, so none is above the limit. No timer is fired: the setting
    // alone has to start the new pass, and the count below shows that it costs exactly one more
    // request.
    p.settings.setFeedbackLastSeenReplyId(3);
    QTRY_COMPARE(p.unread->state(), std::optional<int>(0));
    QCOMPARE(p.calls(u"/mine"_s), before + 1);
}

void TestFeedbackPolling::unreachableServiceCountsZeroAndUnavailable()
{
    Polls p;
    // Set before the event loop turns, so the first requests already fail. A failed first pass
    // still gives a state, false and 0, rather than leaving it empty.
    p.rig.routes().setMode(Mode::unreachable);
    QTRY_COMPARE(p.available->state(), std::optional<bool>(false));
    QTRY_COMPARE(p.unread->state(), std::optional<int>(0));
}

void TestFeedbackPolling::answerOfAnEarlierRunIsDropped()
{
    Polls p;
    // A slow ping, then the window goes and comes back before it answers: that request is
    // cancelled, and only the new run's answer counts.
    p.rig.routes().setPingDelayMs(300);
    p.rig.routes().setPingStatus(404);
    // The first ping has to reach the simulator while the slow 404 is set; the routes are switched
    // to a quick 200 for the second one after that.
    QTRY_COMPARE(p.calls(u"/ping"_s), 1);
    p.rig.routes().setPingStatus(200);
    p.rig.routes().setPingDelayMs(0);
    p.windowActive.setWindowActive(false);
    // Lets the loop see the inactive window before the flag is turned back, so that the first run
    // really ends.
    QCoreApplication::processEvents();
    p.windowActive.setWindowActive(true);
    QTRY_COMPARE(p.available->state(), std::optional<bool>(true));
    QCOMPARE(p.calls(u"/ping"_s), 2);
    // Longer than the 300 ms delay: a late 404 would have arrived by now and turned the state to
    // false.
    QTest::qWait(400);
    QCOMPARE(p.available->state(), std::optional<bool>(true));
}

void TestFeedbackPolling::otherSettingsAskNothingAgain()
{
    Polls p;
    // Both first passes have to be over, or the starts counted at the end would not be settled
    // yet.
    QTRY_VERIFY(p.unreadTimer->pending && p.pingTimer->pending);
    const auto client = p.siteApi.state();
    QSignalSpy clientChanges(&p.siteApi, &admin::SiteApiNotifier::changed);
    // A view switch writes the settings, as do the theme and the log panel.
    p.settings.setWorkspaceView(core::WorkspaceView::monitoring);
    p.settings.setShowLogs(true);
    p.settings.setThemeVariant(core::AppThemeVariant::teal);
    QCoreApplication::processEvents();
    QCOMPARE(clientChanges.count(), 0);
    QCOMPARE(p.siteApi.state(), client);
    // Both loops still wait for their period, which a restart would have cut short.
    QVERIFY(p.unreadTimer->pending && p.pingTimer->pending);
    QCOMPARE(p.unreadTimer->starts.size(), 1);
    QCOMPARE(p.pingTimer->starts.size(), 1);
}

namespace {

// A question that waits for the test, or for its cancel, and counts how many wait at once.
class HeldPoll final : public admin::FeedbackPoll {
public:
    // Nobody keeps this timer's log, so its wait never fires and a new pass can come from a window
    // change alone.
    HeldPoll(admin::SiteApiNotifier &siteApi, const core::WindowActiveNotifier &windowActive)
        : FeedbackPoll(siteApi, windowActive, std::chrono::seconds(60),
            std::make_unique<FakePassTimer>(std::make_shared<FakePassTimer::Log>()), nullptr)
    {
    }
    int running = 0;
    int mostAtOnce = 0;
    int passes = 0;
    int cancelled = 0;

protected:
    QCoro::Task<void> pass(quint64, admin::TransferCancelPtr cancel) override
    {
        ++passes;
        // Raised before the comparison, so the peak includes this pass: a second one entering
        // beside the first would record 2.
        mostAtOnce = std::max(mostAtOnce, ++running);
        testing::Gate answered;
        // As a real request: the cancel takes effect on a later turn.
        cancel->setStop(
            [&answered] { QMetaObject::invokeMethod(&answered, &testing::Gate::open, Qt::QueuedConnection); });
        co_await qCoro(&answered, &testing::Gate::opened);
        // The stop callback points at the gate, which lives in this coroutine's frame. It is taken
        // out before the frame ends, or a later cancel would reach a destroyed object.
        cancel->setStop({});
        cancelled += cancel->isCancelled() ? 1 : 0;
        --running;
    }
};

} // namespace

void TestFeedbackPolling::neverTwoRequestsOfOneKindAtOnce()
{
    Polls p(false);
    HeldPoll poll(p.siteApi, p.windowActive);
    p.windowActive.setWindowActive(true);
    QTRY_COMPARE(poll.running, 1);
    // The window comes and goes while the request hangs: each change cancels the request under
    // way, and the next one waits until it has ended.
    for (int i = 0; i < 5; ++i) {
        p.windowActive.setWindowActive(false);
        QCoreApplication::processEvents();
        p.windowActive.setWindowActive(true);
        QCoreApplication::processEvents();
    }
    // How many passes the five rounds give is not fixed. Whatever the number, the last one is
    // still held and the others must have ended by a cancel.
    QTRY_COMPARE(poll.cancelled, poll.passes - 1);
    QCOMPARE(poll.running, 1);
    QCOMPARE(poll.mostAtOnce, 1);
}

// Runs without a GUI application, as the window state is a flag set by hand.
QTEST_GUILESS_MAIN(TestFeedbackPolling)
#include "tst_feedback_polling.moc"
