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

// An address typed for a projector, in the form it is stored in: four decimal octets (canonical),
// or an IPv6 literal as the projector link dials it ("::1", "fe80::1%eth0"). None for anything
// else, a host name included.
std::optional<QString> typedAddress(const QString &text);

// An address text about to be used (read from a file or a setting, or dialled). A text that
// reads as an IPv4 address to the system's resolver (its last dot-separated part starts with a
// digit) must be four decimal octets and comes back canonical: the resolver would take
// "127.1", "0x7f.0.0.1" or "127.0.0.010" for other hosts than the operator means. Any other
// text (a host name, an IPv6 literal) comes back as it is.
Expected<QString> checkedAddress(const QString &text);

} // namespace core
