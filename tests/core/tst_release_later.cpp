/*
 * Checks that values handed over for release are destroyed on another thread, in order, and only
 * after the current turn of the event loop has ended. Further cases check that the stores use this
 * path for a replaced list once it reaches releaseApartFrom entries. waitForReleases is the
 * meeting point: before it nothing may have been released, after it everything handed over is
 * gone.
 */
#include "core/release_later.h"
#include "core/scheduled_tasks_notifier.h"
#include "core/workspace_notifier.h"

#include <QCoreApplication>
#include <QMutex>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Says on which thread it was destroyed; a moved-from witness says nothing.
class Witness {
public:
    explicit Witness(std::shared_ptr<std::atomic<QThread *>> where)
        : m_where(std::move(where))
    {
    }
    // Moving empties the source's pointer, so only the last holder reports its thread.
    Witness(Witness &&other) noexcept = default;
    Witness &operator=(Witness &&other) noexcept = default;
    ~Witness()
    {
        if (m_where)
            m_where->store(QThread::currentThread());
    }

private:
    std::shared_ptr<std::atomic<QThread *>> m_where;
};

QList<core::ProjectorGroup> manyGroups(qsizetype count, const QString &prefix)
{
    QList<core::ProjectorGroup> groups;
    groups.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        const QString id = prefix + QString::number(i);
        groups.append({ id, id, 0xFF336699, u"/group/"_s + id });
    }
    return groups;
}

} // namespace

class TestReleaseLater : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void freedElsewhereOnceTheTurnHasEnded();
    void jobsRunInTheOrderGiven();
    void aReplacedVenueIsLetGoOfAfterTheTurn_data();
    void aReplacedVenueIsLetGoOfAfterTheTurn();
};

void TestReleaseLater::freedElsewhereOnceTheTurnHasEnded()
{
    // Null means not destroyed yet. The pointer is shared because the witness outlives the call it
    // is passed to.
    auto where = std::make_shared<std::atomic<QThread *>>(nullptr);
    core::releaseAfterThisTurn(Witness(where));
    QVERIFY(where->load() == nullptr); // not while the turn that gave it runs
    core::waitForReleases();
    QVERIFY(where->load() != nullptr);
    QVERIFY(where->load() != QThread::currentThread());
}

void TestReleaseLater::jobsRunInTheOrderGiven()
{
    QMutex lock;
    QStringList ran;
    const auto note = [&](const QString &what) {
        // The text is copied into the job, since the argument is gone when the job runs. The lock
        // and the list are held by reference, so waitForReleases must come before this function
        // returns.
        return [&, what] {
            QThread::msleep(what == "first"_L1 ? 50 : 0); // a slow first job is still first
            const QMutexLocker locked(&lock);
            ran.append(what);
        };
    };
    core::afterThisTurnOnReleaseThread(note(u"first"_s));
    core::afterThisTurnOnReleaseThread(note(u"second"_s));
    core::afterThisTurnOnReleaseThread(note(u"third"_s));
    core::waitForReleases();
    QCOMPARE(ran, (QStringList { u"first"_s, u"second"_s, u"third"_s }));
}

void TestReleaseLater::aReplacedVenueIsLetGoOfAfterTheTurn_data()
{
    QTest::addColumn<qsizetype>("count");
    QTest::addColumn<bool>("apart");
    QTest::newRow("a usual venue") << qsizetype(40) << false;
    // One entry below the limit the old list is dropped at once; at the limit it is handed over.
    QTest::newRow("just under the size") << core::releaseApartFrom - 1 << false;
    QTest::newRow("at the size") << core::releaseApartFrom << true;
}

// The stores hand a large replaced list over, so its last copy is not let go of on this thread.
// A copy kept here shows where the other references are.
void TestReleaseLater::aReplacedVenueIsLetGoOfAfterTheTurn()
{
    QFETCH(qsizetype, count);
    QFETCH(bool, apart);
    // Runs once through setGroups and once through setCheckedGroups, as both replace the list.
    for (const bool checked : { false, true }) {
        core::WorkspaceNotifier store;
        store.setCheckedGroups(core::normalizedGroups(manyGroups(count, u"a"_s)));
        // Flushes what the first fill may have handed over, so that later only the replaced list
        // counts.
        core::waitForReleases();
        const QList<core::ProjectorGroup> kept = store.groups();
        // Not detached means that someone else, here the store, still shares the data.
        QVERIFY(!kept.isDetached());
        if (checked)
            store.setCheckedGroups(core::normalizedGroups(manyGroups(count, u"b"_s)));
        else
            store.setGroups(manyGroups(count, u"b"_s));
        QCOMPARE(kept.isDetached(), !apart); // handed over: held until the turn ends
        QVERIFY(store.findGroup(u"b0"_s));
        QVERIFY(!store.findGroup(u"a0"_s));
        core::waitForReleases();
        QVERIFY(kept.isDetached());
    }

    core::ScheduledTasksNotifier tasks;
    QList<core::ScheduledTask> list(count);
    tasks.setTasks(list);
    // Drops this function's own reference; otherwise the kept copy would never become the sole
    // one.
    list.clear();
    const QList<core::ScheduledTask> kept = tasks.state();
    tasks.setTasks({});
    QCOMPARE(kept.isDetached(), !apart);
    core::waitForReleases();
    QVERIFY(kept.isDetached());
}

QTEST_GUILESS_MAIN(TestReleaseLater)
#include "tst_release_later.moc"
