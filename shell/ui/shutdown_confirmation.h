#pragma once

class QWidget;

namespace widgets {
class ConfirmDialog;
}

namespace shell {

// "Are you sure?" before this computer is shut down: the kit's destructive question with a
// warning sign before its title; only the confirming button goes on.
widgets::ConfirmDialog *newShutdownConfirmation(QWidget *parent);

} // namespace shell
