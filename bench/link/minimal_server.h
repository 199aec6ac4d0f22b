#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

namespace bench {

// The least a projector does, on its own thread with epoll: greet, read one command line, answer
// one line. It either hangs up after answering or waits for the client to hang up first.
class MinimalServer {
public:
    enum class Closes { server, client };

    explicit MinimalServer(Closes closes);
    ~MinimalServer();

    MinimalServer(const MinimalServer &) = delete;
    MinimalServer &operator=(const MinimalServer &) = delete;

    std::uint16_t port() const { return m_port; }

private:
    void run();

    Closes m_closes;
    int m_listener = -1;
    int m_epoll = -1;
    int m_wake = -1;
    std::uint16_t m_port = 0;
    std::atomic<bool> m_stop { false };
    std::thread m_thread;
};

// One exchange with plain blocking calls: the floor any client can reach. Returns false on failure.
bool bareExchange(std::uint16_t port);

// `count` exchanges kept `inFlight` at a time by one thread with non-blocking sockets and epoll:
// the floor for a client with many exchanges open. Returns how many failed.
int bareExchangesInFlight(std::uint16_t port, int count, int inFlight);

} // namespace bench
