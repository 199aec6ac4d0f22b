/*
 * Defines the value types for show computers and their groups, with the status enums they use and
 * the texts of those enums. Records are changed by copying: each withX() returns a new record with
 * one field replaced and leaves its source as it was. Equality, hash and text form take in the
 * probe states as well, so code that cares only about the saved fields has to compare those
 * itself.
 */
#pragma once

#include "core/copy_with.h"
#include "core/enums.h"

#include <QDateTime>
#include <QDebug>
#include <QString>

#include <optional>

namespace core {

// The order of ComputerConnectionStatus is the status sort order of the computer table.
enum class ComputerConnectionStatus { online, booting, shuttingDown, offline };
enum class ComputerPowerStatus { on, off, unknown };
// Has no shuttingDown, so the numbers do not line up with ComputerConnectionStatus: offline is 2
// here and 3 there. Convert by name, because a plain cast would turn offline into shuttingDown.
enum class ProbeConnectionStatus { online, booting, offline };

// The texts stand in the order of the enumerators; keep both lists in step when a status is added
// or moved.
template<> struct EnumNames<ComputerConnectionStatus> {
    static constexpr const char *type = "ComputerConnectionStatus";
    static constexpr std::array values { "online", "booting", "shuttingDown", "offline" };
};
template<> struct EnumNames<ComputerPowerStatus> {
    static constexpr const char *type = "ComputerPowerStatus";
    static constexpr std::array values { "on", "off", "unknown" };
};
template<> struct EnumNames<ProbeConnectionStatus> {
    static constexpr const char *type = "ProbeConnectionStatus";
    static constexpr std::array values { "online", "booting", "offline" };
};

// One show computer. Only the identity fields reach the project file; the states are
// rebuilt by probing after every load.
struct ComputerNode {
    QString id;
    QString name;
    QString ipAddress;
    QString macAddress;
    QString notes;
    bool isSelected = false;
    // These defaults are the state of a computer that has not been probed, and also what one read
    // from the project file starts with.
    ComputerPowerStatus powerStatus = ComputerPowerStatus::unknown;
    ComputerConnectionStatus connectionStatus = ComputerConnectionStatus::offline;
    int latencyMs = 0;
    std::optional<QDateTime> lastOnlineAt;
    // Empty optional means no group, which is not equal to an id that is an empty string.
    std::optional<QString> groupId;

    ComputerNode withId(QString v) const { return copyWith(*this, &ComputerNode::id, std::move(v)); }
    ComputerNode withName(QString v) const { return copyWith(*this, &ComputerNode::name, std::move(v)); }
    ComputerNode withIpAddress(QString v) const { return copyWith(*this, &ComputerNode::ipAddress, std::move(v)); }
    ComputerNode withMacAddress(QString v) const { return copyWith(*this, &ComputerNode::macAddress, std::move(v)); }
    ComputerNode withNotes(QString v) const { return copyWith(*this, &ComputerNode::notes, std::move(v)); }
    ComputerNode withIsSelected(bool v) const { return copyWith(*this, &ComputerNode::isSelected, v); }
    ComputerNode withPowerStatus(ComputerPowerStatus v) const { return copyWith(*this, &ComputerNode::powerStatus, v); }
    ComputerNode withConnectionStatus(ComputerConnectionStatus v) const
    {
        return copyWith(*this, &ComputerNode::connectionStatus, v);
    }
    ComputerNode withLatencyMs(int v) const { return copyWith(*this, &ComputerNode::latencyMs, v); }
    ComputerNode withLastOnlineAt(QDateTime v) const
    {
        return copyWith(*this, &ComputerNode::lastOnlineAt, std::move(v));
    }
    // A separate function is needed because withLastOnlineAt() takes a plain QDateTime and so
    // cannot clear the field.
    ComputerNode withoutLastOnlineAt() const { return copyWith(*this, &ComputerNode::lastOnlineAt, std::nullopt); }
    ComputerNode withGroupId(QString v) const { return copyWith(*this, &ComputerNode::groupId, std::move(v)); }
    ComputerNode withoutGroupId() const { return copyWith(*this, &ComputerNode::groupId, std::nullopt); }

    // Compares every field, so two records of the same computer differ as soon as its latency or
    // selection does.
    bool operator==(const ComputerNode &) const = default;

    QString toString() const;
};

// A group of computers; kept in the project file, edited by no screen.
struct ComputerGroup {
    // Opaque, with the alpha in the top byte (0xff). The project file reader also uses it for a
    // group stored without a colour.
    static constexpr quint32 defaultColor = 0xff2196f3;

    QString id;
    QString name;
    quint32 color = defaultColor;

    ComputerGroup withName(QString v) const { return copyWith(*this, &ComputerGroup::name, std::move(v)); }
    ComputerGroup withColor(quint32 v) const { return copyWith(*this, &ComputerGroup::color, v); }

    bool operator==(const ComputerGroup &) const = default;

    QString toString() const;
};

// The default seed is given here only; the definition must not repeat it.
size_t qHash(const ComputerNode &computer, size_t seed = 0) noexcept;
size_t qHash(const ComputerGroup &group, size_t seed = 0) noexcept;
QDebug operator<<(QDebug debug, const ComputerNode &computer);
QDebug operator<<(QDebug debug, const ComputerGroup &group);

} // namespace core
