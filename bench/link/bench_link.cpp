// ProjectorLink::exchange on loopback against two floors talking to the same minimal server: a
// bare blocking client for one exchange at a time, and a bare epoll client for 50 in flight, each
// exchange timed on its own. Every figure is a ratio within one run, over interleaved rounds (one
// exchange at a time in short blocks taking turns, the in-flight rounds in alternating order).
// The server runs on threads of its own and prints how busy it was: a saturated server would
// queue both clients alike and hide the difference. Beside each client stands the time its
// threads and the server's waited for a CPU: on a loaded machine that, not the client, makes a
// round's tail.
//
// Apart from the measured rounds: the lateness of a 1 ms UI-loop timer while exchanges run (the
// timer would otherwise add to the latencies it sits beside), and the TIME_WAIT sockets left behind
// (counted first, before the rounds fill the machine's table of them).
#include "bench/common/lateness_probe.h"
#include "bench/common/spread.h"
#include "bench/link/minimal_server.h"
#include "core/projector_link.h"
#include "runner/event_dispatcher.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

using namespace Qt::StringLiterals;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int rounds = 20;
// Two, so that the server keeps up with either client at 50 in flight (its busy share is printed).
constexpr int serverThreads = 2;
// A server thread busy this much of a round was the bottleneck.
constexpr double serverBoundShare = 0.9;
constexpr int sequentialPerRound = 300;
constexpr int sequentialBlock = 50;
constexpr int inFlight = 50;
constexpr int inFlightPerRound = 2000;
constexpr int warmUpExchanges = 500;
constexpr int latenessExchanges = 20000;
constexpr int timeWaitExchanges = 6000;
constexpr int idleProbeMs = 2000;

constexpr double oneExchangeTarget = 1.3;
constexpr double inFlightP99Target = 2.0;

const QString host = u"127.0.0.1"_s;
const QString command = u"QPW"_s;

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(p * double(values.size())))];
}

// The exchanges of one client in one round, and what the round cost.
struct Round {
    std::vector<double> micros; // per exchange
    double seconds = 0; // wall time of the round
    double cpuSeconds = 0; // CPU time of the client's thread
    double waitedSeconds = 0; // the client's thread ready to run, waiting for a CPU
    double serverBusy = 0; // the busiest server thread's share of the round
    double serverWaitedSeconds = 0; // the server's threads waiting for a CPU, together
    int failures = 0;

    double median() const { return percentile(micros, 0.5); }
    double p99() const { return percentile(micros, 0.99); }
};

// Times `work` as part of `round`; `work` adds the exchanges' times and returns its failures.
void measure(const bench::MinimalServer &server, Round &round, const std::function<int(std::vector<double> &)> &work)
{
    const auto serverBefore = server.threadTimes();
    const auto before = bench::threadTimes();
    const auto begin = Clock::now();
    round.failures += work(round.micros);
    const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    const auto after = bench::threadTimes();
    const auto serverAfter = server.threadTimes();
    round.seconds += seconds;
    round.cpuSeconds += after.cpuSeconds - before.cpuSeconds;
    round.waitedSeconds += after.waitedSeconds - before.waitedSeconds;
    for (std::size_t i = 0; i < serverBefore.size(); ++i) {
        round.serverBusy
            = std::max(round.serverBusy, (serverAfter[i].cpuSeconds - serverBefore[i].cpuSeconds) / seconds);
        round.serverWaitedSeconds += serverAfter[i].waitedSeconds - serverBefore[i].waitedSeconds;
    }
}

int runBare(std::uint16_t port, int count, std::vector<double> &micros)
{
    int failures = 0;
    for (int i = 0; i < count; ++i) {
        const auto start = Clock::now();
        if (bench::bareExchange(port))
            micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        else
            ++failures;
    }
    return failures;
}

QCoro::Task<void> worker(
    const core::ProjectorLink &link, int port, int count, std::vector<double> &micros, int &failures)
{
    for (int i = 0; i < count; ++i) {
        const auto start = Clock::now();
        const auto result = co_await link.exchange(host, port, QString(), QString(), command);
        if (result.reply == u"001"_s)
            micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        else
            ++failures;
    }
}

