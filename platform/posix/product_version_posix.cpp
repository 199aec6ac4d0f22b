#include "platform/product_version.h"

namespace platform {

QString productVersion()
{
    return QStringLiteral(KESTRAVA_VERSION);
}

} // namespace platform
