/*
 * Judges by length and characters alone whether a string can serve as a single file or value name.
 */
#include "platform/registry_store.h"

namespace platform {

bool isPlainValueName(const QString &name)
{
    if (name.isEmpty() || name == u"." || name == u".." || name.size() > 255)
        return false;
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c == u'/' || c == u'\\' || c == u':')
            return false;
    }
    return true;
}

} // namespace platform