QCoro::Task<void> runLinkTask(
    const core::ProjectorLink &link, int port, int workers, int count, std::vector<double> &micros, int &failures)
{
    std::vector<QCoro::Task<void>> running;
    running.reserve(std::size_t(workers));
    for (int w = 0; w < workers; ++w)
        running.push_back(worker(link, port, count / workers, micros, failures));
    for (auto &task : running)
        co_await task;
}

int runLink(const core::ProjectorLink &link, int port, int workers, int count, std::vector<double> &micros)
{
    int failures = 0;
    QCoro::waitFor(runLinkTask(link, port, workers, count, micros, failures));
    return failures;
}

// A client's rounds together.
struct Series {
    std::vector<Round> rounds;

    std::vector<double> all() const
    {
        std::vector<double> micros;
        for (const auto &round : rounds)
            micros.insert(micros.end(), round.micros.begin(), round.micros.end());
        return micros;
    }
    int failures() const
    {
        int failures = 0;
        for (const auto &round : rounds)
            failures += round.failures;
        return failures;
    }
    double exchanges() const { return double(all().size()); }
    double rate() const
    {
        double seconds = 0;
        for (const auto &round : rounds)
            seconds += round.seconds;
        return exchanges() / seconds;
    }
    double cpuMicros() const
    {
        double cpu = 0;
        for (const auto &round : rounds)
            cpu += round.cpuSeconds;
        return cpu * 1e6 / exchanges();
    }
    double waitedMs() const
    {
        double waited = 0;
        for (const auto &round : rounds)
            waited += round.waitedSeconds;
        return waited * 1e3;
    }
    double serverWaitedMs() const
    {
        double waited = 0;
        for (const auto &round : rounds)
            waited += round.serverWaitedSeconds;
        return waited * 1e3;
    }
    // The server's busiest round: near 100 % it, not the client, sets the pace.
    double serverBusiest() const
    {
        double busiest = 0;
        for (const auto &round : rounds)
            busiest = std::max(busiest, round.serverBusy);
        return busiest;
    }
};

void printSpread(const char *name, const bench::Spread &s, const char *unit)
{
    std::printf("  %-34s min %8.2f   median %8.2f   max %8.2f %s\n", name, s.min, s.median, s.max, unit);
}

// A figure of each round for the floor and for the link, and the link's over the floor's; returns
// the spread of those ratios.
bench::Spread printPerRound(const char *figure, const char *floorName, const Series &floor, const Series &link,
    double (Round::*of)() const, double scale, const char *unit)
{
    std::vector<double> floors;
    std::vector<double> links;
    std::vector<double> ratios;
    for (std::size_t round = 0; round < floor.rounds.size(); ++round) {
        floors.push_back((floor.rounds[round].*of)() * scale);
        links.push_back((link.rounds[round].*of)() * scale);
        ratios.push_back(links.back() / floors.back());
    }
    const auto name = [figure](const char *client) { return QByteArray(figure) + " per round, " + client; };
    printSpread(name(floorName).constData(), bench::spreadOf(floors), unit);
    printSpread(name("ProjectorLink").constData(), bench::spreadOf(links), unit);
    const bench::Spread spread = bench::spreadOf(ratios);
    printSpread("ratio per round", spread, "x");
    return spread;
}

void printClient(const char *name, const Series &series)
{
    const auto all = series.all();
    std::printf("  %-18s median %7.1f us  p99 %7.1f us  %6.0f exchanges/s  CPU %5.1f us/exchange  server busy <= %3.0f "
                "%%  waited for a CPU: client %5.1f ms, server %5.1f ms  failures %d\n",
        name, percentile(all, 0.5), percentile(all, 0.99), series.rate(), series.cpuMicros(),
        100 * series.serverBusiest(), series.waitedMs(), series.serverWaitedMs(), series.failures());
    if (series.serverBusiest() >= serverBoundShare)
        std::printf("  %-18s (in its busiest round the server, not the client, set the pace)\n", "");
}

const char *verdict(bool met)
{
    return met ? "met" : "NOT met";
}

// The machine's load averages over 1, 5 and 15 minutes, as the kernel reports them.
QByteArray loadAverages()
{
    QFile file(u"/proc/loadavg"_s);
    if (!file.open(QIODevice::ReadOnly))
        return "unknown";
    return file.readLine().split(' ').mid(0, 3).join(' ');
}

