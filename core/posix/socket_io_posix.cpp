#include "core/socket_io.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace core::socketio {

namespace {

socklen_t fillAddress(const Endpoint &endpoint, sockaddr_storage &storage)
{
    storage = {};
    if (endpoint.ipv6) {
        auto &address = reinterpret_cast<sockaddr_in6 &>(storage);
        address.sin6_family = AF_INET6;
        address.sin6_port = htons(endpoint.port);
        std::memcpy(&address.sin6_addr, endpoint.address.data(), 16);
        address.sin6_scope_id = endpoint.scopeId;
        return sizeof address;
    }
    auto &address = reinterpret_cast<sockaddr_in &>(storage);
    address.sin_family = AF_INET;
    address.sin_port = htons(endpoint.port);
    std::memcpy(&address.sin_addr, endpoint.address.data(), 4);
    return sizeof address;
}

int openSocket(int family)
{
#ifdef SOCK_NONBLOCK
    return ::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
#else
    const int fd = ::socket(family, SOCK_STREAM, IPPROTO_TCP);
    if (fd >= 0) {
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
#ifdef SO_NOSIGPIPE
        const int on = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_NOSIGPIPE, &on, sizeof on);
#endif
    }
    return fd;
#endif
}

bool isWouldBlock(int error)
{
    return error == EAGAIN || error == EWOULDBLOCK || error == EINTR;
}

// A write after the peer has ended the stream: not a failure of its own, the reply wait decides.
// A reset is one (ECONNRESET): the peer will never answer.
bool isPeerGone(int error)
{
    return error == EPIPE;
}

} // namespace

Opened startConnect(const Endpoint &endpoint)
{
    sockaddr_storage storage;
    const socklen_t length = fillAddress(endpoint, storage);
    const int fd = openSocket(storage.ss_family);
    if (fd < 0)
        return {};
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&storage), length) == 0)
        return { fd, ConnectState::connected };
    // An interrupted connect goes on by itself, like one in progress.
    if (errno == EINPROGRESS || errno == EINTR) {
        // A connection on this machine is already complete here: then there is nothing to wait for,
        // which saves a notifier and a pass of the event loop.
        sockaddr_storage peer;
        socklen_t peerLength = sizeof peer;
        if (::getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &peerLength) == 0)
            return { fd, ConnectState::connected };
        return { fd, ConnectState::pending };
    }
    ::close(fd);
    return {};
}

ConnectState connectState(Handle handle)
{
    // Asked only once the socket was reported ready, which a pending attempt never is: the
    // attempt has ended, and its error says how.
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(int(handle), SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0)
        return ConnectState::failed;
    return ConnectState::connected;
}

IoResult receiveSome(Handle handle, char *buffer, std::size_t capacity)
{
    const ssize_t n = ::recv(int(handle), buffer, capacity, 0);
    if (n > 0)
        return { IoStatus::done, std::size_t(n) };
    if (n == 0)
        return { IoStatus::closed, 0 };
    if (isWouldBlock(errno))
        return { IoStatus::wouldBlock, 0 };
    // A reset or any other read error ends the wait at once.
    return { IoStatus::failed, 0 };
}

IoResult sendSome(Handle handle, const char *data, std::size_t size)
{
#ifdef MSG_NOSIGNAL
    constexpr int flags = MSG_NOSIGNAL; // a peer that has gone must not kill the process
#else
    constexpr int flags = 0;
#endif
    const ssize_t n = ::send(int(handle), data, size, flags);
    if (n >= 0)
        return { IoStatus::done, std::size_t(n) };
    if (isWouldBlock(errno))
        return { IoStatus::wouldBlock, 0 };
    return { isPeerGone(errno) ? IoStatus::closed : IoStatus::failed, 0 };
}

void closeSocket(Handle handle)
{
    if (handle != noHandle)
        ::close(int(handle));
}

} // namespace core::socketio
