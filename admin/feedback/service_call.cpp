#include "admin/feedback/service_call.h"

#include <algorithm>
#include <array>
#include <optional>

using namespace Qt::StringLiterals;

namespace admin {

namespace {

// The value of an ASCII hexadecimal digit, or -1.
int hexDigit(QChar c)
{
    if (c >= u'0' && c <= u'9')
        return c.unicode() - u'0';
    if (c >= u'a' && c <= u'f')
        return c.unicode() - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    return -1;
}

// A part of an IPv4 address as the classic parse reads it: "0x" before hexadecimal digits, "0"
// before octal ones, else decimal.
std::optional<quint32> ipv4Part(QStringView text)
{
    int base = 10;
    if (text.size() > 1 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X')) {
        base = 16;
        text = text.mid(2);
    } else if (text.size() > 1 && text[0] == u'0') {
        base = 8;
        text = text.mid(1);
    }
    if (text.isEmpty())
        return std::nullopt;
    quint64 value = 0;
    for (const QChar c : text) {
        const int digit = hexDigit(c);
        if (digit < 0 || digit >= base)
            return std::nullopt;
        value = value * quint64(base) + quint64(digit);
        if (value > 0xffffffffu)
            return std::nullopt;
    }
    return quint32(value);
}

// An IPv4 address in any of its classic spellings: one to four parts, the last one filling the
// bits the others leave ("127.1", "0x7f000001").
std::optional<quint32> ipv4Address(QStringView text)
{
    const QList<QStringView> parts = text.split(u'.');
    if (parts.size() > 4)
        return std::nullopt;
    quint32 address = 0;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const std::optional<quint32> part = ipv4Part(parts[i]);
        if (!part)
            return std::nullopt;
        const bool last = i == parts.size() - 1;
        const int bits = last ? 8 * int(4 - i) : 8;
        if (bits < 32 && *part >> bits)
            return std::nullopt;
        address = bits == 32 ? *part : (address << bits) | *part;
    }
    return address;
}

// An IPv4 address written as an IPv6 address's last 32 bits: four decimal parts, no leading zero.
std::optional<quint32> embeddedIpv4(QStringView text)
{
    const QList<QStringView> parts = text.split(u'.');
    if (parts.size() != 4)
        return std::nullopt;
    quint32 address = 0;
    for (const QStringView part : parts) {
        if (part.isEmpty() || part.size() > 3 || (part.size() > 1 && part[0] == u'0'))
            return std::nullopt;
        for (const QChar c : part) {
            if (c < u'0' || c > u'9')
                return std::nullopt;
        }
        const uint value = part.toUInt();
        if (value > 255)
            return std::nullopt;
        address = (address << 8) | value;
    }
    return address;
}

using Ipv6Bytes = std::array<quint8, 16>;

// The groups of one side of "::" (or of the whole address), appended to `out`.
bool ipv6Groups(QStringView text, bool endsAddress, QList<quint16> &out)
{
    if (text.isEmpty())
        return true;
    const QList<QStringView> fields = text.split(u':');
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const QStringView field = fields[i];
        if (endsAddress && i == fields.size() - 1 && field.contains(u'.')) {
            const std::optional<quint32> v4 = embeddedIpv4(field);
            if (!v4)
                return false;
            out << quint16(*v4 >> 16) << quint16(*v4 & 0xffff);
            continue;
        }
        if (field.isEmpty() || field.size() > 4)
            return false;
        uint value = 0;
        for (const QChar c : field) {
            const int digit = hexDigit(c);
            if (digit < 0)
                return false;
            value = value * 16 + uint(digit);
        }
        out << quint16(value);
    }
    return true;
}

// An IPv6 address, with a zone ("%eth0") left out.
std::optional<Ipv6Bytes> ipv6Address(QStringView text)
{
    if (const qsizetype zone = text.lastIndexOf(u'%'); zone >= 0)
        text = text.left(zone);
    const qsizetype gap = text.indexOf(u"::");
    if (gap >= 0 && text.indexOf(u"::", gap + 1) >= 0)
        return std::nullopt;
    QList<quint16> head;
    QList<quint16> tail;
    if (gap < 0) {
        if (!ipv6Groups(text, true, head) || head.size() != 8)
            return std::nullopt;
    } else if (!ipv6Groups(text.left(gap), false, head) || !ipv6Groups(text.mid(gap + 2), true, tail)
        || head.size() + tail.size() > 7) {
        return std::nullopt;
    }
    QList<quint16> groups = head;
    groups.resize(8 - tail.size(), 0);
    groups << tail;
    Ipv6Bytes bytes {};
    for (int i = 0; i < 8; ++i) {
        bytes[2 * i] = quint8(groups[i] >> 8);
        bytes[2 * i + 1] = quint8(groups[i] & 0xff);
    }
    return bytes;
}

// Whether `host` is a literal loopback address: 127.0.0.0/8 in any IPv4 spelling, ::1, or
// 127.0.0.0/8 mapped into IPv6 (::ffff:127.0.0.1). A name never is, whatever it would resolve to.
bool isLoopbackLiteral(const QString &host)
{
    const QString text = host.simplified();
    if (text.contains(u':')) {
        const std::optional<Ipv6Bytes> bytes = ipv6Address(text);
        if (!bytes)
            return false;
        const auto zeroUpTo = [&](int end) {
            return std::all_of(bytes->begin(), bytes->begin() + end, [](quint8 b) { return b == 0; });
        };
        if (zeroUpTo(15) && (*bytes)[15] == 1)
            return true;
        return zeroUpTo(10) && (*bytes)[10] == 0xff && (*bytes)[11] == 0xff && (*bytes)[12] == 127;
    }
    if (text.isEmpty())
        return false;
    const std::optional<quint32> address = ipv4Address(text);
    return address && (*address >> 24) == 127;
}

} // namespace

QString refuseUnsafeServiceAddress(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return u"\"%1\" is not an address with a host"_s.arg(url.toDisplayString());
    const QString scheme = url.scheme().toLower();
    if (scheme == u"https")
        return {};
    if (scheme == u"http" && isLoopbackLiteral(url.host()))
        return {};
    return u"refused \"%1\": only https, or http on this machine"_s.arg(url.toDisplayString());
}

QCoro::Task<std::optional<ServiceAnswer>> callService(ServiceCall call, HttpsTrust trust, ServiceCallLimits limits)
{
    WebRequest request;
    request.method = call.method;
    request.url = call.url;
    request.contentType = call.contentType;
    request.body = std::move(call.body);
    request.trust = std::move(trust);
    request.rule = refuseUnsafeServiceAddress;
    request.limits = { limits.connect, limits.head, limits.body, 0 };
    request.cancel = call.cancel;
    QByteArray body;
    const qint64 cap = call.maxAnswerBytes;
    WebChunkSink sink = [&body, cap](QByteArrayView chunk) -> QString {
        if (body.size() + chunk.size() > cap)
            return u"answer longer than %1 bytes"_s.arg(cap);
        body.append(chunk);
        return {};
    };
    const WebOutcome outcome = co_await webTransfer(std::move(request), {}, std::move(sink));
    if (!outcome.error.isEmpty())
        co_return std::nullopt;
    co_return ServiceAnswer { outcome.status, std::move(body) };
}

} // namespace admin