int timeWaitCount(std::uint16_t port, const char *side)
{
    QProcess ss;
    ss.start(
        u"ss"_s, { u"-tanH"_s, u"state"_s, u"time-wait"_s, u"( %1 = :%2 )"_s.arg(QLatin1StringView(side)).arg(port) });
    ss.waitForFinished();
    return int(ss.readAllStandardOutput().count('\n'));
}

// The number after `key` in a file of /proc, or its first number when no key is given; -1 when missing.
int procNumber(const QString &path, QByteArrayView key)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> words = file.readAll().simplified().split(' ');
    if (key.isEmpty())
        return words.value(0).toInt();
    const qsizetype at = words.indexOf(key.toByteArray());
    return at < 0 ? -1 : words.value(at + 1).toInt();
}

struct TimeWait {
    int machineBefore = 0;
    int machineLimit = 0;
    QList<QByteArray> lines;
};

TimeWait countTimeWait(const core::ProjectorLink &link)
{
    TimeWait result;
    result.machineBefore = procNumber(u"/proc/net/sockstat"_s, "tw");
    result.machineLimit = procNumber(u"/proc/sys/net/ipv4/tcp_max_tw_buckets"_s, {});
    for (const auto closes : { bench::MinimalServer::Closes::server, bench::MinimalServer::Closes::client }) {
        bench::MinimalServer server(closes);
        std::vector<double> micros;
        const int failures = runLink(link, server.port(), inFlight, timeWaitExchanges, micros);
        result.lines.append(QString::asprintf("  %-28s client side %5d   server side %5d   failures %d",
            closes == bench::MinimalServer::Closes::server ? "server hangs up first:" : "client hangs up first:",
            timeWaitCount(server.port(), "dport"), timeWaitCount(server.port(), "sport"), failures)
                                .toLatin1());
    }
    return result;
}

} // namespace

