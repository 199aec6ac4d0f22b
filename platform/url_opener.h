#pragma once

#include <QUrl>

namespace platform {

// Opens a web page or a local file with the system's default program. Never goes
// through a shell, so nothing in the address can become a command.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    virtual bool open(const QUrl &url) = 0;
};

class DesktopUrlOpener final : public UrlOpener {
public:
    bool open(const QUrl &url) override;
};

} // namespace platform
