// kestrava-bench-computers: one probe round over 200 simulated computers, a third of them off.
#include "bench/common/lateness_probe.h"
#include "bench/common/simulator_thread.h"
#include "computers/computer_list_notifier.h"
#include "computers/computer_probe_isolate.h"
#include "core/clock.h"
#include "platform/host_tools.h"
#include "sim/computer/computer_simulator.h"
#include "tests/computers/computer_rig.h"
#include "tests/support/child_count.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QTextStream>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using bench::Lateness;
using bench::LatenessProbe;
using testing::ComputerSimulator;

namespace {

constexpr int computerCount = 200;
constexpr int tickMs = 4;
constexpr int baselineMs = 1000;
constexpr quint32 firstAddress = 0x7f001301; // 127.0.19.1

bool startsOff(int index)
{
    // Indexes 2, 5, 8 and so on up to 197 are off, 66 of the 200.
    return index % 3 == 2;
}

QString addressOf(int index)
{
    return QHostAddress(firstAddress + quint32(index)).toString();
}

} // namespace

// Times a lone probe of each kind of host, then a round over the mixed list, then one with every
// computer on. The exit code judges the counts and the program peak; the times are printed for
// reading.
int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QTextStream out(stdout);
    const QString program = testing::computerSimulatorProgram();
    if (!QFile::exists(program)) {
        out << "kestrava-computer-sim not found (" << program << ")" << Qt::endl;
        return 1;
    }

    bench::SimulatorThread peers;
    const bool listening = peers.start([](ComputerSimulator &simulator) {
        for (int i = 0; i < computerCount; ++i)
            simulator.addHost(addressOf(i), startsOff(i) ? ComputerSimulator::State::offline
                                                         : ComputerSimulator::State::online);
    });
    if (!listening) {
        out << "cannot bind the simulated computers on 127.0.19.0/24" << Qt::endl;
        return 1;
    }
    const auto ports = peers.simulator().ports();
    const platform::ToolCommand launcher = peers.simulator().launcher(program);

    // Shared with the tools the prober makes, so that the peak read at the end covers the programs
    // started through them.
    const auto processes = std::make_shared<platform::ChildProcesses>();
    const computers::ProbeSettings settings { { ports.smb, ports.rpc } };
    // Declared before the store, which gets a pointer to it, so that the clock is destroyed after
    // the store.
    core::SystemClock clock;
    computers::ComputerListNotifier::Services services;
    services.clock = &clock;
    services.probe = settings;
    // An hour is far longer than this run, so that periodic rounds do not mix with those started
    // below.
    services.timings.probePeriod = 1h;
    // The factory holds its own copies of the launcher and the shared pointer, so it does not
    // depend on the locals of main.
    services.prober = std::make_unique<computers::ComputerProbeIsolate>([launcher, processes] {
        return std::make_unique<platform::HostTools>(platform::systemToolFlavour(), processes->runner(launcher));
    });
    // The services are moved into the store, and the local is not to be used after this.
    computers::ComputerListNotifier store(std::move(services));

    // One probe of each kind of host on its own: the slowest bounds a round that runs them all
    // at once.
    const auto timeOne = [&store](const QString &address) {
        // Replaces the whole list with one computer, so that a round over all computers is a probe
        // of this one alone.
        store.setComputers({ testing::computerNode(address, address) });
        QElapsedTimer watch;
        watch.start();
        QCoro::waitFor(store.probeAllComputers());
        return double(watch.nsecsElapsed()) / 1e6;
    };
    // Index 0 is switched on and index 2 is the first that startsOff() turns off.
    const double onlineMs = timeOne(addressOf(0));
    const double offlineMs = timeOne(addressOf(2));
    const double slowestMs = std::max(onlineMs, offlineMs);

    QList<core::ComputerNode> all;
    for (int i = 0; i < computerCount; ++i)
        all << testing::computerNode(addressOf(i), addressOf(i));
    store.setComputers(all);

    LatenessProbe lateness(tickMs);
    const Lateness idle = bench::idleLateness(lateness, baselineMs);
    // One round of every listed computer: its wall time and the loop's lateness meanwhile.
    const auto round = [&store, &lateness](Lateness &during) {
        // The probe is shared by the idle measurement and both rounds, so earlier samples are
        // dropped before a round begins.
        lateness.clear();
        QElapsedTimer wall;
        lateness.start();
        wall.start();
        // Runs the event loop on this thread until the round ends, which lets the lateness be
        // measured while the store works.
        QCoro::waitFor(store.probeAllComputers());
        const double ms = double(wall.nsecsElapsed()) / 1e6;
        lateness.stop();
        during = lateness.result();
        return ms;
    };

    // The system's own count of children, sampled beside the loop.
    testing::ChildProcessSampler sampler;
    Lateness during;
    const double wallMs = round(during);
    // Stopped right after the round, before the second one, so that the sampled peak belongs to
    // the mixed list.
    const int mostChildren = sampler.stop();
    // A computer in some third state adds to neither sum, so the check at the end would then fail
    // on the counts.
    int online = 0;
    int offline = 0;
    for (const auto &node : store.state()) {
        online += node.connectionStatus == core::ComputerConnectionStatus::online ? 1 : 0;
        offline += node.connectionStatus == core::ComputerConnectionStatus::offline ? 1 : 0;
    }

    // The same round with every computer on: no programs run, only connections and replies, so
    // what the loop meets here is the store's and the worker's own doing.
    peers.run([](ComputerSimulator &simulator) {
        // Done after the states of the first round have been counted, since the next round changes
        // them.
        for (int i = 0; i < computerCount; ++i)
            simulator.setState(addressOf(i), ComputerSimulator::State::online);
    });
    Lateness allOn;
    const double allOnMs = round(allOn);

    // Integer division gives 200 / 3 = 66, the same number as startsOff() picks, because the hosts
    // that are off stand last in each group of three.
    const int expectedOff = computerCount / 3;
    const int peak = processes->peakRunning();
    // Used to turn the 66 silent hosts into turns: with a cap of 16, 66 / 16 = 4.125 rounds up to
    // 5 waits of offlineMs.
    const int maxRunning = processes->maxRunning();
    // Every switched-off computer holds a turn for its ping's whole wait.
    const double cappedMs = std::ceil(double(expectedOff) / maxRunning) * offlineMs;

    out << "computers: " << computerCount << " on 127.0.19.1-200 (" << computerCount - expectedOff << " on, "
        << expectedOff << " off), tcp ports " << ports.smb << " and " << ports.rpc << Qt::endl;
    out << "probe: tcp " << settings.tcpTimeout.count() << " ms, ping " << settings.pingTimeout.count() << " ms, arp after "
        << settings.arpDelay.count() << " ms; at most " << maxRunning << " programs at once" << Qt::endl;
    out << "found: " << online << " online, " << offline << " offline" << Qt::endl;
    out << "one probe alone: online host " << QString::number(onlineMs, 'f', 1) << " ms, switched-off host "
        << QString::number(offlineMs, 'f', 1) << " ms" << Qt::endl;
    // This ratio compares the round with a single slowest host, as if nothing had to queue. The
    // next one allows for the program cap and is the closer measure of the store's own overhead.
    out << "round wall time: " << QString::number(wallMs, 'f', 1) << " ms; bound (slowest host alone): "
        << QString::number(slowestMs, 'f', 1) << " ms; ratio " << QString::number(wallMs / slowestMs, 'f', 2) << Qt::endl;
    out << "  beside the turns the program cap allows (" << expectedOff << " switched off / " << maxRunning
        << " x slowest): " << QString::number(cappedMs, 'f', 1) << " ms; ratio "
        << QString::number(wallMs / cappedMs, 'f', 2) << Qt::endl;
    out << "child processes alive at once: " << peak << " by the runner's count, " << mostChildren
        << " sampled from /proc (target <= " << maxRunning << ")" << Qt::endl;
    out << "UI loop lateness (" << tickMs << " ms timer, target worst < 8 ms):" << Qt::endl;
    out << "  idle:         " << bench::figures(idle) << Qt::endl;
    out << "  during round: " << bench::figures(during) << Qt::endl;
    out << "  round with every computer on (" << QString::number(allOnMs, 'f', 1)
        << " ms, no programs): " << bench::figures(allOn) << Qt::endl;

    // Both counts must match exactly and the peak must stay within the cap. The sampled number of
    // children is printed beside the runner's count and does not enter the result.
    const bool right = online == computerCount - expectedOff && offline == expectedOff && peak <= maxRunning;
    return right ? 0 : 1;
}
