// Datagrams decoded and dispatched per second by the OSC server into a dispatch that only
// records, and the time from sending a datagram to its dispatch. The same traffic into a bare
// socket that only reads is the baseline of the same run.
//
// A sender thread keeps at most `window` datagrams in flight, so the loopback socket's receive
// buffer never overflows and every datagram is counted.

#include "automation/osc_codec.h"
#include "automation/osc_server.h"
#include "core/clock.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QUdpSocket>

#include <osc/OscReceivedElements.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int throughputCount = 200000;
constexpr int latencyCount = 5000;
constexpr int window = 128;

// Every address is distinct, also between runs, so the repeat guard lets each one through: half of them name a
// custom command, half a group command. The command text carries the datagram's number.
std::vector<QByteArray> makeDatagrams(int count, char run)
{
    std::vector<QByteArray> datagrams;
    datagrams.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        QByteArray address = i % 2 == 0 ? "/brixo/all/custom/cue-" + QByteArray::number(i) + '-' + run
                                        : "/brixo/group/g" + QByteArray::number(i) + run + "/power/on";
        address.append('\0');
        while (address.size() % 4 != 0)
            address.append('\0');
        datagrams.push_back(address + QByteArray(",\0\0\0", 4));
    }
    return datagrams;
}

struct Run {
    std::atomic<int> handled { 0 };
    std::vector<Clock::time_point> sentAt;
    std::vector<Clock::time_point> handledAt;
    void reset(int count)
    {
        handled = 0;
        sentAt.assign(std::size_t(count), {});
        handledAt.assign(std::size_t(count), {});
    }
    void record(int index)
    {
        if (index >= 0 && std::size_t(index) < handledAt.size())
            handledAt[std::size_t(index)] = Clock::now();
        handled.fetch_add(1, std::memory_order_release);
    }
};

// Sends on its own thread; `inFlight` datagrams may be unanswered at a time.
void sendAll(quint16 port, const std::vector<QByteArray> &datagrams, Run &run, int inFlight)
{
    QUdpSocket socket;
    for (std::size_t i = 0; i < datagrams.size(); ++i) {
        while (int(i) - run.handled.load(std::memory_order_acquire) >= inFlight)
            std::this_thread::yield();
        run.sentAt[i] = Clock::now();
        if (socket.writeDatagram(datagrams[i], QHostAddress::LocalHost, port) != datagrams[i].size())
            std::fprintf(stderr, "send %zu failed: %s\n", i, qPrintable(socket.errorString()));
    }
}

struct Figures {
    double perSecond = 0;
    double medianUs = 0;
    double p99Us = 0;
};

// Runs the sender while the main thread's event loop receives.
Figures measure(quint16 port, const std::vector<QByteArray> &datagrams, Run &run, int inFlight)
{
    run.reset(int(datagrams.size()));
    const auto started = Clock::now();
    std::thread sender(sendAll, port, std::cref(datagrams), std::ref(run), inFlight);
    while (run.handled.load(std::memory_order_acquire) < int(datagrams.size())) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    const auto finished = Clock::now();
    sender.join();

    std::vector<double> latencies;
    latencies.reserve(datagrams.size());
    for (std::size_t i = 0; i < datagrams.size(); ++i)
        latencies.push_back(std::chrono::duration<double, std::micro>(run.handledAt[i] - run.sentAt[i]).count());
    std::sort(latencies.begin(), latencies.end());
    const double seconds = std::chrono::duration<double>(finished - started).count();
    return { double(datagrams.size()) / seconds, latencies[latencies.size() / 2],
        latencies[latencies.size() * 99 / 100] };
}

// The first run of digits: the datagram's number in an address, slug or group address.
int indexIn(const QString &text)
{
    qsizetype from = 0;
    while (from < text.size() && !text[from].isDigit())
        ++from;
    qsizetype to = from;
    while (to < text.size() && text[to].isDigit())
        ++to;
    return text.sliced(from, to - from).toInt();
}

QCoro::Task<void> recorded(Run *run, int index)
{
    run->record(index);
    co_return;
}

