#pragma once

#include <QString>

namespace platform {

// Where the system keeps a user's files when neither APPDATA nor LOCALAPPDATA is set: the
// known folders on Windows, the XDG folders elsewhere. Without the product's own folder.
struct SystemFolders {
    QString config;
    QString data;
    QString local;
};

SystemFolders systemFolders();

} // namespace platform
