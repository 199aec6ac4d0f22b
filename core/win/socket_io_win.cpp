/*
 * Opens, polls, reads, writes and closes non-blocking TCP sockets over Winsock. startConnect hands
 * back a handle that is either connected or pending; a pending one is put to connectState until it
 * settles, and then receiveSome and sendSome move the bytes. Winsock's error codes are folded into
 * a few status values, and the caller owns the handle until closeSocket.
 */
#include "core/socket_io.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstring>

namespace core::socketio {

namespace {

// Winsock needs starting once per process before the first socket; it stays up until exit.
bool winsockReady()
{
    static const bool ready = [] {
        WSADATA data;
        return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return ready;
}

SOCKET toSocket(Handle handle)
{
    return static_cast<SOCKET>(handle);
}

int fillAddress(const Endpoint &endpoint, sockaddr_storage &storage)
{
    storage = {};
    if (endpoint.ipv6) {
        auto &address = reinterpret_cast<sockaddr_in6 &>(storage);
        address.sin6_family = AF_INET6;
        address.sin6_port = ::htons(endpoint.port);
        std::memcpy(&address.sin6_addr, endpoint.address.data(), 16);
        address.sin6_scope_id = endpoint.scopeId;
        return int(sizeof address);
    }
    auto &address = reinterpret_cast<sockaddr_in &>(storage);
    address.sin_family = AF_INET;
    address.sin_port = ::htons(endpoint.port);
    // An IPv4 address sits in the first four bytes, already in network order like the IPv6 one, so
    // only the port is converted.
    std::memcpy(&address.sin_addr, endpoint.address.data(), 4);
    return int(sizeof address);
}

// A write after this side has shut down; a reset or an abort is a failure: the peer will never answer.
bool isPeerGone(int error)
{
    return error == WSAESHUTDOWN;
}

} // namespace

Opened startConnect(const Endpoint &endpoint)
{
    if (!winsockReady())
        return {};
    sockaddr_storage storage;
    const int length = fillAddress(endpoint, storage);
    // Not inherited: a child process holding it would keep the connection open after it is closed here.
    const SOCKET socket = ::WSASocketW(
        storage.ss_family, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
    if (socket == INVALID_SOCKET)
        return {};
    // Must come before connect, which would otherwise block the caller until the peer answers or
    // the attempt times out.
    u_long nonBlocking = 1;
    if (::ioctlsocket(socket, FIONBIO, &nonBlocking) != 0) {
        ::closesocket(socket);
        return {};
    }
    const Handle handle = static_cast<Handle>(socket);
    if (::connect(socket, reinterpret_cast<const sockaddr *>(&storage), length) == 0)
        return { handle, ConnectState::connected };
    if (::WSAGetLastError() == WSAEWOULDBLOCK)
        return { handle, ConnectState::pending };
    ::closesocket(socket);
    return {};
}

ConnectState connectState(Handle handle)
{
    const SOCKET socket = toSocket(handle);
    int error = 0;
    int length = int(sizeof error);
    // A failed connect leaves its code in SO_ERROR. Zero alone does not tell a finished connect
    // from one still under way, so getpeername decides that below.
    if (::getsockopt(socket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char *>(&error), &length) != 0 || error != 0)
        return ConnectState::failed;
    sockaddr_storage peer;
    length = int(sizeof peer);
    if (::getpeername(socket, reinterpret_cast<sockaddr *>(&peer), &length) == 0)
        return ConnectState::connected;
    return ::WSAGetLastError() == WSAENOTCONN ? ConnectState::pending : ConnectState::failed;
}

IoResult receiveSome(Handle handle, char *buffer, std::size_t capacity)
{
    // The capacity must be from 1 to INT_MAX: with 0, recv returns 0 and an open connection would
    // read as closed.
    const int n = ::recv(toSocket(handle), buffer, int(capacity), 0);
    if (n > 0)
        return { IoStatus::done, std::size_t(n) };
    if (n == 0)
        return { IoStatus::closed, 0 };
    const int error = ::WSAGetLastError();
    if (error == WSAEWOULDBLOCK || error == WSAEINTR)
        return { IoStatus::wouldBlock, 0 };
    // A reset or any other read error ends the wait at once.
    return { IoStatus::failed, 0 };
}

IoResult sendSome(Handle handle, const char *data, std::size_t size)
{
    const int n = ::send(toSocket(handle), data, int(size), 0);
    // A send may take only part, say 1000 of 4000 bytes; the caller must offer the rest again.
    if (n >= 0)
        return { IoStatus::done, std::size_t(n) };
    const int error = ::WSAGetLastError();
    if (error == WSAEWOULDBLOCK || error == WSAEINTR)
        return { IoStatus::wouldBlock, 0 };
    return { isPeerGone(error) ? IoStatus::closed : IoStatus::failed, 0 };
}

void closeSocket(Handle handle)
{
    // The handle comes by value: the caller's copy keeps its number, which Windows may give to
    // another socket.
    if (handle != noHandle)
        ::closesocket(toSocket(handle));
}

} // namespace core::socketio
