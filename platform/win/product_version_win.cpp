/*
 * Reads the running program's own version resource and turns the reader's empty text into nullopt.
 */
#include "platform/product_version.h"
#include "platform/win/version_resource.h"

namespace platform {

std::optional<QString> readProductVersion()
{
    const QString fromResource = QString::fromStdWString(win::readProductVersion());
    if (fromResource.isEmpty())
        return std::nullopt;
    return fromResource;
}

} // namespace platform
