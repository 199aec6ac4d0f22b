#include "platform/child_environment.h"

#include <QList>

#include <mutex>

namespace platform {

namespace {

// Programs are started from more than one thread.
std::mutex ownLock;

QList<QByteArray> &ownNames()
{
    static QList<QByteArray> names;
    return names;
}

} // namespace

void setOwnEnvironmentVariable(const char *name, const QByteArray &value)
{
    const std::lock_guard lock(ownLock);
    qputenv(name, value);
    if (!ownNames().contains(name))
        ownNames().append(name);
}

QProcessEnvironment childProcessEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const std::lock_guard lock(ownLock);
    for (const QByteArray &name : std::as_const(ownNames()))
        environment.remove(QString::fromLatin1(name));
    return environment;
}

} // namespace platform
