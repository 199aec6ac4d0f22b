#include "core/ipv4_address.h"

#include <QHostAddress>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace core {

const QRegularExpression &ipv4Pattern()
{
    static const QRegularExpression pattern(
        u"^(?:(?:25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\\.){3}(?:25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)$"_s);
    return pattern;
}

bool matchesIpv4Pattern(const QString &text)
{
    // `$` would also match before a final line feed.
    return !text.endsWith(u'\n') && ipv4Pattern().match(text).hasMatch();
}

std::optional<QString> canonicalIpv4(const QString &text)
{
    if (!matchesIpv4Pattern(text))
        return std::nullopt;
    QStringList octets = text.split(u'.');
    for (QString &octet : octets)
        octet = QString::number(octet.toInt(nullptr, 10));
    return octets.join(u'.');
}

QString comparableIpv4(const QString &text)
{
    return canonicalIpv4(text).value_or(text);
}

std::optional<QString> typedAddress(const QString &text)
{
    if (auto canonical = canonicalIpv4(text))
        return canonical;
    // What the link takes for an IPv6 literal, and nothing it would turn away first.
    if (text == text.trimmed() && checkedAddress(text)) {
        const QHostAddress literal(text);
        if (literal.protocol() == QAbstractSocket::IPv6Protocol)
            return text;
    }
    return std::nullopt;
}

Expected<QString> checkedAddress(const QString &text)
{
    if (auto canonical = canonicalIpv4(text))
        return *std::move(canonical);
    QStringView last(text);
    if (last.endsWith(u'.'))
        last.chop(1); // a resolver ignores one final dot
    last = last.sliced(last.lastIndexOf(u'.') + 1);
    // No top-level domain starts with a digit, so such a text can only be meant as an address.
    const bool numeric = text.isEmpty() || last.isEmpty() || last.front().isDigit();
    if (!numeric)
        return text;
    return Expected<QString>::failure(
        u"\"%1\" is not an IPv4 address of four decimal numbers from 0 to 255"_s.arg(text));
}

} // namespace core
