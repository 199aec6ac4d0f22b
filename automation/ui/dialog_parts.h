#pragma once

#include <QString>

class QFrame;
class QLabel;
class QWidget;

namespace widgets {
struct ThemeRoles;
}

namespace automation {

// The pieces the automation dialogs share, so they look alike.
QLabel *dialogTitle(QWidget *parent);
QFrame *divider(QWidget *parent);
// A button filled in the primary colour, greyed while disabled.
QString filledButtonStyle(const widgets::ThemeRoles &roles);
QString errorTextStyle(const widgets::ThemeRoles &roles);

} // namespace automation
