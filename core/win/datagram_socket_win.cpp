/*
 * Implements the IPv4 UDP socket on Winsock. bind() must succeed before send() or receive() can do
 * anything; it sets up a fresh non-blocking socket and stores the handle and local address only
 * once every step has worked, so a failure leaves the object closed. Errors travel back as text,
 * with an empty string meaning success, while receive() reports through a status instead.
 * Addresses and ports are in host byte order on the caller's side and are swapped at the system
 * calls.
 */
#include "core/datagram_socket.h"
#include "core/win/winsock.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <mstcpip.h>
#include <windows.h>

#include <climits>
#include <utility>

// Not declared by every tool chain's headers.
#ifndef SIO_UDP_CONNRESET
#define SIO_UDP_CONNRESET _WSAIOW(IOC_VENDOR, 12)
#endif

namespace core {

namespace {

SOCKET toSocket(socketio::Handle handle)
{
    return static_cast<SOCKET>(handle);
}

// The system's text for a Winsock error, in UTF-8, without the line break it ends with.
std::string reason(int error)
{
    wchar_t *text = nullptr;
    // With ALLOCATE_BUFFER the system allocates the text and stores its address through this
    // argument, hence the cast of a pointer to the pointer. The buffer must be released with
    // LocalFree.
    const DWORD length
        = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
            nullptr, DWORD(error), 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    std::string utf8;
    if (length > 0 && text) {
        // The first conversion only measures; the second fills a string of exactly that size. As
        // the length is passed in, no terminating zero is counted.
        const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, int(length), nullptr, 0, nullptr, nullptr);
        if (size > 0) {
            utf8.resize(std::size_t(size));
            ::WideCharToMultiByte(CP_UTF8, 0, text, int(length), utf8.data(), size, nullptr, nullptr);
        }
    }
    if (text)
        ::LocalFree(text);
    while (!utf8.empty() && (utf8.back() == '\n' || utf8.back() == '\r' || utf8.back() == ' '))
        utf8.pop_back();
    // A code the system has no text for still gives a non-empty result, because callers read an
    // empty string as success.
    return utf8.empty() ? "error " + std::to_string(error) : utf8;
}

sockaddr_in socketAddress(const Ipv4Endpoint &endpoint)
{
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = ::htons(endpoint.port);
    address.sin_addr.s_addr = ::htonl(endpoint.address);
    return address;
}

bool setFlag(SOCKET socket, int option)
{
    const BOOL on = TRUE;
    return ::setsockopt(socket, SOL_SOCKET, option, reinterpret_cast<const char *>(&on), int(sizeof on)) == 0;
}

std::string failWith(SOCKET socket)
{
    // Read before the socket is closed, since closesocket() may replace the thread's last error.
    const int error = ::WSAGetLastError();
    ::closesocket(socket);
    return reason(error);
}

} // namespace

