// kestrava-bench-scan: how long a scan of a busy /24 takes against the time its batches allow,
// and how late the UI loop gets while it runs.
#include "bench/common/lateness_probe.h"
#include "core/projector_scan.h"
#include "sim/projector/fake_subnet.h"
#include "sim/projector/simulated_projector.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTextStream>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

constexpr int projectorCount = 40;
constexpr int tickMs = 4; // the UI loop's heartbeat while measuring lateness
constexpr int baselineMs = 1000;
// The greeting wait decides how long a silent host holds its batch.
constexpr core::ntcontrol::Timeouts timeouts { 4000ms, 500ms, 500ms, 1500ms };
const QString prefix = u"127.0.5"_s;

// CPU time of the calling thread: what the UI loop itself spent, whatever else the machine runs.
using bench::Lateness;
using bench::LatenessProbe;

bool isProjector(int host)
{
    // Spread evenly over the 254 hosts.
    return (host - 1) % 6 == 2 && (host - 1) / 6 < projectorCount;
}

// The time one probe of this kind of host takes on its own.
double probeMs(const QString &ip, int port)
{
    const core::ProjectorLink link(timeouts);
    QElapsedTimer clock;
    clock.start();
    QCoro::waitFor(core::probeScanHost(link, ip, port, {}, {}));
    return double(clock.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QTextStream out(stdout);

    // The hosts answer from their own thread, so their work does not count against the UI loop.
    QThread peers;
    peers.start();
    QObject peerContext;
    peerContext.moveToThread(&peers);
    std::unique_ptr<testing::FakeSubnet> subnet;
    std::vector<std::unique_ptr<testing::SimulatedProjector>> models;
    bool listening = false;
    QMetaObject::invokeMethod(
        &peerContext,
        [&] {
            subnet = std::make_unique<testing::FakeSubnet>(prefix);
            for (int host = core::scan::firstHost; host <= core::scan::lastHost; ++host) {
                if (isProjector(host)) {
                    models.push_back(std::make_unique<testing::SimulatedProjector>(host));
                    subnet->addSimulated(host, *models.back());
                } else {
                    subnet->addSilentHost(host);
                }
            }
            listening = subnet->listen();
        },
        Qt::BlockingQueuedConnection);
    if (!listening) {
        out << "cannot bind the hosts of " << prefix << ".0/24" << Qt::endl;
        return 1;
    }
    const int port = subnet->port();

    // Every batch holds a silent host, so each lasts as long as one silent host's probe.
    const double silentMs = probeMs(subnet->address(1), port);
    const double projectorMs = probeMs(subnet->address(3), port);
    double boundMs = 0;
    for (int first = core::scan::firstHost; first <= core::scan::lastHost; first += core::scan::batchSize) {
        double slowest = 0;
        for (int host = first; host < first + core::scan::batchSize && host <= core::scan::lastHost; ++host)
            slowest = std::max(slowest, isProjector(host) ? projectorMs : silentMs);
        boundMs += slowest;
    }

    LatenessProbe lateness(tickMs);
    const Lateness idle = bench::idleLateness(lateness, baselineMs);

    int found = 0;
    int batches = 0;
    QElapsedTimer wall;
    lateness.start();
    wall.start();
    // The first batch's 50 probes start inside this call: the longest stretch of our own work.
    QElapsedTimer startClock;
    startClock.start();
    auto scan = core::scanSubnet(core::ProjectorLink(timeouts), prefix, port, {}, {});
    const double batchStartMs = double(startClock.nsecsElapsed()) / 1e6;
    QObject::connect(scan.get(), &core::ProjectorScan::batchDelivered, [&](const QList<core::ScanResult> &results) {
        found += int(results.size());
        ++batches;
    });
    QEventLoop done;
    QObject::connect(scan.get(), &core::ProjectorScan::finished, &done, &QEventLoop::quit);
    done.exec();
    const double wallMs = double(wall.nsecsElapsed()) / 1e6;
    lateness.stop();
    const Lateness during = lateness.result();

    out << "hosts: 254 (" << projectorCount << " projectors, " << 254 - projectorCount << " silent) on " << prefix
        << ".0/24, port " << port << Qt::endl;
    out << "time-outs: connect " << timeouts.connect.count() << " ms, greeting " << timeouts.greeting.count()
        << " ms, reply " << timeouts.reply.count() << " ms" << Qt::endl;
    out << "found: " << found << " projectors in " << batches << " batches" << Qt::endl;
    out << "one probe alone: silent host " << QString::number(silentMs, 'f', 1) << " ms, projector "
        << QString::number(projectorMs, 'f', 1) << " ms" << Qt::endl;
    out << "wall time: " << QString::number(wallMs, 'f', 1)
        << " ms; bound (6 batches x slowest host): " << QString::number(boundMs, 'f', 1) << " ms; ratio "
        << QString::number(wallMs / boundMs, 'f', 3) << Qt::endl;
    out << "starting one batch of 50 probes: " << QString::number(batchStartMs, 'f', 2) << " ms" << Qt::endl;
    out << "UI loop lateness (" << tickMs << " ms timer, target worst < 8 ms):" << Qt::endl;
    out << "  idle:        " << bench::figures(idle) << Qt::endl;
    out << "  during scan: " << bench::figures(during) << Qt::endl;

    QMetaObject::invokeMethod(
        &peerContext, [&] { subnet.reset(); }, Qt::BlockingQueuedConnection);
    peers.quit();
    peers.wait();
    return found == projectorCount ? 0 : 1;
}
