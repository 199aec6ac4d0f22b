#pragma once

// The dialog parts live in the shared widget kit; the shell's dialogs name them as their own.
#include "widgets/dialog_kit.h"
#include "widgets/form_field.h"

namespace shell {

using widgets::FormField;
using widgets::makeInfoLine;
using widgets::makeScrollArea;

} // namespace shell
