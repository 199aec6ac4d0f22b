/*
 * Wraps one non-blocking IPv4 UDP socket. bind stores the handle and the local endpoint once all
 * its steps have succeeded; send and receive then use that handle, and close resets both.
 * Endpoints are kept in host byte order and converted next to the system calls. bind and send
 * return an empty string for success and a reason otherwise, while receive reports a status.
 */
#include "core/datagram_socket.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

namespace core {

namespace {

// strerror_r comes in two shapes; both end up here.
[[maybe_unused]] std::string reasonFrom(int result, const char *buffer)
{
    return result == 0 ? std::string(buffer) : std::string();
}

[[maybe_unused]] std::string reasonFrom(const char *result, const char *)
{
    return result ? std::string(result) : std::string();
}

std::string reason(int error)
{
    char buffer[256] = {};
    // The return type picks the overload: an int comes from the POSIX form, which fills the
    // buffer, a pointer from the GNU form, whose text may lie outside it.
    std::string text = reasonFrom(::strerror_r(error, buffer, sizeof buffer), buffer);
    return text.empty() ? "error " + std::to_string(error) : text;
}

sockaddr_in socketAddress(const Ipv4Endpoint &endpoint)
{
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(endpoint.port);
    address.sin_addr.s_addr = htonl(endpoint.address);
    return address;
}

int openSocket()
{
#ifdef SOCK_NONBLOCK
    // Setting close-on-exec within the call leaves no moment in which another thread's fork and
    // exec could pass the descriptor on.
    return ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_UDP);
#else
    const int fd = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (fd >= 0
        && (::fcntl(fd, F_SETFD, FD_CLOEXEC) != 0 || ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK) != 0)) {
        ::close(fd);
        return -1;
    }
    return fd;
#endif
}

bool setFlag(int fd, int option)
{
    const int on = 1;
    return ::setsockopt(fd, SOL_SOCKET, option, &on, sizeof on) == 0;
}

} // namespace

std::string DatagramSocket::bind(const Ipv4Endpoint &local, Sharing sharing)
{
    // The earlier socket goes first, so a bind that fails leaves the object closed rather than on
    // its old address.
    close();
    const int fd = openSocket();
    if (fd < 0)
        return reason(errno);
    // Linux shares a UDP port between sockets that all set SO_REUSEADDR; the BSDs and macOS need
    // SO_REUSEPORT for that, which on Linux would spread the datagrams over the sockets instead.
#if defined(SO_REUSEPORT) && !defined(__linux__)
    constexpr int shareOption = SO_REUSEPORT;
#else
    constexpr int shareOption = SO_REUSEADDR;
#endif
    if (!setFlag(fd, SO_BROADCAST) || (sharing == Sharing::shared && !setFlag(fd, shareOption))) {
        // Saved first because close may overwrite errno.
        const int error = errno;
        ::close(fd);
        return reason(error);
    }
    const sockaddr_in address = socketAddress(local);
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        const int error = errno;
        ::close(fd);
        return reason(error);
    }
    // Reads back what was really bound: with port 0 the system picks a free port, and m_local must
    // hold that one.
    sockaddr_in bound {};
    socklen_t length = sizeof bound;
    if (::getsockname(fd, reinterpret_cast<sockaddr *>(&bound), &length) != 0) {
        const int error = errno;
        ::close(fd);
        return reason(error);
    }
    m_handle = fd;
    m_local = { ntohl(bound.sin_addr.s_addr), ntohs(bound.sin_port) };
    return {};
}

void DatagramSocket::close()
{
    // The handle is cleared as it is closed, so a second close does nothing and cannot hit a
    // descriptor number reused elsewhere.
    if (m_handle != socketio::noHandle)
        ::close(int(std::exchange(m_handle, socketio::noHandle)));
    m_local = {};
}

std::string DatagramSocket::send(const char *data, std::size_t size, const Ipv4Endpoint &target)
{
    if (m_handle == socketio::noHandle)
        return "the socket is not open";
    const sockaddr_in address = socketAddress(target);
    ssize_t sent = -1;
    // A signal can interrupt the call before anything is sent; the datagram is then tried again
    // instead of being reported as failed.
    do {
        sent = ::sendto(int(m_handle), data, size, 0, reinterpret_cast<const sockaddr *>(&address), sizeof address);
    } while (sent < 0 && errno == EINTR);
    if (sent < 0)
        return reason(errno);
    // A datagram leaves whole or not at all.
    return std::size_t(sent) == size ? std::string() : std::string("the datagram was cut short");
}

DatagramSocket::Received DatagramSocket::receive(char *buffer, std::size_t capacity)
{
    Received received;
    if (m_handle == socketio::noHandle)
        return received;
    sockaddr_in sender {};
    iovec part { buffer, capacity };
    msghdr message {};
    // recvmsg is given the sender and buffer through this header because it also returns flags,
    // which tell whether the datagram was longer than the buffer.
    message.msg_name = &sender;
    message.msg_namelen = sizeof sender;
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    ssize_t size = -1;
    do {
        size = ::recvmsg(int(m_handle), &message, 0);
    } while (size < 0 && errno == EINTR);
    if (size < 0) {
        // An empty queue is normal on a non-blocking socket, so it is told apart from a real
        // failure.
        received.status = errno == EAGAIN || errno == EWOULDBLOCK ? ReceiveStatus::nothing : ReceiveStatus::failed;
        return received;
    }
    // A size of 0 also lands here: UDP allows a datagram without payload, and it does not mean the
    // end of a stream.
    received.status = ReceiveStatus::datagram;
    received.size = std::min(std::size_t(size), capacity);
    received.truncated = (message.msg_flags & MSG_TRUNC) != 0;
    // The sender keeps its default value unless the system filled in a complete IPv4 address.
    if (message.msg_namelen >= sizeof sender && sender.sin_family == AF_INET)
        received.sender = { ntohl(sender.sin_addr.s_addr), ntohs(sender.sin_port) };
    return received;
}

} // namespace core
