// kestrava-bench-computer-screens: the PC scan of a /24 and a status round in the computer table.
#include "bench/common/lateness_probe.h"
#include "bench/common/median_time.h"
#include "bench/common/simulator_thread.h"
#include "computers/computer_list_notifier.h"
#include "computers/computer_scan.h"
#include "computers/scan_addresses.h"
#include "computers/scan_tools.h"
#include "computers/ui/computer_manager_view.h"
#include "computers/ui/computer_table.h"
#include "l10n/app_localizations.h"
#include "platform/host_tools.h"
#include "sim/computer/computer_simulator.h"
#include "tests/computers/computer_rig.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTextStream>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;
using bench::Lateness;
using bench::LatenessProbe;
using bench::medianMs;
using testing::ComputerSimulator;

namespace {

constexpr int foundCount = 30;
constexpr int tableCount = 200;
constexpr int tickMs = 4;
constexpr int baselineMs = 1000;
const QString subnet = u"127.0.21.%1"_s;

// Every eighth host answers, the rest are silent: nothing listens there and ping gets no reply.
bool answers(int host)
{
    // Hosts 3, 11, 19 and so on up to 235 answer, 30 in all. Host 243 also leaves 3 when divided
    // by 8, but 243 / 8 is 30, which is not below foundCount.
    return host % 8 == 3 && host / 8 < foundCount;
}

} // namespace

