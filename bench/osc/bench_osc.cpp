// Datagrams decoded and dispatched per second by the OSC server into a dispatch that only
// records, and the time from sending a datagram to its dispatch. The same traffic into a bare
// `recv` loop on a plain socket, blocking between datagrams, is the baseline of the same run.
//
// Sender threads on plain connected sockets keep at most `window` datagrams in flight between
// them and hand the kernel as many as the window allows in one `sendmmsg`, so the loopback
// socket's receive buffer never overflows, every datagram is counted, and the senders are not
// what limits either receiver (their own rate alone, into a socket nobody reads, is printed
// beside them).
// Both receivers sleep while there is nothing to read: the server in its event loop, the
// baseline in `recv`.

#include "automation/osc_codec.h"
#include "automation/osc_server.h"
#include "core/clock.h"
#include "runner/event_dispatcher.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QHostAddress>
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

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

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
    int expected = 0;
    QEventLoop *loop = nullptr; // quit when every datagram was handled
    std::vector<Clock::time_point> sentAt;
    std::vector<Clock::time_point> handledAt;
    void reset(int count)
    {
        handled = 0;
        expected = count;
        sentAt.assign(std::size_t(count), {});
        handledAt.assign(std::size_t(count), {});
    }
    void record(int index)
    {
        if (index >= 0 && std::size_t(index) < handledAt.size())
            handledAt[std::size_t(index)] = Clock::now();
        if (handled.fetch_add(1, std::memory_order_release) + 1 == expected && loop)
            loop->quit();
    }
};

int udpSocketTo(quint16 port, bool bindInstead)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const auto *raw = reinterpret_cast<const sockaddr *>(&address);
    if (fd < 0 || (bindInstead ? ::bind(fd, raw, sizeof address) : ::connect(fd, raw, sizeof address)) != 0) {
        std::perror("udp socket");
        std::exit(1);
    }
    return fd;
}

quint16 localPort(int fd)
{
    sockaddr_in address {};
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length);
    return ntohs(address.sin_port);
}

// Senders on threads of their own, each on a plain connected socket: together they keep at most
// `inFlight` datagrams unanswered, and each hands over as many as may go in one call. On
// loopback the sender pays for the delivery too, so one thread alone would limit the bare
// receiver; with `unpaced`, nothing waits for answers: the senders' own ceiling.
constexpr int senderThreads = 3;

void sendShare(quint16 port, const std::vector<QByteArray> &datagrams, Run &run, std::atomic<int> &next, int inFlight,
    bool unpaced)
{
    const int fd = udpSocketTo(port, false);
    constexpr int batch = 32;
    mmsghdr messages[batch] {};
    iovec parts[batch] {};
    const int total = int(datagrams.size());
    for (;;) {
        int first = next.load(std::memory_order_acquire);
        if (first >= total)
            break;
        int room = batch;
        if (!unpaced)
            room = std::min(batch, inFlight - (first - run.handled.load(std::memory_order_acquire)));
        if (room <= 0) {
            std::this_thread::yield();
            continue;
        }
        const int count = std::min(room, total - first);
        if (!next.compare_exchange_weak(first, first + count, std::memory_order_acq_rel))
            continue;
        const auto now = Clock::now();
        for (int i = 0; i < count; ++i) {
            const QByteArray &datagram = datagrams[std::size_t(first + i)];
            parts[i] = { const_cast<char *>(datagram.constData()), std::size_t(datagram.size()) };
            messages[i].msg_hdr = {};
            messages[i].msg_hdr.msg_iov = &parts[i];
            messages[i].msg_hdr.msg_iovlen = 1;
            if (!unpaced)
                run.sentAt[std::size_t(first + i)] = now;
        }
        for (int sent = 0; sent < count;) {
            const int n = ::sendmmsg(fd, messages + sent, unsigned(count - sent), 0);
            if (n <= 0) {
                std::perror("sendmmsg");
                break;
            }
            sent += n;
        }
    }
    ::close(fd);
}

void sendAll(quint16 port, const std::vector<QByteArray> &datagrams, Run &run, int inFlight, bool unpaced = false)
{
    std::atomic<int> next { 0 };
    // One at a time leaves nothing to share.
    const int threads = inFlight == 1 ? 1 : senderThreads;
    std::vector<std::thread> senders;
    for (int i = 0; i < threads; ++i)
        senders.emplace_back(sendShare, port, std::cref(datagrams), std::ref(run), std::ref(next), inFlight, unpaced);
    for (auto &sender : senders)
        sender.join();
}

struct Figures {
    double perSecond = 0;
    double medianUs = 0;
    double p99Us = 0;
};

