#pragma once

#include "platform/folders.h"

#include <QTemporaryDir>

namespace testing {

// A fresh per-user folder tree for one test; removed with the object.
class TemporaryFolders {
public:
    TemporaryFolders()
        : m_folders(platform::Folders::under(m_root.path()))
    {
    }

    const platform::Folders &folders() const { return m_folders; }
    QString root() const { return m_root.path(); }
    bool isValid() const { return m_root.isValid(); }

private:
    QTemporaryDir m_root;
    platform::Folders m_folders;
};

// The build folder, as CTest hands it to every test.
QString binaryDir();

} // namespace testing
