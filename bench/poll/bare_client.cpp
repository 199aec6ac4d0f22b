/*
 * A blocking client makes one exchange per connection: it connects, reads the greeting, builds the
 * command line from it, sends that and reads one reply line. Connection owns the socket and any
 * bytes received beyond the current line, and its destructor closes the socket on every return
 * path. The greeting decides whether an MD5 digest goes before the command. Failures come back as
 * -1 or false.
 */
#include "bench/poll/bare_client.h"

// The one-shot MD5 hashes on the stack; the digest API allocates a context per call, which a
// floor must not count.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/md5.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace bench {
namespace {

constexpr std::size_t lineCapacity = 512;

struct Connection {
    int fd = -1;
    char buffer[lineCapacity];
    std::size_t used = 0;

    ~Connection()
    {
        if (fd >= 0)
            ::close(fd);
    }

    bool open(const char *ip, int port)
    {
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<unsigned short>(port));
        if (::inet_pton(AF_INET, ip, &address.sin_addr) != 1)
            return false;
        // Nothing but the socket and the connection: the one line sent goes out at once anyway,
        // since nothing sent before it waits for an acknowledgement.
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        return fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    }

    // One line up to a carriage return, copied into `line` with a terminating zero; its length or -1.
    int readLine(char *line, std::size_t capacity)
    {
        for (;;) {
            // The buffer is searched before receiving, as one recv may bring more than a line.
            // With "AB\rCD" buffered, the line is "AB", used drops from 5 to 2 and "CD" moves to
            // the front for the next call.
            if (void *end = std::memchr(buffer, '\r', used)) {
                const std::size_t length = std::size_t(static_cast<char *>(end) - buffer);
                if (length >= capacity)
                    return -1;
                std::memcpy(line, buffer, length);
                line[length] = '\0';
                used -= length + 1;
                std::memmove(buffer, buffer + length + 1, used);
                return int(length);
            }
            // A full buffer without a carriage return can never yield a line, and there is no room
            // left to receive into.
            if (used == sizeof buffer)
                return -1;
            const ssize_t got = ::recv(fd, buffer + used, sizeof buffer - used, 0);
            if (got <= 0)
                return -1;
            used += std::size_t(got);
        }
    }
};

bool isHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The eight challenge digits after "NTCONTROL 1 ", or null.
const char *challengeOf(const char *greeting)
{
    const char *at = std::strstr(greeting, "NTCONTROL 1 ");
    if (!at)
        return nullptr;
    at += 12;
    for (int i = 0; i < 8; ++i) {
        // A terminating zero is not a hex digit, so a greeting cut short returns here before
        // anything past its end is read.
        if (!isHex(at[i]))
            return nullptr;
    }
    return at;
}

} // namespace

int commandLine(const char *greeting, const char *login, const char *password, const char *command, char *line,
    std::size_t capacity)
{
    std::size_t length = 0;
    if (const char *challenge = challengeOf(greeting)) {
        char proof[256];
        // The challenge points into the greeting and does not end after its digits, so the
        // precision limits it to eight characters.
        const int proofLength = std::snprintf(proof, sizeof proof, "%s:%s:%.8s", login, password, challenge);
        unsigned char digest[MD5_DIGEST_LENGTH];
        // The capacity test covers the 32 hex characters written below without further checks.
        if (proofLength < 0 || std::size_t(proofLength) >= sizeof proof || capacity < 2 * MD5_DIGEST_LENGTH
            || !MD5(reinterpret_cast<const unsigned char *>(proof), std::size_t(proofLength), digest))
            return -1;
        static const char digits[] = "0123456789abcdef";
        for (std::size_t i = 0; i < MD5_DIGEST_LENGTH; ++i) {
            // The high half goes first: byte 0x3f becomes "3" and then "f".
            line[length++] = digits[digest[i] >> 4];
            line[length++] = digits[digest[i] & 0xf];
        }
    }
    // For "QPW" this appends the six bytes "00QPW\r": at the start of the line without a
    // challenge, after the digest with one, 38 bytes in all.
    const int written = std::snprintf(line + length, capacity - length, "00%s\r", command);
    // snprintf returns the length it needed, not what fitted. Equality fails too, because the
    // terminating zero would have displaced the carriage return.
    if (written < 0 || length + std::size_t(written) >= capacity)
        return -1;
    return int(length + std::size_t(written));
}

int bareExchange(const char *ip, int port, const char *login, const char *password, const char *command, char *reply,
    std::size_t replyCapacity)
{
    Connection connection;
    char greeting[lineCapacity];
    if (!connection.open(ip, port) || connection.readLine(greeting, sizeof greeting) < 0)
        return -1;
    char line[lineCapacity];
    const int length = commandLine(greeting, login, password, command, line, sizeof line);
    // MSG_NOSIGNAL turns a write to a closed connection into an error return instead of a SIGPIPE
    // that could end the process.
    if (length < 0 || ::send(connection.fd, line, std::size_t(length), MSG_NOSIGNAL) != length)
        return -1;
    char answer[lineCapacity];
    const int answerLength = connection.readLine(answer, sizeof answer);
    if (answerLength < 0)
        return -1;
    const char *text = answer;
    // The leading "00" is dropped only when something follows: "00001" becomes "001", while a bare
    // "00" stays whole.
    if (answerLength > 2 && text[0] == '0' && text[1] == '0')
        text += 2;
    const std::size_t size = std::strlen(text);
    // The reply needs room for its terminating zero as well, which the copy below includes.
    if (size >= replyCapacity)
        return -1;
    std::memcpy(reply, text, size + 1);
    return int(size);
}

bool bareConnect(const char *ip, int port)
{
    Connection connection;
    return connection.open(ip, port);
}

} // namespace bench
