#include "platform/product_version.h"
#include "platform/win/version_resource.h"

namespace platform {

QString productVersion()
{
    const QString fromResource = QString::fromStdWString(win::readProductVersion());
    return fromResource.isEmpty() ? QStringLiteral(KESTRAVA_VERSION) : fromResource;
}

} // namespace platform