// Times one host of each kind alone, works out from that how long the scan should take, then runs
// the scan and the table rounds. The exit code depends on the number of computers found; the
// timing targets are printed and do not change it.
int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    l10n::LocalizationScope scope(l10n::AppLocale { u"en"_s, {}, {} });
    QTextStream out(stdout);
    const QString program = testing::computerSimulatorProgram();
    if (!QFile::exists(program)) {
        out << "kestrava-computer-sim not found (" << program << ")" << Qt::endl;
        return 1;
    }

    // Held by pointer so that the simulated computers can be ended before the table is timed.
    auto peers = std::make_unique<bench::SimulatorThread>();
    const bool listening = peers->start([](ComputerSimulator &simulator) {
        for (int host = 1; host <= 254; ++host) {
            if (answers(host))
                simulator.addHost(subnet.arg(host), ComputerSimulator::State::online);
        }
    });
    if (!listening) {
        out << "cannot bind the simulated computers on 127.0.21.0/24" << Qt::endl;
        return 1;
    }
    // The scan must ask on the ports the simulator reports, so they are passed on in the options
    // below.
    const auto ports = peers->simulator().ports();
    const platform::ToolCommand launcher = peers->simulator().launcher(program);
    // The application's one budget of programs alive at once.
    const auto processes = std::make_shared<platform::ChildProcesses>();
    // Each call makes new tools, but their runners come from the same ChildProcesses, so the lone
    // probes and the scan are held to one program budget.
    const auto tools = [&] {
        return std::make_shared<computers::ScanTools>([processes, launcher] {
            return std::make_unique<platform::HostTools>(platform::systemToolFlavour(), processes->runner(launcher));
        });
    };
    computers::ComputerScanOptions options;
    options.ports = { ports.smb, ports.rpc };

    // The bound: batches run one after another, and in each the silent hosts ping in turns of the
    // program budget, each turn as long as a silent host alone.
    const auto probeAlone = [&](int host) {
        auto hostTools = tools();
        // The median of five probes, so that one slow run does not distort the bound built on it.
        return medianMs(5, [&] { QCoro::waitFor(computers::probeComputerScanHost(subnet.arg(host), options, hostTools)); });
    };
    // Host 3 is the first that answers and host 4 is a silent one, as answers() has it.
    const double foundMs = probeAlone(3);
    const double silentMs = probeAlone(4);
    const QStringList addresses = computers::expandIpRange(subnet.arg(1), subnet.arg(254)).addresses;
    // The division is done in double and rounded up, so that a last, partly filled batch counts:
    // 254 addresses in batches of 100 would make 3.
    const int batches = int(std::ceil(double(addresses.size()) / options.batchSize));
    double boundMs = 0;
    for (int first = 1; first <= 254; first += options.batchSize) {
        int silent = 0;
        // The limit of 255 cuts the last batch off after host 254.
        for (int host = first; host < std::min(255, first + options.batchSize); ++host)
            silent += answers(host) ? 0 : 1;
        // Answering and silent hosts of a batch run side by side, so the longer of the two counts.
        // With 28 silent hosts and 8 programs at once, 28 / 8 = 3.5 rounds up to 4 turns of
        // silentMs.
        boundMs += std::max(foundMs, std::ceil(double(silent) / processes->maxRunning()) * silentMs);
    }

    LatenessProbe lateness(tickMs);
    // The idle loop is measured first, as the figure to hold the lateness during the scan against.
    const Lateness idle = bench::idleLateness(lateness, baselineMs);
    QElapsedTimer wall;
    lateness.start();
    wall.start();
    // waitFor runs an event loop on this thread until the scan is over, so timers go on firing and
    // the loop's lateness can be seen meanwhile.
    const auto found = QCoro::waitFor(computers::scanComputers(options, addresses, tools(), {}, nullptr));
    const double scanMs = double(wall.nsecsElapsed()) / 1e6;
    lateness.stop();
    const Lateness during = lateness.result();
    // Ends the simulator here, so that its work does not run beside the table rounds.
    peers.reset();

    // A status round in the table: every computer changes state and latency in one turn.
    testing::ComputerRig rig;
    QList<core::ComputerNode> computers;
    for (int i = 0; i < tableCount; ++i) {
        auto node = testing::computerNode(QString::number(i), u"10.0.%1.%2"_s.arg(i / 250).arg(i % 250 + 1));
        node.name = u"Playback %1"_s.arg(i, 3, 10, QChar(u'0'));
        computers << node;
    }
    rig->setComputers(computers);
    computers::ComputerManagerView view(*rig.store, rig->refreshing());
    view.resize(1280, 720);
    view.show();
    QApplication::processEvents();
    QImage target(view.size(), QImage::Format_ARGB32_Premultiplied);
    const auto render = [&] { view.render(&target); };
    // One render before the timing starts, so that the costs of the first paint stay out of both
    // medians.
    render();
    const double unchangedMs = medianMs(50, render);
    int round = 0;
    const double statusRoundMs = medianMs(50, [&] {
        ++round;
        QList<core::ComputerNode> next = rig->state();
        for (auto &node : next) {
            // Odd rounds set online and even rounds offline, and the latency is the round's
            // number, so two successive rounds never set the same values and no row can be skipped
            // as unchanged.
            node.connectionStatus = round % 2 ? core::ComputerConnectionStatus::online : core::ComputerConnectionStatus::offline;
            node.latencyMs = round;
        }
        rig->setComputers(next);
        // Refreshed inside the timed call, so that the figure holds the model update as well as
        // the repaint.
        view.table()->computerModel()->refresh();
        render();
    });

    out << "scan: 127.0.21.1-254, " << foundCount << " simulated computers answering, the rest silent; batches of "
        << options.batchSize << ", connect time-out " << options.connectTimeout.count() << " ms" << Qt::endl;
    out << "found: " << found.size() << " (expected " << foundCount << ")" << Qt::endl;
    out << "one host alone: answering " << QString::number(foundMs, 'f', 1) << " ms, silent "
        << QString::number(silentMs, 'f', 1) << " ms" << Qt::endl;
    out << "scan wall time: " << QString::number(scanMs, 'f', 1) << " ms; batch bound (" << batches
        << " batches, silent hosts in turns of " << processes->maxRunning() << " programs): " << QString::number(boundMs, 'f', 1) << " ms; ratio "
        << QString::number(scanMs / boundMs, 'f', 2) << Qt::endl;
    out << "UI loop lateness (" << tickMs << " ms timer, target worst < 8 ms):" << Qt::endl;
    out << "  idle:        " << bench::figures(idle) << Qt::endl;
    out << "  during scan: " << bench::figures(during) << Qt::endl;
    out << "table of " << tableCount << " computers, 1280x720: repaint with nothing changed "
        << QString::number(unchangedMs, 'f', 2) << " ms; status round (every row changes, model update and repaint) "
        << QString::number(statusRoundMs, 'f', 2) << " ms (target < 4 ms); ratio "
        << QString::number(statusRoundMs / unchangedMs, 'f', 2) << Qt::endl;
    return found.size() == foundCount ? 0 : 1;
}
