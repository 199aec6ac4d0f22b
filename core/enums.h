#pragma once

#include <QDebug>
#include <QHashFunctions>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>

namespace core {

// Files store these by value name, never by position, so the order below is free to change
// except where a picker walks the values (ScheduleTarget, ScheduleType, AppThemeVariant,
// WorkspaceView).
enum class PowerStatus { on, standby };
enum class ShutterStatus { open, closed };
enum class ConnectionStatus { offline, unauthorized, unprotected, connected };
enum class ProbeResult { online, offline, unauthorized, unprotected };
enum class ScheduleTarget { all, group };
enum class ScheduleType { once, daily, weekly };
enum class LogSeverity { info, success, warning, error };
enum class LogEventType { connectivity, command, hardware, osc };
enum class AppThemeVariant { blue, teal, indigo, champagne, black };
enum class WorkspaceView { controls, monitoring, computerManager };

// Names of one enumeration: its own name and its value names in declaration order.
template<typename E> struct EnumNames;

template<> struct EnumNames<PowerStatus> {
    static constexpr const char *type = "PowerStatus";
    static constexpr std::array values { "on", "standby" };
};
template<> struct EnumNames<ShutterStatus> {
    static constexpr const char *type = "ShutterStatus";
    static constexpr std::array values { "open", "closed" };
};
template<> struct EnumNames<ConnectionStatus> {
    static constexpr const char *type = "ConnectionStatus";
    static constexpr std::array values { "offline", "unauthorized", "unprotected", "connected" };
};
template<> struct EnumNames<ProbeResult> {
    static constexpr const char *type = "ProbeResult";
    static constexpr std::array values { "online", "offline", "unauthorized", "unprotected" };
};
template<> struct EnumNames<ScheduleTarget> {
    static constexpr const char *type = "ScheduleTarget";
    static constexpr std::array values { "all", "group" };
};
template<> struct EnumNames<ScheduleType> {
    static constexpr const char *type = "ScheduleType";
    static constexpr std::array values { "once", "daily", "weekly" };
};
template<> struct EnumNames<LogSeverity> {
    static constexpr const char *type = "LogSeverity";
    static constexpr std::array values { "info", "success", "warning", "error" };
};
template<> struct EnumNames<LogEventType> {
    static constexpr const char *type = "LogEventType";
    static constexpr std::array values { "connectivity", "command", "hardware", "osc" };
};
template<> struct EnumNames<AppThemeVariant> {
    static constexpr const char *type = "AppThemeVariant";
    static constexpr std::array values { "blue", "teal", "indigo", "champagne", "black" };
};
template<> struct EnumNames<WorkspaceView> {
    static constexpr const char *type = "WorkspaceView";
    static constexpr std::array values { "controls", "monitoring", "computerManager" };
};

template<typename E>
concept NamedEnum = requires
{
    EnumNames<E>::values;
};

// Every value in declaration order.
template<NamedEnum E> constexpr auto enumValues()
{
    std::array<E, EnumNames<E>::values.size()> all {};
    for (std::size_t i = 0; i < all.size(); ++i)
        all[i] = static_cast<E>(i);
    return all;
}

// The value name as files store it, e.g. "standby".
template<NamedEnum E> QString enumName(E value)
{
    const auto index = static_cast<std::size_t>(value);
    if (index >= EnumNames<E>::values.size())
        return {};
    return QString::fromLatin1(EnumNames<E>::values[index]);
}

// The value whose name equals the text exactly, or none.
template<NamedEnum E> std::optional<E> enumFromName(QStringView name)
{
    for (std::size_t i = 0; i < EnumNames<E>::values.size(); ++i) {
        if (name == QLatin1StringView(EnumNames<E>::values[i]))
            return static_cast<E>(i);
    }
    return std::nullopt;
}

// Readers fall back to a named default for a name they do not know.
template<NamedEnum E> E enumFromName(QStringView name, E fallback)
{
    return enumFromName<E>(name).value_or(fallback);
}

// The diagnostic text form, e.g. "PowerStatus.standby".
template<NamedEnum E> QString enumTextForm(E value)
{
    return QString::fromLatin1(EnumNames<E>::type) + QLatin1Char('.') + enumName(value);
}

template<NamedEnum E> size_t qHash(E value, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(value), seed);
}

template<NamedEnum E> QDebug operator<<(QDebug debug, E value)
{
    QDebugStateSaver saver(debug);
    debug.noquote().nospace() << enumTextForm(value);
    return debug;
}

} // namespace core
