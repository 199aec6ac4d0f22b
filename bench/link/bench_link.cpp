// ProjectorLink::exchange on loopback against the floor of a bare blocking client, both talking to
// the same minimal server, in interleaved rounds. Prints latencies, rates, CPU time and their ratios,
// the lateness of a 1 ms UI-loop timer while exchanges run (and on an idle loop, for comparison),
// and the TIME_WAIT sockets left behind.
#include "bench/common/lateness_probe.h"
#include "bench/link/minimal_server.h"
#include "core/projector_link.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int rounds = 8;
constexpr int sequentialPerRound = 300;
constexpr int inFlight = 50;
constexpr int parallelPerRound = 2000;
constexpr int timeWaitExchanges = 6000;
constexpr auto idleProbe = 2s;

const QString host = u"127.0.0.1"_s;
const QString command = u"QPW"_s;

// CPU time of the calling thread: unlike the wall time, hardly moved by other load on the machine.
double threadCpuSeconds()
{
    timespec now {};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

struct Samples {
    std::vector<double> micros; // per exchange
    double seconds = 0; // wall time of the phases
    double cpuSeconds = 0; // CPU time of the client's thread in the phases
    int failures = 0;

    void add(Clock::duration d) { micros.push_back(std::chrono::duration<double, std::micro>(d).count()); }
    double percentile(double p)
    {
        if (micros.empty())
            return 0;
        std::sort(micros.begin(), micros.end());
        return micros[std::min(micros.size() - 1, std::size_t(p * double(micros.size())))];
    }
    double rate() const { return double(micros.size()) / seconds; }
    double cpuMicros() const { return cpuSeconds * 1e6 / double(micros.size()); }
};

// Only the rate and the CPU: one sample per round stands for its exchanges.
void runBareInFlight(std::uint16_t port, int count, Samples &samples)
{
    const auto begin = Clock::now();
    const double cpuBegin = threadCpuSeconds();
    samples.failures += bench::bareExchangesInFlight(port, count, inFlight);
    samples.cpuSeconds += threadCpuSeconds() - cpuBegin;
    const auto elapsed = Clock::now() - begin;
    samples.seconds += std::chrono::duration<double>(elapsed).count();
    for (int i = 0; i < count; ++i)
        samples.add(elapsed * inFlight / count);
}

void runBare(std::uint16_t port, int count, Samples &samples)
{
    const auto begin = Clock::now();
    const double cpuBegin = threadCpuSeconds();
    for (int i = 0; i < count; ++i) {
        const auto start = Clock::now();
        if (!bench::bareExchange(port))
            ++samples.failures;
        samples.add(Clock::now() - start);
    }
    samples.cpuSeconds += threadCpuSeconds() - cpuBegin;
    samples.seconds += std::chrono::duration<double>(Clock::now() - begin).count();
}

QCoro::Task<void> worker(const core::ProjectorLink &link, int port, int count, Samples &samples)
{
    for (int i = 0; i < count; ++i) {
        const auto start = Clock::now();
        const auto result = co_await link.exchange(host, port, QString(), QString(), command);
        if (result.reply != u"001"_s)
            ++samples.failures;
        samples.add(Clock::now() - start);
    }
}

QCoro::Task<void> runLink(const core::ProjectorLink &link, int port, int workers, int count, Samples &samples)
{
    const auto begin = Clock::now();
    const double cpuBegin = threadCpuSeconds();
    std::vector<QCoro::Task<void>> running;
    for (int w = 0; w < workers; ++w)
        running.push_back(worker(link, port, count / workers, samples));
    for (auto &task : running)
        co_await task;
    samples.cpuSeconds += threadCpuSeconds() - cpuBegin;
    samples.seconds += std::chrono::duration<double>(Clock::now() - begin).count();
}

int timeWaitCount(std::uint16_t port, const char *side)
{
    QProcess ss;
    ss.start(
        u"ss"_s, { u"-tanH"_s, u"state"_s, u"time-wait"_s, u"( %1 = :%2 )"_s.arg(QLatin1StringView(side)).arg(port) });
    ss.waitForFinished();
    return int(ss.readAllStandardOutput().count('\n'));
}

void print(const char *name, Samples &s)
{
    std::printf("  %-31s median %8.1f us   p99 %8.1f us   %9.0f exchanges/s   CPU %6.1f us   failures %d\n", name,
        s.percentile(0.5), s.percentile(0.99), s.rate(), s.cpuMicros(), s.failures);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const core::ProjectorLink link;

    Samples bare;
    Samples bareInFlight;
    Samples sequential;
    Samples parallel;
    bench::LatenessProbe lateness;
    // The same timer on an idle loop: what the machine itself adds, to tell it from the exchanges' share.
    bench::LatenessProbe idleLateness;
    {
        QEventLoop idle;
        idleLateness.start();
        QTimer::singleShot(idleProbe, &idle, &QEventLoop::quit);
        idle.exec();
        idleLateness.stop();
    }
    {
        bench::MinimalServer server(bench::MinimalServer::Closes::server);
        const std::uint16_t port = server.port();
        // Warm up both paths before measuring.
        Samples warmUp;
        runBare(port, 200, warmUp);
        QCoro::waitFor(runLink(link, port, 1, 200, warmUp));
        for (int round = 0; round < rounds; ++round) {
            runBare(port, sequentialPerRound, bare);
            runBareInFlight(port, parallelPerRound, bareInFlight);
            lateness.start();
            QCoro::waitFor(runLink(link, port, 1, sequentialPerRound, sequential));
            QCoro::waitFor(runLink(link, port, inFlight, parallelPerRound, parallel));
            lateness.stop();
        }
    }

    std::printf(
        "ProjectorLink::exchange on loopback, %d interleaved rounds (server hangs up after its reply)\n", rounds);
    print("bare blocking client", bare);
    print("ProjectorLink, sequential", sequential);
    print("ProjectorLink, 50 in flight", parallel);
    print("bare epoll client, 50 in flight", bareInFlight);
    std::printf("  50 in flight rate / bare 50 in flight:  %.2fx  (target >= 0.8x); CPU per exchange %.2fx\n",
        parallel.rate() / bareInFlight.rate(), parallel.cpuMicros() / bareInFlight.cpuMicros());
    std::printf("  one exchange / floor (median):          %.2fx  (target <= 1.3x)\n",
        sequential.percentile(0.5) / bare.percentile(0.5));
    std::printf("  50 in flight rate / floor's rate:       %.2fx  (target >= 1x)\n", parallel.rate() / bare.rate());
    std::printf("  CPU per exchange / floor's:             %.2fx sequential, %.2fx 50 in flight\n",
        sequential.cpuMicros() / bare.cpuMicros(), parallel.cpuMicros() / bare.cpuMicros());
    std::printf(
        "  UI loop lateness of a 1 ms timer:       median %.2f ms, p99 %.2f ms, max %.2f ms  (target max <= 8 ms)\n",
        lateness.result().p50Ms, lateness.result().p99Ms, lateness.result().worstMs);
    std::printf("  the same timer on an idle loop:         median %.2f ms, p99 %.2f ms, max %.2f ms\n",
        idleLateness.result().p50Ms, idleLateness.result().p99Ms, idleLateness.result().worstMs);

    std::printf("TIME_WAIT sockets after %d exchanges of ProjectorLink, 50 in flight\n", timeWaitExchanges);
    for (const auto closes : { bench::MinimalServer::Closes::server, bench::MinimalServer::Closes::client }) {
        bench::MinimalServer server(closes);
        Samples samples;
        QCoro::waitFor(runLink(link, server.port(), inFlight, timeWaitExchanges, samples));
        std::printf("  %-28s client side %5d   server side %5d   failures %d\n",
            closes == bench::MinimalServer::Closes::server ? "server hangs up first:" : "client hangs up first:",
            timeWaitCount(server.port(), "dport"), timeWaitCount(server.port(), "sport"), samples.failures);
    }
    return 0;
}
