#pragma once

#include <QString>

namespace widgets {
struct ThemeRoles;
}

namespace automation {

// The red, small text under a field that the automation dialogs show when a check fails.
QString errorTextStyle(const widgets::ThemeRoles &roles);

} // namespace automation
