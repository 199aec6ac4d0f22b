/*
 * Checks how a coroutine handed to core::startDetached ends when nobody awaits it. A failure has
 * to come out as one captured line, made of the given label and the error text, and success as
 * none, while the count of running tasks has to return to where it began. A small factory builds
 * the work with one of four endings, and the data table pairs the endings with the expected lines.
 * The last test lets the scope around the call end before the timer fires, so the captured string
 * is read after the wait.
 */
#include "core/detached_task.h"
#include "tests/support/message_capture.h"

#include <QCoroTimer>
#include <QTest>
#include <QTimer>

#include <stdexcept>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

enum class Outcome { succeeds, failsBeforeWaiting, failsAfterWaiting, throwsNonStandard };

// Work that ends as the case says; `finished` is set when it got past its wait.
std::function<QCoro::Task<void>()> work(Outcome outcome, bool &finished)
{
    // A QCoro task starts running as soon as it is called, so this throw happens inside the
    // starting call and `finished` stays false.
    if (outcome == Outcome::failsBeforeWaiting)
        return []() -> QCoro::Task<void> { throw std::runtime_error("no route to host"); };
    return [outcome, &finished]() -> QCoro::Task<void> {
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(10ms);
        co_await timer;
        // Set before the throws below, so the failing cases also get past the test's wait for
        // `finished`.
        finished = true;
        if (outcome == Outcome::failsAfterWaiting)
            throw std::runtime_error("connection reset");
        if (outcome == Outcome::throwsNonStandard)
            throw 42;
    };
}

} // namespace

Q_DECLARE_METATYPE(Outcome)

class TestDetachedTask : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void failureBecomesOneWarningLine_data();
    void failureBecomesOneWarningLine();
    void coroutineLambdaKeepsItsCaptures();
};

void TestDetachedTask::failureBecomesOneWarningLine_data()
{
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("succeeds") << Outcome::succeeds << QStringList {};
    QTest::newRow("fails before its first wait")
        << Outcome::failsBeforeWaiting << QStringList { u"Probe send: no route to host"_s };
    QTest::newRow("fails after waiting") << Outcome::failsAfterWaiting
                                         << QStringList { u"Probe send: connection reset"_s };
    QTest::newRow("throws something that is no exception")
        << Outcome::throwsNonStandard << QStringList { u"Probe send: unknown error"_s };
}

void TestDetachedTask::failureBecomesOneWarningLine()
{
    QFETCH(Outcome, outcome);
    QFETCH(QStringList, lines);
    testing::MessageCapture capture;
    bool finished = false;
    // A baseline, so that the checks below measure the change made by this task and not an
    // absolute count.
    const int before = core::detachedTasksRunning();
    core::startDetached(work(outcome, finished), u"Probe send"_s); // returns without waiting
    QCOMPARE(finished, false);
    // Counted until it has ended, however it ends.
    QCOMPARE(core::detachedTasksRunning(), before + (outcome == Outcome::failsBeforeWaiting ? 0 : 1));
    if (outcome != Outcome::failsBeforeWaiting)
        QTRY_VERIFY(finished);
    // Leaves time for a second, unwanted line to turn up before the captured lines are compared.
    QTest::qWait(20);
    QCOMPARE(core::detachedTasksRunning(), before);
    QCOMPARE(capture.linesStartingWith(u"Probe send"_s), lines);
}

void TestDetachedTask::coroutineLambdaKeepsItsCaptures()
{
    QStringList seen;
    {
        const QString command = u"OSH:1"_s;
        core::startDetached(
            [command, &seen]() -> QCoro::Task<void> {
                QTimer timer;
                timer.setSingleShot(true);
                timer.start(10ms);
                co_await timer;
                seen.append(command); // the lambda object must still be alive here
            },
            u"Probe send"_s);
    }
    QTRY_COMPARE(seen, QStringList { u"OSH:1"_s });
}

QTEST_GUILESS_MAIN(TestDetachedTask)
#include "tst_detached_task.moc"