// Decode and dispatch without a socket: what one datagram costs the server itself. The bare
// codec reading each address is the baseline.
void measureInProcess(automation::OscServer &server, Run &run, int count)
{
    const auto datagrams = makeDatagrams(count, 'p');
    run.reset(count);
    auto started = Clock::now();
    for (const QByteArray &bytes : datagrams) {
        const auto decoded = automation::decodeOscDatagram(bytes);
        server.handleOscAddress(std::get<automation::OscMessage>(decoded));
    }
    const double serverSeconds = std::chrono::duration<double>(Clock::now() - started).count();
    const bool allDispatched = run.handled.load() == count;

    std::size_t checksum = 0;
    started = Clock::now();
    for (const QByteArray &bytes : datagrams) {
        const osc::ReceivedPacket packet(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        const osc::ReceivedMessage message(packet);
        checksum += std::strlen(message.AddressPattern());
    }
    const double codecSeconds = std::chrono::duration<double>(Clock::now() - started).count();

    std::printf("In process, %d datagrams%s\n", count, allDispatched ? "" : " (NOT ALL DISPATCHED)");
    std::printf("  server:   %10.0f datagrams/s   %7.2f us each (checks, decode, guard, dispatch)\n",
        count / serverSeconds, serverSeconds * 1e6 / count);
    std::printf("  baseline: %10.0f datagrams/s   %7.2f us each (bare codec)   [%zu]\n", count / codecSeconds,
        codecSeconds * 1e6 / count, checksum);
    std::printf("  ratio server/baseline: time %.2f\n\n", serverSeconds / codecSeconds);
}

void print(const char *what, const Figures &server, const Figures &bare)
{
    std::printf("%s\n", what);
    std::printf("  server:   %10.0f datagrams/s   median %7.1f us   p99 %7.1f us\n", server.perSecond, server.medianUs,
        server.p99Us);
    std::printf(
        "  baseline: %10.0f datagrams/s   median %7.1f us   p99 %7.1f us\n", bare.perSecond, bare.medianUs, bare.p99Us);
    std::printf("  ratio server/baseline: rate %.2f, median time %.2f\n", server.perSecond / bare.perSecond,
        server.medianUs / bare.medianUs);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    qSetMessagePattern(u"%{message}"_s);

    Run run;
    core::SystemClock clock;
    automation::OscServer server(clock);
    // The group command's text has no number; the group id (its address) carries it instead.
    server.setCallbacks({
        .onOscCommand = [&run](QString command, std::optional<QString> groupId,
                            bool) { return recorded(&run, indexIn(groupId ? *groupId : command)); },
        .readStatusCounts = [] { return automation::OscStatusCounts {}; },
        .groupIdForAddress = [](const QString &address) -> std::optional<QString> { return address; },
        .customCommandTextForSlug = [](const QString &slug) -> std::optional<QString> { return slug; },
    });

    QUdpSocket probe;
    probe.bind(QHostAddress::LocalHost, 0);
    const quint16 serverPort = probe.localPort();
    probe.close();
    if (!server.bindOscSocket(u"127.0.0.1"_s, serverPort, u"127.0.0.1"_s, 9)) {
        std::fprintf(stderr, "the server could not bind\n");
        return 1;
    }

    QUdpSocket bare;
    bare.bind(QHostAddress::LocalHost, 0);
    QObject::connect(&bare, &QUdpSocket::readyRead, [&] {
        char buffer[65536];
        while (bare.hasPendingDatagrams()) {
            if (bare.readDatagram(buffer, sizeof buffer) < 0)
                return;
            run.record(indexIn(QString::fromLatin1(buffer)));
        }
    });

    const auto throughput = makeDatagrams(throughputCount, 't');
    const auto single = makeDatagrams(latencyCount, 's');
    // A short warm-up of both paths.
    measure(serverPort, makeDatagrams(5000, 'w'), run, window);
    measure(bare.localPort(), makeDatagrams(5000, 'w'), run, window);

    const Figures serverFlow = measure(serverPort, throughput, run, window);
    const Figures bareFlow = measure(bare.localPort(), throughput, run, window);
    // One datagram at a time: the arrival-to-dispatch time without queueing.
    const Figures serverSingle = measure(serverPort, single, run, 1);
    const Figures bareSingle = measure(bare.localPort(), single, run, 1);

    measureInProcess(server, run, throughputCount);
    std::printf("OSC server on loopback, %d datagrams, at most %d in flight\n", throughputCount, window);
    print("Throughput (decoded and dispatched):", serverFlow, bareFlow);
    std::printf("\nOne datagram at a time, %d datagrams\n", latencyCount);
    print("Send to dispatch:", serverSingle, bareSingle);
    return 0;
}
