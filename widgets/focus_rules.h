#pragma once

class QWidget;

namespace widgets {

// The rules for a panel or toolbar beside a view, so that the view keeps its keys and the
// wheel scrolls what it is over:
// - its buttons, and the scroll areas around them, take the keyboard focus from Tab only, not
//   from a click;
// - its drop-downs take the wheel only while they have the focus; otherwise the wheel scrolls
//   the panel.
void applyPanelFocusRules(QWidget *panel);

} // namespace widgets
