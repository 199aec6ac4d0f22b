#pragma once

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

} // namespace core
