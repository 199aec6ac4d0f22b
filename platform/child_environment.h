#pragma once

#include <QByteArray>
#include <QList>
#include <QProcessEnvironment>

#include <optional>

namespace platform {

// A variable of this process's environment that the program set for itself alone (a choice of
// Qt's, its event loop, which a child built on Qt must not take over), with what the caller had
// given it: none when it was unset. A plain value, so that the host program, which links none of
// this library, can hand it over.
struct OwnVariable {
    QByteArray name;
    std::optional<QByteArray> callerValue;

    bool operator==(const OwnVariable &) const = default;
};

// Records variables that were set for this process alone before this library was reached.
void adoptOwnEnvironmentVariables(const QList<OwnVariable> &variables);

// The environment for a program this process starts: its own, with each of its own variables
// back as the caller had it.
QProcessEnvironment childProcessEnvironment();

} // namespace platform