std::string DatagramSocket::bind(const Ipv4Endpoint &local, Sharing sharing)
{
    // Binding again drops the earlier socket first, even if the new attempt then fails.
    close();
    if (!win::winsockReady())
        return reason(::WSAGetLastError());
    // Not inherited: a child process holding it would keep the port taken after it is closed here.
    const SOCKET socket
        = ::WSASocketW(AF_INET, SOCK_DGRAM, IPPROTO_UDP, nullptr, 0, WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
    if (socket == INVALID_SOCKET)
        return reason(::WSAGetLastError());
    // Makes receive() return at once when no datagram is waiting, instead of blocking the caller.
    u_long nonBlocking = 1;
    if (::ioctlsocket(socket, FIONBIO, &nonBlocking) != 0)
        return failWith(socket);
    // A datagram sent to a port nobody listens on would otherwise fail the next receive with a
    // reset, although the datagrams waiting behind it are fine.
    BOOL reportResets = FALSE;
    DWORD returned = 0;
    if (::WSAIoctl(socket, SIO_UDP_CONNRESET, &reportResets, DWORD(sizeof reportResets), nullptr, 0, &returned, nullptr,
            nullptr)
        != 0)
        return failWith(socket);
    // The sharing option has to be set before bind(), because that is when the system decides
    // whether the port may be taken.
    if (!setFlag(socket, SO_BROADCAST) || (sharing == Sharing::shared && !setFlag(socket, SO_REUSEADDR)))
        return failWith(socket);
    const sockaddr_in address = socketAddress(local);
    if (::bind(socket, reinterpret_cast<const sockaddr *>(&address), int(sizeof address)) != 0)
        return failWith(socket);
    // Asks for the address actually bound: with port 0 the system picks a free port, known only
    // now.
    sockaddr_in bound {};
    int length = int(sizeof bound);
    if (::getsockname(socket, reinterpret_cast<sockaddr *>(&bound), &length) != 0)
        return failWith(socket);
    m_handle = static_cast<socketio::Handle>(socket);
    m_local = { ::ntohl(bound.sin_addr.s_addr), ::ntohs(bound.sin_port) };
    return {};
}

void DatagramSocket::close()
{
    // The handle is cleared in the same step that hands it over, so a second close() does nothing.
    if (m_handle != socketio::noHandle)
        ::closesocket(toSocket(std::exchange(m_handle, socketio::noHandle)));
    m_local = {};
}

std::string DatagramSocket::send(const char *data, std::size_t size, const Ipv4Endpoint &target)
{
    if (m_handle == socketio::noHandle)
        return "the socket is not open";
    // sendto() takes the length as an int, so a larger size is refused here before the cast could
    // change it.
    if (size > std::size_t(INT_MAX))
        return reason(WSAEMSGSIZE);
    const sockaddr_in address = socketAddress(target);
    const int sent = ::sendto(
        toSocket(m_handle), data, int(size), 0, reinterpret_cast<const sockaddr *>(&address), int(sizeof address));
    if (sent == SOCKET_ERROR)
        return reason(::WSAGetLastError());
    // A datagram leaves whole or not at all.
    return std::size_t(sent) == size ? std::string() : std::string("the datagram was cut short");
}

DatagramSocket::Received DatagramSocket::receive(char *buffer, std::size_t capacity)
{
    Received received;
    if (m_handle == socketio::noHandle)
        return received;
    // Capped for the same int limit; a larger buffer is simply not used beyond INT_MAX bytes.
    const int room = capacity > std::size_t(INT_MAX) ? INT_MAX : int(capacity);
    sockaddr_in sender {};
    int senderLength = int(sizeof sender);
    const int size
        = ::recvfrom(toSocket(m_handle), buffer, room, 0, reinterpret_cast<sockaddr *>(&sender), &senderLength);
    if (size == SOCKET_ERROR) {
        const int error = ::WSAGetLastError();
        // An empty queue or an interrupted call is no failure, so it gets its own status.
        if (error == WSAEWOULDBLOCK || error == WSAEINTR) {
            received.status = ReceiveStatus::nothing;
            return received;
        }
        // Winsock fills the buffer with the start of a datagram that does not fit, and drops the rest.
        if (error != WSAEMSGSIZE)
            return received;
        // The call returned SOCKET_ERROR rather than a length, so the size is taken from the room
        // offered: with 1500 bytes of room and a 2000-byte datagram, size is 1500 and truncated is
        // set.
        received.size = std::size_t(room);
        received.truncated = true;
    } else {
        received.size = std::size_t(size);
    }
    received.status = ReceiveStatus::datagram;
    // The sender is filled in only when the system wrote a whole IPv4 address; otherwise it keeps
    // its initial value.
    if (senderLength >= int(sizeof sender) && sender.sin_family == AF_INET)
        received.sender = { ::ntohl(sender.sin_addr.s_addr), ::ntohs(sender.sin_port) };
    return received;
}

} // namespace core
