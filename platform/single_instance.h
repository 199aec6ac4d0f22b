#pragma once

#include <QString>

namespace platform {

enum class SingleInstanceResult { firstInstance, alreadyRunning, error };

struct SingleInstanceCheck {
    SingleInstanceResult result = SingleInstanceResult::error;
    QString reason; // why the guard could not be taken; empty unless result is error
};

// The machine-wide name of the guard. On Windows it names the mutex; elsewhere it
// names the lock file in the system's temporary folder.
inline constexpr auto singleInstanceName = "Global\\kestrava.SingleInstance.Mutex";

// Takes the machine-wide guard. The first instance keeps it until the process ends;
// the operating system releases it then, however the process ends.
SingleInstanceCheck checkSingleInstance();

// Where the Linux guard lives: KESTRAVA_SINGLE_INSTANCE_LOCK when set (tests run
// several instances side by side), else a file in the system's temporary folder.
QString singleInstanceLockPath();

} // namespace platform
