#pragma once

#include "core/expected.h"

#include <QRegularExpression>
#include <QString>
#include <QStringView>

#include <optional>

namespace core {

// Four dot-separated decimal octets 0..255, one to three digits each; nothing else, not even a
// space. Leading zeros are allowed ("192.168.001.010").
const QRegularExpression &ipv4Pattern();

bool matchesIpv4Pattern(const QString &text);

// The address in the form it is stored and compared in: decimal octets without leading zeros,
// so "192.168.001.010" and "192.168.1.10" are one address and no octet is ever read as octal.
// None when the text does not match ipv4Pattern.
std::optional<QString> canonicalIpv4(const QString &text);

// The canonical form when the text is an address, else the text unchanged: for comparing
// stored addresses that may predate the canonical form.
QString comparableIpv4(const QString &text);

// An IPv6 literal, hexadecimal groups and colons (a dotted IPv4 tail allowed, as QHostAddress
// writes one) with an optional "%" scope, in the form QHostAddress reads and writes it:
// "0:0:0:0:0:0:0:1" and "::0:1" are "::1". None for anything else: control characters, blanks and
// what only a lenient reading would take ("::0x1", "f00::+1").
std::optional<QString> ipv6Literal(const QString &text);

// An address typed for a projector, in the form it is stored in: four decimal octets (canonical),
// or an IPv6 literal as QHostAddress reads it ("::1", "fe80::1%eth0"). None for anything else, a
// host name included.
std::optional<QString> typedAddress(const QString &text);

// The form addresses are compared in: the stored form of an IPv4 address or an IPv6 literal,
// else the text unchanged (a host name), so that "::0:1" is found beside "::1". An IPv4 address
// written as IPv6 ("::ffff:a00:6") compares as the IPv4 address (10.0.0.6).
QString comparableAddress(const QString &text);

// An address text about to be used (read from a file or a setting, or dialled). A text that
// reads as an IPv4 address to the system's resolver (its last dot-separated part starts with a
// digit), as written or as the name it is looked up under (QUrl::toAce turns "127.30.①" into
// "127.30.1"), must be four decimal octets and comes back canonical: the resolver would take
// "127.1", "0x7f.0.0.1" or "127.0.0.010" for other hosts than the operator means. What
// QHostAddress reads as IPv6 comes back in the form it reads it (" ::0x1" is "::1"), so that what
// is stored is what is dialled; a text with a control character is refused; any other text (a
// host name) comes back as it is, as files written before hold it.
Expected<QString> checkedAddress(const QString &text);

} // namespace core
