/*
 * Opens the dialogs that add computers, one for a machine typed in by hand and one for a LAN scan,
 * and passes what they return to the store. Both dialogs delete themselves on close and reach the
 * store through a QPointer, so one that outlives the store adds nothing.
 */
#include "computers/ui/computer_screens.h"

#include "computers/computer_list_notifier.h"
#include "computers/ui/computer_edit_dialog.h"

#include <QPointer>

namespace computers {

core::ComputerNode newComputer(const ComputerFormValues &values, qint64 idMicros)
{
    // Fields not set here keep the defaults of ComputerNode.
    core::ComputerNode node;
    node.id = QString::number(idMicros);
    node.name = values.name;
    node.ipAddress = values.ipAddress;
    node.macAddress = values.macAddress;
    node.notes = values.notes;
    return node;
}

ComputerEditDialog *openAddComputerDialog(QWidget *parent, computers::ComputerListNotifier &store)
{
    QSet<QString> existing;
    for (const core::ComputerNode &computer : store.state())
        existing.insert(computer.ipAddress);
    QPointer<computers::ComputerListNotifier> target = &store;
    auto *dialog = ComputerEditDialog::forAdding(
        existing,
        [target](const ComputerFormValues &values) {
            // The id is taken at the moment of saving, not when the dialog opens.
            if (target)
                target->addComputer(newComputer(values, computerIdMicros()));
        },
        parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}

ComputerScanDialog *openComputerScanDialog(QWidget *parent, computers::ComputerListNotifier &store, ComputerScanSetup setup)
{
    QPointer<computers::ComputerListNotifier> target = &store;
    auto *dialog = new ComputerScanDialog(
        std::move(setup),
        [target](const QList<core::ComputerNode> &computers) {
            // A scan closed with nothing ticked leaves the store untouched.
            if (target && !computers.isEmpty())
                target->addComputers(computers);
        },
        parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}

} // namespace computers
