/*
 * Resolves the text of one OSC address into an action without keeping any state. The target prefix
 * is cut off first: the all form carries no group id, the group form needs a name the group lookup
 * knows. Both then share one step that reads the rest as a custom slug or a fixed command path. A
 * mismatch at any stage yields an ignored result instead of a command.
 */
#include "automation/osc_dispatch.h"

#include "automation/diagnostics.h"
#include "automation/osc_command_map.h"

using namespace Qt::StringLiterals;

namespace automation {

namespace {

OscIgnored ignored(QStringView reason, QStringView outside)
{
    return OscIgnored { u"OSC: "_s + reason.toString() + printable(outside) };
}

// A command path after the target: a custom command's slug or a key of the command map.
OscAction resolvePath(QStringView path, const OscLookups &lookups, std::optional<QString> groupId, bool all)
{
    if (path.startsWith(QStringView(oscCustomPrefix))) {
        // The array size counts the terminating null, hence the minus one: "custom/" has eight
        // elements but seven characters to cut.
        const QString slug = path.sliced(std::size(oscCustomPrefix) - 1).toString();
        const auto command = lookups.customCommandTextForSlug ? lookups.customCommandTextForSlug(slug) : std::nullopt;
        if (!command)
            return ignored(u"Unknown custom command slug: ", slug);
        return OscSend { *command, std::move(groupId), all };
    }
    const auto command = oscCommandFor(path);
    if (!command)
        return ignored(u"Unknown command path: ", path);
    return OscSend { *command, std::move(groupId), all };
}

} // namespace

OscAction resolveOscAddress(const QString &address, const OscLookups &lookups)
{
    const QStringView view(address);
    if (view.startsWith(QStringView(oscAllPrefix)))
        return resolvePath(view.sliced(std::size(oscAllPrefix) - 1), lookups, std::nullopt, true);

    if (view.startsWith(QStringView(oscGroupPrefix))) {
        // For "/brixo/group/stage/shutter/open" the rest is "stage/shutter/open", the slash is at
        // 5, the lookup gets "/group/stage" and the path becomes "shutter/open".
        const QStringView rest = view.sliced(std::size(oscGroupPrefix) - 1);
        const qsizetype slash = rest.indexOf(u'/');
        if (slash < 0)
            return ignored(u"Missing command after group name: ", address);
        const QString groupAddress = QString::fromUtf16(groupAddressPrefix) + rest.first(slash).toString();
        auto groupId = lookups.groupIdForAddress ? lookups.groupIdForAddress(groupAddress) : std::nullopt;
        if (!groupId)
            return ignored(u"No group found for address: ", groupAddress);
        return resolvePath(rest.sliced(slash + 1), lookups, std::move(groupId), false);
    }

    if (view == QStringView(oscStatusAddress))
        return OscStatusRequest {};
    return ignored(u"Unrecognized address: ", address);
}

} // namespace automation
