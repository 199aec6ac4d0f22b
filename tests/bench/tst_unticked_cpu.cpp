#include "bench/common/lateness_probe.h"
#include "bench/common/unticked_cpu.h"

#include <QTest>

#include <csignal>

// The watcher's timer expiries held back stand for a processor that stops ticking while the
// thread is charged: what runs then is unticked; work that the ticks see through, however long,
// is not.
class TestUntickedCpu : public QObject {
    Q_OBJECT

private:
    static void busy(qint64 ms)
    {
        const qint64 until = bench::threadCpuNs() + ms * 1'000'000;
        volatile quint64 x = 1;
        while (bench::threadCpuNs() < until)
            x = x * 6364136223846793005ULL + 1;
    }

private Q_SLOTS:
    void tellsUntickedStretchesFromLongWork_data()
    {
        QTest::addColumn<bool>("ticksHeldBack");
        QTest::addColumn<double>("leastUntickedMs");
        QTest::addColumn<double>("mostUntickedMs");
        // Long work of the thread's own, every tick seen.
        QTest::newRow("ticked") << false << 0.0 << 5.0;
        // The same work charged while no tick came: nearly all of it unticked.
        QTest::newRow("unticked") << true << 40.0 << 61.0;
    }

    void tellsUntickedStretchesFromLongWork()
    {
        QFETCH(bool, ticksHeldBack);
        QFETCH(double, leastUntickedMs);
        QFETCH(double, mostUntickedMs);
        const bench::UntickedCpu watch;
        QVERIFY(watch.isWatching());
        busy(50); // the usual spacing of the ticks is learnt
        sigset_t expiries;
        sigemptyset(&expiries);
        sigaddset(&expiries, SIGRTMIN + 2);
        // A host that takes this machine's processor away meanwhile adds a stretch of its own: one
        // of a few tries comes through without.
        QString seen;
        for (int attempt = 0; attempt < 3; ++attempt) {
            const qint64 from = bench::threadCpuNs();
            if (ticksHeldBack)
                pthread_sigmask(SIG_BLOCK, &expiries, nullptr);
            busy(60);
            if (ticksHeldBack)
                pthread_sigmask(SIG_UNBLOCK, &expiries, nullptr);
            busy(20); // the next tick is seen
            const double unticked = watch.untickedMs(from, bench::threadCpuNs());
            if (unticked >= leastUntickedMs && unticked <= mostUntickedMs)
                return;
            seen += QStringLiteral("%1 ms unticked (a tick every %2 ms); ").arg(unticked).arg(watch.tickMs());
        }
        QFAIL(qPrintable(seen));
    }
};

QTEST_GUILESS_MAIN(TestUntickedCpu)
#include "tst_unticked_cpu.moc"
