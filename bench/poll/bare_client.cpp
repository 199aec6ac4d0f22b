#include "bench/poll/bare_client.h"

#include <QCryptographicHash>
#include <QRegularExpression>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace bench {
namespace {

class Socket {
public:
    Socket()
        : m_fd(::socket(AF_INET, SOCK_STREAM, 0))
    {
    }
    ~Socket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Socket(const Socket &) = delete;
    Socket &operator=(const Socket &) = delete;

    bool connectTo(const QString &ip, int port)
    {
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons(quint16(port));
        if (::inet_pton(AF_INET, ip.toLatin1().constData(), &address.sin_addr) != 1)
            return false;
        if (::connect(m_fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
            return false;
        const int one = 1;
        ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        return true;
    }

    // One line up to a carriage return.
    bool readLine(QByteArray &line)
    {
        while (true) {
            const qsizetype end = m_buffer.indexOf('\r');
            if (end >= 0) {
                line = m_buffer.left(end);
                m_buffer.remove(0, end + 1);
                return true;
            }
            char chunk[512];
            const ssize_t got = ::recv(m_fd, chunk, sizeof chunk, 0);
            if (got <= 0)
                return false;
            m_buffer.append(chunk, got);
        }
    }

    bool send(const QByteArray &bytes)
    {
        return ::send(m_fd, bytes.constData(), size_t(bytes.size()), 0) == bytes.size();
    }

private:
    int m_fd;
    QByteArray m_buffer;
};

} // namespace

QByteArray bareExchange(
    const QString &ip, int port, const QString &login, const QString &password, const QByteArray &command)
{
    Socket socket;
    QByteArray greeting;
    if (!socket.connectTo(ip, port) || !socket.readLine(greeting))
        return {};
    QByteArray prefix = "00";
    static const QRegularExpression challenge(QStringLiteral("NTCONTROL\\s1\\s([0-9a-fA-F]{8})"));
    const auto match = challenge.match(QString::fromLatin1(greeting));
    if (match.hasMatch()) {
        const QByteArray proof = (login + u':' + password + u':' + match.captured(1)).toUtf8();
        prefix = QCryptographicHash::hash(proof, QCryptographicHash::Md5).toHex() + prefix;
    }
    QByteArray reply;
    if (!socket.send(prefix + command + '\r') || !socket.readLine(reply))
        return {};
    reply = reply.trimmed();
    return reply.startsWith("00") && reply.size() > 2 ? reply.mid(2) : reply;
}

bool bareConnect(const QString &ip, int port)
{
    Socket socket;
    return socket.connectTo(ip, port);
}

} // namespace bench
