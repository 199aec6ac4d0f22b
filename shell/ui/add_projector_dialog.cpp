/*
 * Lets the operator add projectors by hand or from a scan, in a modal dialog with two tabs. Both
 * tabs report through one shared callback, which checks the project limit, passes the entries on
 * and closes the dialog. The static open collects the addresses already in the project, supplies a
 * callback that imports into the service, and blocks until the dialog is closed. The import
 * therefore runs while the dialog still exists.
 */
#include "shell/ui/add_projector_dialog.h"

#include "core/project_codec.h"
#include "core/projector_service.h"
#include "core/workspace_notifier.h"
#include "l10n/app_localizations.h"
#include "shell/ui/manual_add_form.h"
#include "widgets/dialog_kit.h"
#include "widgets/message_bar.h"

#include <QPointer>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using core::ProjectorEntry;

namespace shell {

AddProjectorDialog::AddProjectorDialog(
    QSet<QString> existingIps, EntriesCallback onAdd, ScanSetup setup, QWidget *parent)
    : QDialog(parent)
    , m_tabs(new QTabWidget(this))
{
    setObjectName(u"AddProjectorDialog"_s);
    setModal(true);
    resize(width, height);
    const auto &texts = l10n::AppLocalizations::of(parent ? static_cast<QObject *>(parent) : this);
    setWindowTitle(texts.addProjector());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 0);
    column->addWidget(m_tabs);
    m_tabs->setDocumentMode(true);

    // Each tab hands over its list and the dialog closes; an empty list only closes it. A list
    // that would take the project past what its file holds is refused here already, so that the
    // dialog stays open for a smaller one (the store refuses it too).
    const qsizetype present = existingIps.size();
    // Copied into both tabs. `present` is fixed when the dialog is built, so with room for three
    // more, a list of four is refused and one of three goes through.
    auto finish = [this, present, onAdd = std::move(onAdd)](const QList<ProjectorEntry> &entries) {
        if (present + entries.size() > core::maxProjectNodes) {
            widgets::showMessageBar(
                this, l10n::AppLocalizations::of(this).projectorLimitReached(int(core::maxProjectNodes)));
            return;
        }
        // onAdd runs the caller's code, which may destroy this dialog; the guarded pointer keeps
        // accept() from running on a deleted object.
        QPointer self = this;
        if (!entries.isEmpty())
            onAdd(entries);
        if (self)
            accept();
    };
    const auto cancel = [this] { reject(); };
    m_manual = new ManualAddForm(
        existingIps, [finish](const ProjectorEntry &entry) { finish({ entry }); }, finish, cancel, this);
    m_scanTab = new ProjectorScanTab(existingIps, finish, cancel, std::move(setup), this);
    m_tabs->addTab(m_manual, widgets::escapedMnemonic(texts.manualAdd()));
    m_tabs->addTab(m_scanTab, widgets::escapedMnemonic(texts.autoDiscovery()));
    // The address is what the operator types first.
    m_manual->focusAddress();
}

void AddProjectorDialog::open(QWidget *parent, core::ProjectorService &projectors, core::ProjectorLink link,
    std::shared_ptr<const core::Clock> clock)
{
    QSet<QString> existing;
    for (const auto &node : projectors.store().state())
        existing.insert(node.ipAddress);
    // The dialog runs its own event loop, during which the service or the window may be destroyed.
    // Both are therefore held as guarded pointers and tested before use.
    QPointer<core::ProjectorService> target = &projectors;
    ScanSetup setup { std::move(link), core::listLanAdapters };
    QPointer<QWidget> window = parent;
    AddProjectorDialog dialog(
        existing,
        [target, clock, window](const QList<ProjectorEntry> &entries) {
            if (target && core::importScanResults(*target, *clock, entries) == core::ImportOutcome::overProjectLimit
                && window) {
                // Shown on the parent window, because the dialog accepts and closes as soon as
                // this callback returns.
                widgets::showMessageBar(window,
                    l10n::AppLocalizations::of(window.data()).projectorLimitReached(int(core::maxProjectNodes)));
            }
        },
        std::move(setup), parent);
    dialog.exec();
}

} // namespace shell
