/*
 * Builds the dialog without showing it: the caller gets it with its texts already in the parent's
 * language, and has to open it and act on the answer itself.
 */
#include "shell/ui/shutdown_confirmation.h"

#include "l10n/app_localizations.h"
#include "widgets/confirm_dialog.h"

using namespace Qt::StringLiterals;

namespace shell {

widgets::ConfirmDialog *newShutdownConfirmation(QWidget *parent)
{
    const auto &messages = l10n::AppLocalizations::of(parent);
    auto *dialog = new widgets::ConfirmDialog(messages.confirmShutdownPc(), messages.sureWantShutDownComputer(),
        messages.cancel(), messages.shutDownPc(), parent);
    dialog->setObjectName(u"ShutdownConfirmation"_s);
    dialog->setTitleIcon(u"warning"_s);
    return dialog;
}

} // namespace shell
