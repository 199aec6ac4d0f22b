/*
 * Remembers which environment variables the process set for itself and puts the caller's values
 * back in the environment built for a child. The process's own environment is not changed.
 */
#include "platform/child_environment.h"

#include <algorithm>
#include <mutex>

namespace platform {

namespace {

// Programs are started from more than one thread.
std::mutex ownLock;

// Does not lock: callers hold ownLock for as long as they use the reference.
QList<OwnVariable> &ownVariables()
{
    static QList<OwnVariable> variables;
    return variables;
}

} // namespace

void adoptOwnEnvironmentVariables(const QList<OwnVariable> &variables)
{
    const std::lock_guard lock(ownLock);
    for (const OwnVariable &variable : variables) {
        // The first record knows what the caller gave.
        const bool known = std::any_of(ownVariables().cbegin(), ownVariables().cend(),
            [&](const OwnVariable &own) { return own.name == variable.name; });
        if (!known)
            ownVariables().append(variable);
    }
}

QProcessEnvironment childProcessEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const std::lock_guard lock(ownLock);
    for (const OwnVariable &own : std::as_const(ownVariables())) {
        const QString name = QString::fromLatin1(own.name);
        // A variable the caller had set to an empty value is inserted as empty; only one that was
        // unset is removed.
        if (own.callerValue)
            environment.insert(name, QString::fromLocal8Bit(*own.callerValue));
        else
            environment.remove(name);
    }
    return environment;
}

} // namespace platform
