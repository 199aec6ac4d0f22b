#pragma once

#include <QString>

#include <optional>

namespace core {

// The address as a number, the first octet highest; none unless the text matches ipv4Pattern
// (four decimal octets, nothing else). Whatever reaches a socket or a system program as an
// address goes through here first: a project file is outside input, and those programs take
// options.
std::optional<quint32> parseIpv4ToInt(const QString &text);

} // namespace core
