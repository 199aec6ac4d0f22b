/*
 * Wakes a computer by sending its MAC, wrapped in a magic packet, to broadcast addresses over UDP.
 * sendWakeOnLan first normalizes the MAC, then looks for a local adapter whose subnet holds the
 * computer's address; that adapter decides both the broadcast targets and the address the socket
 * binds to. Targets travel as dotted text between the helpers and as numbers to the socket. The
 * adapter listing is cached by age on the monotonic clock, so waking several computers in a row
 * need not list the adapters each time.
 */
#include "computers/wake_on_lan_service.h"

#include "core/clock.h"
#include "core/ipv4_number.h"

#include "platform/race.h"

#include <QHostAddress>
#include <QUdpSocket>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace computers {

namespace {

constexpr qsizetype macBytes = 6;
constexpr int macRepeats = 16;

// The host part of an IPv4 prefix, /24 giving 8 bits. Prefixes outside 1 to 31 describe no subnet
// to broadcast in, so the caller's fallback stands in for them.
int hostBitsOr(int prefixLength, int fallback)
{
    return prefixLength >= 1 && prefixLength <= 31 ? 32 - prefixLength : fallback;
}

// A number with its lowest `count` bits set: 8 gives 255. Shifting a 32-bit value by 32 is
// undefined in C++, hence the separate case.
quint32 lowBits(int count)
{
    return count >= 32 ? 0xffffffffu : (quint32(1) << count) - 1;
}

QString dotted(quint32 address)
{
    return QHostAddress(address).toString();
}

// A mask the system did not give counts as a /24.
int prefixOf(const core::NetworkAdapter &adapter)
{
    return adapter.ipv4.isEmpty() ? 24 : adapter.address().prefixLength.value_or(24);
}

class UdpWakeSocket final : public WakeSocket {
public:
    bool bind(std::optional<quint32> adapter) override
    {
        // Qt's UDP sockets may broadcast from the start.
        if (adapter && m_socket.bind(QHostAddress(*adapter), 0))
            return true;
        // Also reached when the adapter's own address could not be bound; the system then picks
        // the way out.
        return m_socket.bind(QHostAddress(QHostAddress::AnyIPv4), 0);
    }

    QString send(const QByteArray &datagram, quint32 target, quint16 port) override
    {
        if (m_socket.writeDatagram(datagram, QHostAddress(target), port) == datagram.size())
            return {};
        const QString reason = m_socket.errorString();
        // An empty string means success to the caller, so a failure without a system text still
        // needs words.
        return reason.isEmpty() ? u"not sent"_s : reason;
    }

private:
    QUdpSocket m_socket;
};

} // namespace

std::unique_ptr<WakeSocket> udpWakeSocket()
{
    return std::make_unique<UdpWakeSocket>();
}

// Everything but hexadecimal digits is skipped, so separators may stand anywhere; 11 or 13 digits
// are refused.
std::optional<QString> normalizeMac(const QString &text)
{
    QString digits;
    for (const QChar c : text.toUpper()) {
        if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F'))
            digits.append(c);
    }
    if (digits.size() != 2 * macBytes)
        return std::nullopt;
    QStringList pairs;
    for (qsizetype i = 0; i < digits.size(); i += 2)
        pairs << digits.mid(i, 2);
    return pairs.join(u':');
}

// The result is 6 + 16 * 6 = 102 bytes. The text is not checked here, so pass only what
// normalizeMac returned.
QByteArray buildMagicPacket(const QString &mac)
{
    QByteArray address;
    for (const QString &part : mac.split(u':'))
        address.append(char(part.toUInt(nullptr, 16)));
    QByteArray packet(macBytes, char(0xff));
    for (int i = 0; i < macRepeats; ++i)
        packet.append(address);
    return packet;
}

