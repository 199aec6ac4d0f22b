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
// What became of opening the reference page.
struct OscReferenceOpening {
    bool written = false; // the page is at `path`
    bool opened = false; // and the system handed it to a browser
    QString path;
    QString error; // why it could not be written
};

class DocsService {
public:
    DocsService(platform::Folders folders, platform::UrlOpener &opener);

    // Writes the page, then hands it to the system.
    OscReferenceOpening openOscReference();

private:
    platform::Folders m_folders;
    platform::UrlOpener &m_opener;
};

} // namespace automation