int main(int argc, char *argv[])
{
    // The dispatcher the application runs on Linux, unless the caller chose one (QT_NO_GLIB= with
    // no value runs the glib one).
    const bool dispatcherChosenHere = !qEnvironmentVariableIsSet("QT_NO_GLIB");
    runner::chooseEventDispatcher();
    QCoreApplication application(argc, argv);
    const core::ProjectorLink link;

    std::printf("ProjectorLink::exchange on loopback against bare clients, %d interleaved rounds, a server of %d "
                "threads; event dispatcher %s%s\n",
        rounds, serverThreads, QAbstractEventDispatcher::instance()->metaObject()->className(),
        dispatcherChosenHere ? " (QT_NO_GLIB=1 set by the bench)" : " (as the environment chose)");
    std::printf(
        "load averages before the run: %s on %d CPUs\n", loadAverages().constData(), QThread::idealThreadCount());
    std::printf("(\"waited for a CPU\": time the threads were ready to run while other load on the machine ran, "
                "summed over the rounds; it lands on the latencies, the p99 most)\n");

    // Counted before the measured rounds, whose hundred thousand exchanges nearly fill the machine's
    // table of TIME_WAIT sockets (past its limit the kernel keeps none and the counts would be short).
    const TimeWait timeWait = countTimeWait(link);

    Series bare;
    Series sequential;
    Series epoll;
    Series parallel;
    {
        bench::MinimalServer server(bench::MinimalServer::Closes::server, serverThreads);
        const std::uint16_t port = server.port();
        // One exchange at a time: the two clients alternate in short blocks, so that a spell of load
        // on the machine falls on both.
        const auto sequentialRound = [&](int round) {
            Round bareRound;
            Round linkRound;
            for (int block = 0; block < sequentialPerRound / sequentialBlock; ++block) {
                const auto bareBlock = [&] {
                    measure(server, bareRound, [&](auto &micros) { return runBare(port, sequentialBlock, micros); });
                };
                const auto linkBlock = [&] {
                    measure(server, linkRound,
                        [&](auto &micros) { return runLink(link, port, 1, sequentialBlock, micros); });
                };
                if ((round + block) % 2 == 0) {
                    bareBlock();
                    linkBlock();
                } else {
                    linkBlock();
                    bareBlock();
                }
            }
            bare.rounds.push_back(std::move(bareRound));
            sequential.rounds.push_back(std::move(linkRound));
        };
        const auto epollRound = [&] {
            Round round;
            measure(server, round,
                [&](auto &micros) { return bench::bareExchangesInFlight(port, inFlightPerRound, inFlight, micros); });
            epoll.rounds.push_back(std::move(round));
        };
        const auto parallelRound = [&] {
            Round round;
            measure(
                server, round, [&](auto &micros) { return runLink(link, port, inFlight, inFlightPerRound, micros); });
            parallel.rounds.push_back(std::move(round));
        };

        // Every path warmed up before anything counts.
        std::vector<double> warmUp;
        runBare(port, warmUpExchanges, warmUp);
        runLink(link, port, 1, warmUpExchanges, warmUp);
        bench::bareExchangesInFlight(port, warmUpExchanges, inFlight, warmUp);
        runLink(link, port, inFlight, warmUpExchanges, warmUp);

        for (int round = 0; round < rounds; ++round) {
            sequentialRound(round);
            if (round % 2 == 0) {
                epollRound();
                parallelRound();
            } else {
                parallelRound();
                epollRound();
            }
        }
    }

    std::printf("load averages after the measured rounds: %s\n", loadAverages().constData());
    std::printf("One exchange at a time, %d per client and round, in blocks of %d taking turns\n", sequentialPerRound,
        sequentialBlock);
    printClient("C blocking client", bare);
    printClient("ProjectorLink", sequential);
    const bench::Spread medianRatios = printPerRound("median", "C blocking", bare, sequential, &Round::median, 1, "us");
    const double oneExchange = percentile(sequential.all(), 0.5) / percentile(bare.all(), 0.5);
    std::printf("  one exchange / C blocking (medians of the run): %.2fx  (target <= %.1fx: %s; worst round %.2fx)\n",
        oneExchange, oneExchangeTarget, verdict(oneExchange <= oneExchangeTarget), medianRatios.max);
    std::printf("  CPU per exchange / C blocking's:                %.2fx\n", sequential.cpuMicros() / bare.cpuMicros());

    std::printf("%d exchanges in flight, %d per client and round (each finished exchange starts the next)\n", inFlight,
        inFlightPerRound);
    printClient("epoll client", epoll);
    printClient("ProjectorLink", parallel);
    const bench::Spread p99Ratios = printPerRound("p99", "epoll", epoll, parallel, &Round::p99, 1e-3, "ms");
    const double inFlightP99 = percentile(parallel.all(), 0.99) / percentile(epoll.all(), 0.99);
    std::printf("  p99 / epoll's p99 (all rounds):                 %.2fx  (target <= %.1fx: %s; worst round %.2fx)\n",
        inFlightP99, inFlightP99Target, verdict(inFlightP99 <= inFlightP99Target), p99Ratios.max);
    std::printf("  rate / epoll's: %.2fx   CPU per exchange / epoll's: %.2fx\n", parallel.rate() / epoll.rate(),
        parallel.cpuMicros() / epoll.cpuMicros());

    {
        bench::LatenessProbe probe;
        const bench::Lateness idle = bench::idleLateness(probe, idleProbeMs);
        bench::MinimalServer server(bench::MinimalServer::Closes::server, serverThreads);
        std::vector<double> micros;
        probe.start();
        const int failures = runLink(link, server.port(), inFlight, latenessExchanges, micros);
        probe.stop();
        const bench::Lateness busy = probe.result();
        std::printf("UI loop lateness of a 1 ms timer beside %d exchanges, %d in flight (failures %d)\n",
            latenessExchanges, inFlight, failures);
        std::printf("  while exchanging:  median %.2f ms, p99 %.2f ms, max %.2f ms  (target max <= 8 ms)\n", busy.p50Ms,
            busy.p99Ms, busy.worstMs);
        std::printf(
            "  idle loop:         median %.2f ms, p99 %.2f ms, max %.2f ms\n", idle.p50Ms, idle.p99Ms, idle.worstMs);
    }

    std::printf("TIME_WAIT sockets after %d exchanges of ProjectorLink, %d in flight (counted before the rounds above; "
                "the machine held %d of at most %d then)\n",
        timeWaitExchanges, inFlight, timeWait.machineBefore, timeWait.machineLimit);
    for (const auto &line : timeWait.lines)
        std::printf("%s\n", line.constData());
    if (timeWait.machineBefore + 2 * timeWaitExchanges > timeWait.machineLimit)
        std::printf("  (the machine's table of them was nearly full: the counts may be short)\n");
    return 0;
}
