#include "core/ipv4_address.h"

#include <QHostAddress>
#include <QStringList>
#include <QUrl>

#include <algorithm>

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

std::optional<QString> ipv6Literal(const QString &text)
{
    const qsizetype percent = text.indexOf(u'%');
    const QStringView address = QStringView(text).first(percent < 0 ? text.size() : percent);
    const QStringView scope = percent < 0 ? QStringView() : QStringView(text).sliced(percent + 1);
    const auto hex = [](QChar c) { return c.isDigit() || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); };
    if (!address.contains(u':') || (percent >= 0 && scope.isEmpty()))
        return std::nullopt;
    for (const QChar c : address) {
        if (!(c.unicode() < 0x80 && (hex(c) || c == u':' || c == u'.')))
            return std::nullopt;
    }
    // An interface name or number: nothing that could end the literal or start something else.
    for (const QChar c : scope) {
        if (!(c.unicode() < 0x80 && (c.isLetterOrNumber() || c == u'-' || c == u'_' || c == u'.')))
            return std::nullopt;
    }
    QHostAddress literal;
    if (!literal.setAddress(text) || literal.protocol() != QAbstractSocket::IPv6Protocol)
        return std::nullopt;
    return literal.toString();
}

std::optional<QString> typedAddress(const QString &text)
{
    if (auto canonical = canonicalIpv4(text))
        return canonical;
    return ipv6Literal(text);
}

QString comparableAddress(const QString &text)
{
    const auto typed = typedAddress(text);
    if (!typed)
        return text;
    const QHostAddress address(*typed);
    bool mapped = false;
    const quint32 ipv4 = address.toIPv4Address(&mapped);
    if (mapped && address.protocol() == QAbstractSocket::IPv6Protocol && address.scopeId().isEmpty())
        return QHostAddress(ipv4).toString();
    return *typed;
}

namespace {

// Whether a resolver would read the text as an IPv4 address: its last dot-separated part starts
// with a digit (no top-level domain does).
bool readsAsNumbers(QStringView text)
{
    if (text.endsWith(u'.'))
        text.chop(1); // a resolver ignores one final dot
    const QStringView last = text.sliced(text.lastIndexOf(u'.') + 1);
    return text.isEmpty() || last.isEmpty() || last.front().isDigit();
}

} // namespace

Expected<QString> checkedAddress(const QString &text)
{
    if (auto canonical = canonicalIpv4(text))
        return *std::move(canonical);
    const auto refused = [&text](const QString &why) {
        return Expected<QString>::failure(u"\"%1\" %2"_s.arg(text, why));
    };
    if (std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.category() == QChar::Other_Control; }))
        return refused(u"holds a control character"_s);
    // What QHostAddress reads as IPv6 is dialled as it reads it, and stored so.
    QHostAddress literal;
    if (literal.setAddress(text) && literal.protocol() == QAbstractSocket::IPv6Protocol)
        return literal.toString();
    const auto notFourNumbers = [&] { return refused(u"is not an IPv4 address of four decimal numbers from 0 to 255"_s); };
    if (readsAsNumbers(text))
        return notFourNumbers();
    // A name is looked up as the network writes it: what that reads as is what is dialled.
    const QString ace = QString::fromLatin1(QUrl::toAce(text));
    if (ace != text && !ace.isEmpty() && readsAsNumbers(ace))
        return notFourNumbers();
    return text;
}

} // namespace core
