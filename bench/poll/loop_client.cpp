/*
 * Runs a list of exchanges one at a time over non-blocking sockets, driven by a local Qt event
 * loop. Opening a socket arms a notifier, whose event drives the exchange forward; when it ends,
 * the socket is closed and the next one is opened, until the list runs out and the loop quits. One
 * buffer, one descriptor and one notifier are reused throughout, so two exchanges never overlap.
 */
#include "bench/poll/loop_client.h"

#include "bench/poll/bare_client.h"

#include <QEvent>
#include <QEventLoop>
#include <QSocketNotifier>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace bench {
namespace {

class Client;

// Calls the client straight from the event, without the signal.
class Notifier final : public QSocketNotifier {
public:
    Notifier(int fd, Type type, Client &client)
        : QSocketNotifier(fd, type)
        , m_client(client)
    {
    }

protected:
    bool event(QEvent *event) override;

private:
    Client &m_client;
};

class Client {
public:
    explicit Client(const std::vector<LoopExchange> &exchanges)
        : m_exchanges(exchanges)
    {
    }

    int run()
    {
        startNext();
        // When no exchange had to wait, quit() has already run, and it has no effect on a loop not
        // yet started: exec() would then never return.
        if (!m_finished)
            m_loop.exec();
        return m_answered;
    }

    // The socket is ready: a connection ended, a greeting or a reply came.
    void onReady()
    {
        // startNext has already moved m_next past the exchange in progress.
        const LoopExchange &exchange = m_exchanges[m_next - 1];
        if (!exchange.command) {
            int error = 0;
            socklen_t length = sizeof error;
            ::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &length);
            // A refused connection counts as well, since the attempt has ended either way.
            finishExchange(true);
            return;
        }
        const ssize_t got = ::recv(m_fd, m_buffer + m_used, sizeof m_buffer - 1 - m_used, 0);
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        // Zero means the peer closed before a full line came, so the exchange goes unanswered.
        if (got <= 0) {
            finishExchange(false);
            return;
        }
        m_used += std::size_t(got);
        char *end = static_cast<char *>(std::memchr(m_buffer, '\r', m_used));
        if (!end) {
            // 511 bytes without a carriage return fill the buffer, and no further read could
            // complete the line.
            if (m_used == sizeof m_buffer - 1)
                finishExchange(false);
            return;
        }
        *end = '\0';
        // The first line is the greeting and the second the reply, whose content is not checked.
        if (m_greeted) {
            finishExchange(true);
            return;
        }
        m_greeted = true;
        char line[512];
        // Reads the greeting from m_buffer, so it must run before the memmove below overwrites it.
        const int length
            = commandLine(m_buffer, exchange.login, exchange.password, exchange.command, line, sizeof line);
        // Keeps what followed the greeting: with 20 bytes held and the carriage return at index
        // 17, 2 bytes remain.
        m_used -= std::size_t(end + 1 - m_buffer);
        std::memmove(m_buffer, end + 1, m_used);
        // A partial send counts as failure, and MSG_NOSIGNAL keeps a closed peer from raising
        // SIGPIPE.
        if (length < 0 || ::send(m_fd, line, std::size_t(length), MSG_NOSIGNAL) != length)
            finishExchange(false);
    }

private:
    void finishExchange(bool answered)
    {
        // The notifier goes before the descriptor is closed, as the next socket may be given the
        // same number.
        m_notifier.reset();
        ::close(m_fd);
        m_fd = -1;
        m_answered += answered;
        startNext();
    }

    void startNext()
    {
        // Exchanges that end at once are handled by looping, so a long run of them does not deepen
        // the stack.
        while (m_next < m_exchanges.size()) {
            const LoopExchange &exchange = m_exchanges[m_next++];
            sockaddr_in address {};
            address.sin_family = AF_INET;
            address.sin_port = htons(static_cast<unsigned short>(exchange.port));
            if (::inet_pton(AF_INET, exchange.ip, &address.sin_addr) != 1)
                continue;
            m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            if (m_fd < 0)
                continue;
            const int rc = ::connect(m_fd, reinterpret_cast<const sockaddr *>(&address), sizeof address);
            if (rc != 0 && errno != EINPROGRESS) {
                // Refused at once: the attempt has ended.
                ::close(m_fd);
                m_fd = -1;
                // Adds one for a bare connection attempt and nothing for an exchange that had a
                // command to send.
                m_answered += exchange.command == nullptr;
                continue;
            }
            if (!exchange.command && rc == 0) {
                ::close(m_fd);
                m_fd = -1;
                ++m_answered;
                continue;
            }
            m_used = 0;
            m_greeted = false;
            // The server speaks first: the greeting is what says the connection is up.
            m_notifier = std::make_unique<Notifier>(
                m_fd, exchange.command ? QSocketNotifier::Read : QSocketNotifier::Write, *this);
            return;
        }
        m_finished = true;
        m_loop.quit();
    }

    // Held by reference: the caller's list and the strings it points to must outlive the run.
    const std::vector<LoopExchange> &m_exchanges;
    std::size_t m_next = 0;
    int m_answered = 0;
    int m_fd = -1;
    std::unique_ptr<Notifier> m_notifier;
    char m_buffer[512];
    std::size_t m_used = 0;
    bool m_greeted = false;
    bool m_finished = false;
    QEventLoop m_loop;
};

bool Notifier::event(QEvent *event)
{
    // Other event types still need the base class's handling.
    if (event->type() != QEvent::SockAct && event->type() != QEvent::SockClose)
        return QSocketNotifier::event(event);
    // The client may delete this notifier: nothing of it is touched after.
    m_client.onReady();
    return true;
}

} // namespace

int loopPass(const std::vector<LoopExchange> &exchanges)
{
    Client client(exchanges);
    return client.run();
}

} // namespace bench
