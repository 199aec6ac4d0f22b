/*
 * Decides whether a host is online, booting or offline without blocking the thread's event loop.
 * probeHost starts one probeTcpPort for each port and turns to the host tools only when none
 * connected. The waits here are built on a Race that a socket notifier, a timer or the stop signal
 * finishes, so the calling thread needs a running event loop. The stop signal is sent once, so a
 * wait that begins after it would miss it; that is why isSet() is tested before waiting.
 */
#include "computers/computer_probe.h"

#include "core/ipv4_number.h"
#include "core/socket_io.h"
#include "platform/host_tools.h"
#include "platform/race.h"

#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QTimer>


#include <vector>

namespace computers {

namespace {

// Shared by both waits in this file; pause() ends only with stopped or elapsed.
enum Outcome { connected = 1, failed, stopped, elapsed };

// A socket closed when the probe ends, however it ends.
struct ClosedAtEnd {
    core::socketio::Handle handle;
    ~ClosedAtEnd() { core::socketio::closeSocket(handle); }
};

QCoro::Task<void> pause(std::chrono::milliseconds duration, const ProbeStop &stop)
{
    if (stop.isSet())
        co_return;
    platform::Race race;
    // The race is the context object of the connection and the timer. When it goes out of scope,
    // neither can call a lambda that refers to it any more.
    QObject::connect(&stop, &ProbeStop::stopped, &race, [&race] { race.finish(stopped); });
    QTimer::singleShot(duration, &race, [&race] { race.finish(elapsed); });
    co_await race;
}

} // namespace

QCoro::Task<int> probeTcpPort(quint32 address, quint16 port, std::chrono::milliseconds timeout, const ProbeStop &stop)
{
    if (stop.isSet())
        co_return -1;
    core::socketio::Endpoint endpoint;
    // Splits the number from the highest byte down: 0xC0A80114 becomes 192, 168, 1, 20.
    endpoint.address = { quint8(address >> 24), quint8(address >> 16), quint8(address >> 8), quint8(address) };
    endpoint.port = port;
    QElapsedTimer clock;
    clock.start();
    const core::socketio::Opened opened = core::socketio::startConnect(endpoint);
    if (opened.state == core::socketio::ConnectState::failed)
        co_return -1;
    // Declared before the notifiers that watch it, so that it closes after them.
    const ClosedAtEnd socket { opened.handle };
    // A connection can be complete at once; there is then nothing to wait for.
    if (opened.state == core::socketio::ConnectState::connected)
        co_return int(clock.elapsed());

    platform::Race race;
    qint64 connectedAfter = -1;
    // The attempt ends writable when it connected; a failed one shows on either side.
    QSocketNotifier writable(qintptr(opened.handle), QSocketNotifier::Write);
    QSocketNotifier readable(qintptr(opened.handle), QSocketNotifier::Read);
    // While the attempt is pending, both notifiers stay on for the next event. Once it has ended
    // they are switched off, because the socket stays ready and they would keep firing.
    const auto attemptEnded = [&] {
        switch (core::socketio::connectState(opened.handle)) {
        case core::socketio::ConnectState::pending:
            return;
        case core::socketio::ConnectState::connected:
            connectedAfter = clock.elapsed();
            race.finish(connected);
            break;
        case core::socketio::ConnectState::failed:
            race.finish(failed);
            break;
        }
        writable.setEnabled(false);
        readable.setEnabled(false);
    };
    QObject::connect(&writable, &QSocketNotifier::activated, &race, attemptEnded);
    QObject::connect(&readable, &QSocketNotifier::activated, &race, attemptEnded);
    QObject::connect(&stop, &ProbeStop::stopped, &race, [&race] { race.finish(stopped); });
    QTimer::singleShot(timeout, &race, [&race] { race.finish(elapsed); });
    const int outcome = co_await race;
    co_return outcome == connected ? int(connectedAfter) : -1;
}

QCoro::Task<ComputerProbeReply> probeHost(ComputerProbeRequest request, platform::HostTools &tools, const ProbeStop &stop)
{
    ComputerProbeReply reply { request.id, core::ProbeConnectionStatus::offline, 0 };
    // The address goes to sockets and to programs that take options: only a dotted IPv4
    // address is let through.
    const auto address = core::parseIpv4ToInt(request.host);
    if (!address)
        co_return reply;

    std::vector<QCoro::Task<int>> connections;
    for (const quint16 port : std::as_const(request.ports))
        connections.push_back(probeTcpPort(*address, port, std::chrono::milliseconds(request.tcpTimeoutMs), stop));
    std::vector<int> latencies;
    // Every attempt is awaited, even after one has connected, so none still runs with its
    // reference to stop when this coroutine returns.
    for (auto &connection : connections)
        latencies.push_back(co_await std::move(connection));
    // List order decides, not speed: results of -1, 12 and 3 give online with 12 ms. Zero is a
    // valid latency.
    for (const int ms : latencies) {
        if (ms >= 0) {
            reply.status = core::ProbeConnectionStatus::online;
            reply.latencyMs = ms;
            co_return reply;
        }
    }
    if (stop.isSet())
        co_return reply;

    const int pingMs = co_await tools.pingLatency(*address, request.pingTimeoutMs);
    if (pingMs >= 0) {
        reply.status = core::ProbeConnectionStatus::online;
        reply.latencyMs = pingMs;
        co_return reply;
    }
    if (!request.useArp || stop.isSet())
        co_return reply;

    co_await pause(std::chrono::milliseconds(request.arpDelayMs), stop);
    const auto mac = co_await tools.arpLookupMac(*address);
    // An empty address counts as no entry. The latency stays 0, since no answer was timed.
    if (mac && !mac->isEmpty())
        reply.status = core::ProbeConnectionStatus::booting;
    co_return reply;
}

} // namespace computers
