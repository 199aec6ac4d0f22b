/*
 * The code holds a small TCP server on loopback and the clients that time it, both speaking one
 * exchange: greeting, command, reply, each ended by a carriage return. The constructor gives each
 * worker a listener and an epoll on one shared port, then starts threads that loop in run over
 * connections of their own. The workers share just the wake descriptor, the stop flag and the
 * closing mode. On the client side, bareExchange goes through the exchange with blocking calls,
 * while bareExchangesInFlight keeps many going from a single epoll loop.
 */
#include "bench/link/minimal_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <unordered_map>

namespace bench {

namespace {

// The writes below send sizeof minus one, so the terminating zero stays off the wire: this
// greeting takes 13 bytes in memory and 12 on the connection.
constexpr char greeting[] = "NTCONTROL 0\r";
constexpr char reply[] = "00001\r";
constexpr char command[] = "00QPW\r";

sockaddr_in loopback(std::uint16_t port)
{
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// Reads until a carriage return; false on end of stream or error.
bool readLine(int fd)
{
    char buffer[256];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            return false;
        // Looking at the newest chunk is enough, since earlier ones held no carriage return. Bytes
        // after it are dropped with the buffer.
        if (std::memchr(buffer, '\r', std::size_t(n)))
            return true;
    }
}

ThreadTimes schedulerTimes(const std::string &path)
{
    ThreadTimes times;
    if (FILE *file = std::fopen(path.c_str(), "r")) {
        unsigned long long running = 0;
        unsigned long long waiting = 0;
        // The first two fields are nanoseconds, so 1500000000 becomes 1.5 seconds. If the file
        // cannot be opened or parsed, both times stay zero.
        if (std::fscanf(file, "%llu %llu", &running, &waiting) == 2)
            times = { double(running) / 1e9, double(waiting) / 1e9 };
        std::fclose(file);
    }
    return times;
}

} // namespace

ThreadTimes threadTimes()
{
    return schedulerTimes("/proc/thread-self/schedstat");
}

MinimalServer::MinimalServer(Closes closes, int threads)
    : m_closes(closes)
    , m_workers(std::size_t(threads))
{
    // Never read: once written it leaves every epoll of the server awake.
    m_wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    for (auto &worker : m_workers) {
        worker.listener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        const int on = 1;
        ::setsockopt(worker.listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        ::setsockopt(worker.listener, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on);
        // The first worker binds port 0 and the kernel picks a free one; getsockname reads it back
        // into m_port, and later workers bind that same number. That works because SO_REUSEPORT is
        // set on each socket before its bind.
        sockaddr_in address = loopback(m_port);
        if (::bind(worker.listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
            || ::listen(worker.listener, 1024) != 0)
            throw std::runtime_error("cannot listen on loopback");
        socklen_t length = sizeof address;
        ::getsockname(worker.listener, reinterpret_cast<sockaddr *>(&address), &length);
        m_port = ntohs(address.sin_port);

        worker.epoll = ::epoll_create1(EPOLL_CLOEXEC);
        epoll_event event {};
        event.events = EPOLLIN;
        event.data.fd = worker.listener;
        ::epoll_ctl(worker.epoll, EPOLL_CTL_ADD, worker.listener, &event);
        event.data.fd = m_wake;
        ::epoll_ctl(worker.epoll, EPOLL_CTL_ADD, m_wake, &event);
    }
    // Started only once every listener is there, so that none misses its share.
    for (auto &worker : m_workers)
        worker.thread = std::thread([this, &worker] { run(worker); });
    // Their times are asked from the start.
    for (const auto &worker : m_workers) {
        // A worker stores its id as the first act of run. Without this wait, threadTimes could
        // build a path with task id 0.
        while (worker.id == 0)
            std::this_thread::yield();
    }
}

MinimalServer::~MinimalServer()
{
    // The flag must be set before the wake-up is written: a worker woken first could find it still
    // false and go round again.
    m_stop = true;
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(m_wake, &one, sizeof one);
    for (auto &worker : m_workers) {
        // Join comes before the closes, because the thread uses its epoll and listener until run
        // returns.
        worker.thread.join();
        ::close(worker.epoll);
        ::close(worker.listener);
    }
    ::close(m_wake);
}

std::vector<ThreadTimes> MinimalServer::threadTimes() const
{
    std::vector<ThreadTimes> times;
    for (const auto &worker : m_workers)
        times.push_back(schedulerTimes("/proc/self/task/" + std::to_string(worker.id) + "/schedstat"));
    return times;
}

void MinimalServer::run(Worker &worker)
{
    // This is the kernel's thread id, which names the directory under /proc/self/task.
    worker.id = int(::gettid());
    // Per connection: whether its reply has gone out.
    std::unordered_map<int, bool> answered;
    epoll_event events[64];
    while (!m_stop) {
        // There is no timeout, so an idle worker sleeps until a connection, data or m_wake. An
        // interrupted wait gives -1; the loop below then does nothing and the stop flag is checked
        // again.
        const int count = ::epoll_wait(worker.epoll, events, 64, -1);
        for (int i = 0; i < count; ++i) {
            const int fd = events[i].data.fd;
            if (fd == m_wake)
                continue;
            if (fd == worker.listener) {
                // The listener is non-blocking, so accepting until failure takes the waiting
                // connections in one wake-up and then returns instead of blocking.
                for (int client;
                     (client = ::accept4(worker.listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC)) >= 0;) {
                    [[maybe_unused]] const auto sent = ::write(client, greeting, sizeof greeting - 1);
                    epoll_event event {};
                    event.events = EPOLLIN;
                    event.data.fd = client;
                    ::epoll_ctl(worker.epoll, EPOLL_CTL_ADD, client, &event);
                    answered[client] = false;
                }
                continue;
            }
            char buffer[512];
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            const bool gone = n == 0 || (n < 0 && errno != EAGAIN);
            if (!gone && !answered[fd] && std::memchr(buffer, '\r', std::size_t(n))) {
                [[maybe_unused]] const auto sent = ::write(fd, reply, sizeof reply - 1);
                answered[fd] = true;
            }
            // In server mode the connection closes right after its reply. In client mode it stays
            // open until a read shows the client has gone, and answered keeps further input from
            // drawing a second reply.
            if (gone || (answered[fd] && m_closes == Closes::server)) {
                ::epoll_ctl(worker.epoll, EPOLL_CTL_DEL, fd, nullptr);
                ::close(fd);
                answered.erase(fd);
            }
        }
    }
    // Connections still open at the stop are known to this worker's map alone, so they are closed
    // here.
    for (const auto &[fd, done] : answered)
        ::close(fd);
}

bool bareExchange(std::uint16_t port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = loopback(port);
    // Each step runs only if the one before succeeded, so the command is not sent until the
    // greeting has arrived. The socket is closed either way.
    bool ok = ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0 && readLine(fd);
    ok = ok && ::write(fd, command, sizeof command - 1) == ssize_t(sizeof command - 1) && readLine(fd);
    ::close(fd);
    return ok;
}

namespace {

using Clock = std::chrono::steady_clock;

// An exchange waits for two lines in turn; greeted tells whether the next carriage return ends the
// greeting or the reply.
struct Exchange {
    Clock::time_point started;
    bool greeted = false;
};

// Reads what is there; true when a carriage return came, false with `failed` on end or error.
bool readAvailable(int fd, bool &failed)
{
    char buffer[256];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0 && std::memchr(buffer, '\r', std::size_t(n)))
            return true;
        if (n > 0)
            continue;
        // EAGAIN means the line is not complete yet and the caller should wait for the next event.
        // End of stream and other errors set failed.
        failed = !(n < 0 && errno == EAGAIN);
        return false;
    }
}

} // namespace

int bareExchangesInFlight(std::uint16_t port, int count, int inFlight, std::vector<double> &micros)
{
    const int epoll = ::epoll_create1(EPOLL_CLOEXEC);
    const sockaddr_in address = loopback(port);
    std::unordered_map<int, Exchange> open;
    int started = 0;
    int finished = 0;
    int failures = 0;
    const auto start = [&] {
        ++started;
        // The clock is read before the socket is made, so the measured time includes creating and
        // connecting it.
        const auto now = Clock::now();
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        const int result = ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address);
        // EINPROGRESS is the normal answer of a non-blocking connect. An immediate failure counts
        // as finished too, so that the main loop can still reach count.
        if (result != 0 && errno != EINPROGRESS) {
            ::close(fd);
            ++failures;
            ++finished;
            return;
        }
        epoll_event event {};
        // Waiting for input suffices because the server speaks first. Epoll reports errors and
        // hang-ups unasked, so a refused connect also wakes the loop, and the read then fails.
        event.events = EPOLLIN;
        event.data.fd = fd;
        ::epoll_ctl(epoll, EPOLL_CTL_ADD, fd, &event);
        open.emplace(fd, Exchange { now, false });
    };
    const auto finish = [&](int fd, bool ok) {
        const auto it = open.find(fd);
        if (ok)
            micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - it->second.started).count());
        ::epoll_ctl(epoll, EPOLL_CTL_DEL, fd, nullptr);
        ::close(fd);
        // The entry must go before start runs: the kernel may reuse the descriptor just closed,
        // and emplace would leave an old entry with that key unchanged.
        open.erase(it);
        failures += ok ? 0 : 1;
        ++finished;
        if (started < count)
            start();
    };
    // With count 10 and inFlight 3, three exchanges start here and each finish starts another
    // until ten have been started.
    while (started < count && int(open.size()) < inFlight)
        start();
    while (finished < count) {
        epoll_event events[64];
        // Five seconds without any event end the run, so a silent server cannot hang it.
        const int ready = ::epoll_wait(epoll, events, 64, 5000);
        if (ready <= 0)
            break;
        for (int i = 0; i < ready; ++i) {
            const int fd = events[i].data.fd;
            auto it = open.find(fd);
            if (it == open.end())
                continue;
            bool failed = false;
            if (!readAvailable(fd, failed)) {
                if (failed)
                    finish(fd, false);
                continue;
            }
            if (it->second.greeted) {
                finish(fd, true);
                continue;
            }
            it->second.greeted = true;
            if (::write(fd, command, sizeof command - 1) != ssize_t(sizeof command - 1))
                finish(fd, false);
        }
    }
    // Entries remain here only when the wait above gave up early.
    for (const auto &entry : open)
        ::close(entry.first);
    ::close(epoll);
    // Exchanges that never finished count as failed: with count 100, 97 finished and 2 of those
    // failed, the result is 2 + 3 = 5.
    return failures + (count - finished);
}

} // namespace bench
