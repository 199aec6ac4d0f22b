#include "bench/common/lateness_probe.h"
#include "bench/common/unticked_cpu.h"

#include <QTest>

#include <csignal>

// A stretch of CPU time between two expiries of the thread's CPU timer far longer than the
// processor's tick ran while no tick came: the host had the processor. Own work, however long,
// is ticked through.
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

    // Expiries every tick from `from` to `to` (ms), as CPU times in ns.
    static void tickThrough(std::vector<qint64> &times, qint64 from, qint64 to, qint64 tick)
    {
        for (qint64 at = from; at <= to; at += tick)
            times.push_back(at * 1'000'000);
    }

private Q_SLOTS:
    void countsOnlyStretchesWithinTheSpan_data()
    {
        QTest::addColumn<qint64>("gapFromMs");
        QTest::addColumn<qint64>("gapToMs");
        QTest::addColumn<qint64>("spanFromMs");
        QTest::addColumn<qint64>("spanToMs");
        QTest::addColumn<qint64>("untickedMs");
        // Ticks every 2 ms from 0 to 100 ms, with no expiry between gapFrom and gapTo.
        QTest::newRow("every tick seen") << qint64(0) << qint64(0) << qint64(0) << qint64(100) << qint64(0);
        QTest::newRow("a stretch inside") << qint64(20) << qint64(80) << qint64(0) << qint64(100) << qint64(58);
        QTest::newRow("two ticks are a late tick") << qint64(20) << qint64(24) << qint64(0) << qint64(100) << qint64(0);
        QTest::newRow("three ticks are not") << qint64(20) << qint64(26) << qint64(0) << qint64(100) << qint64(4);
        QTest::newRow("the span starts inside it") << qint64(20) << qint64(80) << qint64(50) << qint64(100) << qint64(30);
        QTest::newRow("the span ends inside it") << qint64(20) << qint64(80) << qint64(0) << qint64(50) << qint64(28);
        QTest::newRow("the span after it") << qint64(20) << qint64(80) << qint64(82) << qint64(100) << qint64(0);
        QTest::newRow("the span before it") << qint64(20) << qint64(80) << qint64(0) << qint64(18) << qint64(0);
    }

    void countsOnlyStretchesWithinTheSpan()
    {
        QFETCH(qint64, gapFromMs);
        QFETCH(qint64, gapToMs);
        QFETCH(qint64, spanFromMs);
        QFETCH(qint64, spanToMs);
        QFETCH(qint64, untickedMs);
        constexpr qint64 tick = 2;
        std::vector<qint64> times;
        if (gapFromMs == gapToMs) {
            tickThrough(times, 0, 100, tick);
        } else {
            tickThrough(times, 0, gapFromMs, tick);
            tickThrough(times, gapToMs, 100, tick);
        }
        QCOMPARE(bench::untickedNs(times, tick * 1'000'000, spanFromMs * 1'000'000, spanToMs * 1'000'000),
            untickedMs * 1'000'000);
    }

    // The real timer: expiries held back while the thread works stand for a processor that
    // stops ticking, and nearly all of that work counts as unticked. (Whether long own work is
    // ticked through cannot be asserted on a loaded virtual machine: its host takes processors
    // away often enough to leave stretches in any span of this length.)
    void heldBackExpiriesLeaveAStretch()
    {
        const bench::UntickedCpu watch;
        QVERIFY(watch.isWatching());
        busy(50); // the usual spacing of the ticks is learnt
        sigset_t expiries;
        sigemptyset(&expiries);
        sigaddset(&expiries, SIGRTMIN + 2);
        const qint64 from = bench::threadCpuNs();
        pthread_sigmask(SIG_BLOCK, &expiries, nullptr);
        busy(60);
        pthread_sigmask(SIG_UNBLOCK, &expiries, nullptr);
        busy(20); // the next tick is seen
        const double unticked = watch.untickedMs(from, bench::threadCpuNs());
        QVERIFY2(unticked >= 40.0,
            qPrintable(QStringLiteral("%1 ms unticked (a tick every %2 ms)").arg(unticked).arg(watch.tickMs())));
    }
};

QTEST_GUILESS_MAIN(TestUntickedCpu)
#include "tst_unticked_cpu.moc"
