/*
 * Holds one projector as a plain value that is changed by copying: each with-method leaves its
 * object as it was and returns a new node that differs in one field. The poll pass relies on this.
 * It keeps a record across its network waits, then applies the with-methods to the node the store
 * holds at that moment, so edits made meanwhile survive. Equality and hashing let callers compare
 * whole nodes.
 */
#pragma once

#include "core/copy_with.h"
#include "core/enums.h"

#include <QHashFunctions>
#include <QString>

#include <optional>

namespace core {

// One projector of the workspace. Only the connection data, the canvas position and the
// group reach the project file; the rest is run-time state that every poll refreshes.
struct ProjectorNode {
    static constexpr int defaultPort = 1024;
    // The range is not enforced in this struct: withPort stores what it is given, so check a port
    // before it gets here.
    static constexpr int minPort = 1;
    static constexpr int maxPort = 65535;

    // The poll looks a projector up again by this after each wait, so it must stay the same while
    // the node is in the store.
    QString id;
    QString name;
    QString ipAddress;
    int port = defaultPort;
    QString login;
    QString password;
    double x = 0;
    double y = 0;
    bool isSelected = false;
    PowerStatus powerStatus = PowerStatus::standby;
    ShutterStatus shutterStatus = ShutterStatus::closed;
    // Starting offline sends a new node through the reachability test first; it is probed only
    // once its port opens.
    ConnectionStatus connectionStatus = ConnectionStatus::offline;
    // Display texts hold "-" until a poll has filled them.
    QString serialNumber = noValue();
    QString runtime = noValue();
    QString intakeTemp = noValue();
    QString exhaustTemp = noValue();
    QString acVoltage = noValue();
    // The poll logs a hardware error only when this text differs from the one before the pass, so
    // a lasting fault is logged once.
    QString errors = noValue();
    QString input = noValue();
    QString signal = noValue();
    std::optional<QString> groupId;

    static QString noValue() { return QStringLiteral("-"); }

    ProjectorNode withId(QString v) const { return copyWith(*this, &ProjectorNode::id, std::move(v)); }
    ProjectorNode withName(QString v) const { return copyWith(*this, &ProjectorNode::name, std::move(v)); }
    ProjectorNode withIpAddress(QString v) const { return copyWith(*this, &ProjectorNode::ipAddress, std::move(v)); }
    ProjectorNode withPort(int v) const { return copyWith(*this, &ProjectorNode::port, v); }
    ProjectorNode withLogin(QString v) const { return copyWith(*this, &ProjectorNode::login, std::move(v)); }
    ProjectorNode withPassword(QString v) const { return copyWith(*this, &ProjectorNode::password, std::move(v)); }
    ProjectorNode withX(double v) const { return copyWith(*this, &ProjectorNode::x, v); }
    ProjectorNode withY(double v) const { return copyWith(*this, &ProjectorNode::y, v); }
    ProjectorNode withIsSelected(bool v) const { return copyWith(*this, &ProjectorNode::isSelected, v); }
    ProjectorNode withPowerStatus(PowerStatus v) const { return copyWith(*this, &ProjectorNode::powerStatus, v); }
    ProjectorNode withShutterStatus(ShutterStatus v) const { return copyWith(*this, &ProjectorNode::shutterStatus, v); }
    // Replaces the status alone: a projector that goes offline keeps the readings of its last
    // successful poll.
    ProjectorNode withConnectionStatus(ConnectionStatus v) const
    {
        return copyWith(*this, &ProjectorNode::connectionStatus, v);
    }
    ProjectorNode withSerialNumber(QString v) const
    {
        return copyWith(*this, &ProjectorNode::serialNumber, std::move(v));
    }
    ProjectorNode withRuntime(QString v) const { return copyWith(*this, &ProjectorNode::runtime, std::move(v)); }
    ProjectorNode withIntakeTemp(QString v) const { return copyWith(*this, &ProjectorNode::intakeTemp, std::move(v)); }
    ProjectorNode withExhaustTemp(QString v) const
    {
        return copyWith(*this, &ProjectorNode::exhaustTemp, std::move(v));
    }
    ProjectorNode withAcVoltage(QString v) const { return copyWith(*this, &ProjectorNode::acVoltage, std::move(v)); }
    ProjectorNode withErrors(QString v) const { return copyWith(*this, &ProjectorNode::errors, std::move(v)); }
    ProjectorNode withInput(QString v) const { return copyWith(*this, &ProjectorNode::input, std::move(v)); }
    ProjectorNode withSignal(QString v) const { return copyWith(*this, &ProjectorNode::signal, std::move(v)); }
    ProjectorNode withGroupId(QString v) const { return copyWith(*this, &ProjectorNode::groupId, std::move(v)); }
    // The way to leave a group: withGroupId with an empty string still yields a set value, which
    // compares unequal to none.
    ProjectorNode withoutGroupId() const { return copyWith(*this, &ProjectorNode::groupId, std::nullopt); }

    // Run-time fields count too, so two nodes with the same id differ as soon as one reading does.
    bool operator==(const ProjectorNode &) const = default;

    // Diagnostic form with every field; the password is never shown.
    QString toString() const;
};

size_t qHash(const ProjectorNode &node, size_t seed = 0) noexcept;
QDebug operator<<(QDebug debug, const ProjectorNode &node);

} // namespace core
