#pragma once

#include <QString>

namespace platform {

// Where the per-user files live. Built once from the environment and handed to the
// stores, so a test can point every store at a temporary folder.
struct Folders {
    QString user; // app_settings.json, recent.json, custom_commands.json, ...
    QString appSupport; // secure store files, lock alert log
    QString localData; // update downloads live below this

    // APPDATA / LOCALAPPDATA win on every system when set; otherwise the system's own
    // per-user locations are used (XDG on Linux, the known folders on Windows).
    static Folders fromEnvironment();
    // All three folders below one root; for tests.
    static Folders under(const QString &root);

    QString updatesFolder() const;

    bool operator==(const Folders &) const = default;
};

} // namespace platform
