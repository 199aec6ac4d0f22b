/*
 * Gives the version compiled in as KESTRAVA_VERSION, so a value is always present.
 */
#include "platform/product_version.h"

namespace platform {

std::optional<QString> readProductVersion()
{
    return QStringLiteral(KESTRAVA_VERSION);
}

} // namespace platform
