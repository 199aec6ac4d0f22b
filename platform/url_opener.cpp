/*
 * Passes a valid URL to the desktop and refuses an invalid one.
 */
#include "platform/url_opener.h"

#include <QDesktopServices>

namespace platform {

bool DesktopUrlOpener::open(const QUrl &url)
{
    if (!url.isValid())
        return false;
    return QDesktopServices::openUrl(url);
}

} // namespace platform
