#pragma once

#include "platform/folders.h"

#include <QString>

namespace platform {
class UrlOpener;
}

namespace automation {

// The self-contained English page that documents the OSC address space of this build.
QString oscReferenceHtml();

QString oscReferenceFilePath(const platform::Folders &folders);

// Writes the reference page into the per-user folder and opens it with the system's default
// program. Failures go to the debug console only.
class DocsService {
public:
    DocsService(platform::Folders folders, platform::UrlOpener &opener);

    // True when the page was written and handed to the system.
    bool openOscReference();

private:
    platform::Folders m_folders;
    platform::UrlOpener &m_opener;
};

} // namespace automation
