/*
 * Puts the theme's error colour and a fixed 12px size into a style sheet.
 */
#include "automation/ui/dialog_parts.h"

#include "widgets/theme_roles.h"

using namespace Qt::StringLiterals;

namespace automation {

QString errorTextStyle(const widgets::ThemeRoles &roles)
{
    return u"color: %1; font-size: 12px;"_s.arg(roles.error.name());
}

} // namespace automation
