#pragma once

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace bench {

// What the scheduler says of a thread: its time on a CPU, and its time ready to run but waiting
// for one (what other load on the machine took from it).
struct ThreadTimes {
    double cpuSeconds = 0;
    double waitedSeconds = 0;
};

// Of the calling thread; zeros where the system does not tell.
ThreadTimes threadTimes();

// The least a projector does, with epoll: greet, read one command line, answer one line. It either
// hangs up after answering or waits for the client to hang up first. It runs on threads of its own,
// each with its own listener on the same port (the kernel spreads the connections over them), so
// that a client with many exchanges in flight is not held back by the server.
class MinimalServer {
public:
    enum class Closes { server, client };

    explicit MinimalServer(Closes closes, int threads = 1);
    ~MinimalServer();

    MinimalServer(const MinimalServer &) = delete;
    MinimalServer &operator=(const MinimalServer &) = delete;

    std::uint16_t port() const { return m_port; }
    // Each of its threads' times so far: against the wall time of a phase, how busy it was and
    // how long it was kept from running.
    std::vector<ThreadTimes> threadTimes() const;

private:
    struct Worker {
        int listener = -1;
        int epoll = -1;
        std::atomic<int> id { 0 };
        std::thread thread;
    };
    void run(Worker &worker);

    Closes m_closes;
    int m_wake = -1;
    std::uint16_t m_port = 0;
    std::atomic<bool> m_stop { false };
    std::vector<Worker> m_workers;
};

// One exchange with plain blocking calls: the floor any client can reach. Returns false on failure.
bool bareExchange(std::uint16_t port);

// `count` exchanges kept `inFlight` at a time by one thread with non-blocking sockets and epoll:
// the floor for a client with many exchanges open. A finished exchange starts the next one at
// once, as a caller awaiting exchanges in a loop does. Adds the time of each exchange, from its
// socket to its reply, to `micros`; returns how many failed.
int bareExchangesInFlight(std::uint16_t port, int count, int inFlight, std::vector<double> &micros);

} // namespace bench
