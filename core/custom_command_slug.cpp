#include "core/custom_command_slug.h"

#include "core/projector_group.h"

namespace core {

// Custom commands and groups share one OSC address space, and one slug rule with it.
QString customCommandSlug(QStringView name)
{
    return oscSlug(name);
}

} // namespace core
