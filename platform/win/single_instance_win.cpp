/*
 * Maps the outcome of the named mutex to the program's own result, with a text only for an error.
 * The lock path is the mutex name, as no file is involved.
 */
#include "platform/single_instance.h"
#include "platform/win/named_mutex.h"

namespace platform {

QString singleInstanceLockPath()
{
    return QString::fromLatin1(singleInstanceName);
}

// Call it once per process: the first call's handle stays open, so a second call would report
// alreadyRunning.
SingleInstanceCheck checkSingleInstance()
{
    const auto outcome = win::takeNamedMutex(QString::fromLatin1(singleInstanceName).toStdWString());
    switch (outcome.result) {
    case win::NamedMutexResult::firstInstance:
        return { SingleInstanceResult::firstInstance, {} };
    case win::NamedMutexResult::alreadyRunning:
        return { SingleInstanceResult::alreadyRunning, {} };
    case win::NamedMutexResult::error:
        break;
    }
    return { SingleInstanceResult::error, QStringLiteral("CreateMutexW failed with error %1").arg(outcome.lastError) };
}

} // namespace platform