QStringList wakeBroadcastTargets(const QString &ip, const std::optional<core::NetworkAdapter> &adapter)
{
    QStringList targets;
    if (const auto value = core::parseIpv4ToInt(ip)) {
        // A /24 when the prefix is unusable; finding the adapter takes such a prefix as /8.
        const int hostBits = hostBitsOr(adapter ? prefixOf(*adapter) : 24, 8);
        targets << dotted(*value | lowBits(hostBits));
    }
    const QString limited = u"255.255.255.255"_s;
    if (!targets.contains(limited))
        targets << limited;
    return targets;
}

// An empty `makeSocket` falls back to the UDP socket, since calling an empty std::function throws.
// The clock is kept by reference and must outlive the service.
WakeOnLanService::WakeOnLanService(
    const core::Clock &clock, InterfaceLister listInterfaces, WakeSettings settings, MakeSocket makeSocket)
    : m_clock(clock)
    , m_listInterfaces(std::move(listInterfaces))
    , m_settings(settings)
    , m_makeSocket(makeSocket ? std::move(makeSocket) : MakeSocket(udpWakeSocket))
{
}

QList<core::NetworkAdapter> WakeOnLanService::cachedLocalInterfaces()
{
    const qint64 now = m_clock.monotonicMs();
    if (!m_cached.isEmpty() && now - m_cachedAtMs < m_settings.interfaceCacheAge.count())
        return m_cached;
    const QList<core::NetworkAdapter> listed = m_listInterfaces ? m_listInterfaces() : QList<core::NetworkAdapter> {};
    // An empty listing is returned but leaves the older cache and its time alone, so the next call
    // lists again.
    if (!listed.isEmpty()) {
        m_cached = listed;
        m_cachedAtMs = now;
    }
    return listed;
}

std::optional<core::NetworkAdapter> WakeOnLanService::findInterfaceForIp(const QString &ip)
{
    const auto target = core::parseIpv4ToInt(ip);
    if (!target)
        return std::nullopt;
    const auto adapters = cachedLocalInterfaces();
    for (const core::NetworkAdapter &adapter : adapters) {
        if (adapter.ipv4.isEmpty())
            continue;
        const quint32 own = adapter.address().ipv4();
        const quint32 mask = ~lowBits(hostBitsOr(prefixOf(adapter), 24));
        if ((*target & mask) == (own & mask))
            return adapter;
    }
    return std::nullopt;
}

QCoro::Task<WakeSendResult> WakeOnLanService::sendWakeOnLan(QString macAddress, QString ipAddress)
{
    WakeSendResult result;
    const auto mac = normalizeMac(macAddress);
    if (!mac)
        co_return result;
    // The service may go while the passes pause: nothing of it is read after the first one.
    const WakeSettings settings = m_settings;
    const QByteArray packet = buildMagicPacket(*mac);
    const auto adapter = findInterfaceForIp(ipAddress);
    QList<quint32> targets;
    for (const QString &target : wakeBroadcastTargets(ipAddress, adapter)) {
        const auto value = core::parseIpv4ToInt(target);
        if (!value)
            co_return result;
        targets << *value;
    }

    // The socket lives in the coroutine's frame, so it stays open through the pauses between
    // passes.
    const std::unique_ptr<WakeSocket> socket = m_makeSocket();
    if (!socket || !socket->bind(adapter ? std::optional(adapter->address().ipv4()) : std::nullopt))
        co_return result;
    for (int pass = 0; pass < settings.passes; ++pass) {
        if (pass > 0)
            co_await platform::pauseFor(settings.passPause);
        for (const quint32 target : std::as_const(targets)) {
            const QString error = socket->send(packet, target, settings.port);
            if (error.isEmpty()) {
                result.sent = true;
                continue;
            }
            const QString text = dotted(target);
            // A target failing in all passes is listed once, with its first error. It stays listed
            // even if a later pass reaches it.
            const bool known = std::any_of(result.failedTargets.cbegin(), result.failedTargets.cend(),
                [&text](const WakeTargetFailure &failure) { return failure.target == text; });
            if (!known)
                result.failedTargets.append({ text, error });
        }
    }
    co_return result;
}

} // namespace computers
