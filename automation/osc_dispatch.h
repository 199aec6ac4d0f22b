#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <variant>

namespace automation {

inline constexpr char16_t oscAllPrefix[] = u"/brixo/all/";
inline constexpr char16_t oscGroupPrefix[] = u"/brixo/group/";
inline constexpr char16_t oscStatusAddress[] = u"/brixo/status";
inline constexpr char16_t oscCustomPrefix[] = u"custom/";
inline constexpr char16_t groupAddressPrefix[] = u"/group/";

// What the dispatcher may ask of the stores while it resolves one address.
struct OscLookups {
    // A group's OSC address ("/group/<name>", compared exactly) -> its id.
    std::function<std::optional<QString>(const QString &groupAddress)> groupIdForAddress;
    // A custom command's slug -> its command text.
    std::function<std::optional<QString>(const QString &slug)> customCommandTextForSlug;
};

// A command for every projector (all) or for the projectors of one group.
struct OscSend {
    QString command;
    std::optional<QString> groupId;
    bool all = false;

    bool operator==(const OscSend &) const = default;
};

// "/brixo/status": answer with the three counts.
struct OscStatusRequest {
    bool operator==(const OscStatusRequest &) const = default;
};

// Nothing to do; the line says why, with the outside text escaped.
struct OscIgnored {
    QString diagnostic;

    bool operator==(const OscIgnored &) const = default;
};

using OscAction = std::variant<OscSend, OscStatusRequest, OscIgnored>;

// Turns one address into what should happen. Lookups that are not installed find nothing.
OscAction resolveOscAddress(const QString &address, const OscLookups &lookups);

} // namespace automation