Figures figuresOf(
    const std::vector<QByteArray> &datagrams, Run &run, Clock::time_point started, Clock::time_point finished)
{
    std::vector<double> latencies;
    latencies.reserve(datagrams.size());
    for (std::size_t i = 0; i < datagrams.size(); ++i)
        latencies.push_back(std::chrono::duration<double, std::micro>(run.handledAt[i] - run.sentAt[i]).count());
    std::sort(latencies.begin(), latencies.end());
    const double seconds = std::chrono::duration<double>(finished - started).count();
    return { double(datagrams.size()) / seconds, latencies[latencies.size() / 2],
        latencies[latencies.size() * 99 / 100] };
}

// Runs the sender while the main thread's event loop receives and the server dispatches.
Figures measureServer(quint16 port, const std::vector<QByteArray> &datagrams, Run &run, int inFlight)
{
    run.reset(int(datagrams.size()));
    QEventLoop loop;
    run.loop = &loop;
    const auto started = Clock::now();
    std::thread sender(sendAll, port, std::cref(datagrams), std::ref(run), inFlight, false);
    if (run.handled.load(std::memory_order_acquire) < run.expected)
        loop.exec();
    const auto finished = Clock::now();
    run.loop = nullptr;
    sender.join();
    return figuresOf(datagrams, run, started, finished);
}

// The datagram's number: the first run of digits in its address.
int indexInBytes(const char *data, std::size_t size)
{
    std::size_t from = 0;
    while (from < size && (data[from] < '0' || data[from] > '9'))
        ++from;
    int value = 0;
    for (; from < size && data[from] >= '0' && data[from] <= '9'; ++from)
        value = value * 10 + (data[from] - '0');
    return value;
}

// The same traffic into a bare blocking `recv` loop on the main thread.
Figures measureBare(int fd, const std::vector<QByteArray> &datagrams, Run &run, int inFlight)
{
    run.reset(int(datagrams.size()));
    const auto started = Clock::now();
    std::thread sender(sendAll, localPort(fd), std::cref(datagrams), std::ref(run), inFlight, false);
    char buffer[65536];
    while (run.handled.load(std::memory_order_relaxed) < run.expected) {
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got < 0) {
            std::perror("recv");
            break;
        }
        run.record(indexInBytes(buffer, std::size_t(got)));
    }
    const auto finished = Clock::now();
    sender.join();
    return figuresOf(datagrams, run, started, finished);
}

// What the sender alone manages into a socket that nobody reads: the ceiling of both figures.
double senderCeiling(const std::vector<QByteArray> &datagrams)
{
    const int sink = udpSocketTo(0, true);
    Run run;
    const auto started = Clock::now();
    sendAll(localPort(sink), datagrams, run, 0, true);
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    ::close(sink);
    return double(datagrams.size()) / seconds;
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
        "  bare recv: %9.0f datagrams/s   median %7.1f us   p99 %7.1f us\n", bare.perSecond, bare.medianUs, bare.p99Us);
    std::printf("  ratio server/bare recv: rate %.2f, median time %.2f\n", server.perSecond / bare.perSecond,
        server.medianUs / bare.medianUs);
}

} // namespace

int main(int argc, char *argv[])
{
    // The event dispatcher the program runs on.
    runner::chooseEventDispatcher();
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

    const int bare = udpSocketTo(0, true);
    const int receiveBuffer = 4 << 20;
    ::setsockopt(bare, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);

    const auto throughput = makeDatagrams(throughputCount, 't');
    const auto single = makeDatagrams(latencyCount, 's');
    const double ceiling = senderCeiling(throughput);
    // A short warm-up of both paths.
    measureServer(serverPort, makeDatagrams(5000, 'w'), run, window);
    measureBare(bare, makeDatagrams(5000, 'w'), run, window);

    const Figures serverFlow = measureServer(serverPort, throughput, run, window);
    const Figures bareFlow = measureBare(bare, throughput, run, window);
    // One datagram at a time: the arrival-to-dispatch time without queueing.
    const Figures serverSingle = measureServer(serverPort, single, run, 1);
    const Figures bareSingle = measureBare(bare, single, run, 1);
    ::close(bare);

    measureInProcess(server, run, throughputCount);
    std::printf("OSC server on loopback, %d datagrams, at most %d in flight; the senders alone: %.0f datagrams/s "
                "(%.1fx the bare loop's rate)\n",
        throughputCount, window, ceiling, ceiling / bareFlow.perSecond);
    print("Throughput (decoded and dispatched):", serverFlow, bareFlow);
    std::printf("\nOne datagram at a time, %d datagrams\n", latencyCount);
    print("Send to dispatch:", serverSingle, bareSingle);
    return 0;
}
