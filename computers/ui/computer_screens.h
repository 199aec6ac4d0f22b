#pragma once

#include "computers/computer_form.h"
#include "computers/ui/computer_edit_dialog.h"
#include "computers/ui/computer_scan_dialog.h"
#include "core/computer_node.h"

class QWidget;

namespace computers {

class ComputerListNotifier;

// The computer a saved add form becomes: not selected, power unknown, offline until probed.
core::ComputerNode newComputer(const ComputerFormValues &values, qint64 idMicros);

// The computer toolbar's Add Computer: the form in add mode, checked against the addresses
// listed now; a saved computer is added to the store (which probes it).
ComputerEditDialog *openAddComputerDialog(QWidget *parent, computers::ComputerListNotifier &store);

// The computer toolbar's Scan LAN: the computers ticked in the dialog are added to the store.
ComputerScanDialog *openComputerScanDialog(QWidget *parent, computers::ComputerListNotifier &store, ComputerScanSetup setup);

} // namespace computers
