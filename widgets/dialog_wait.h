#pragma once

#include <QCoro/QCoroTask>

class QDialog;

namespace widgets {

// Opens the dialog window-modal and resumes when it has finished, or when it was destroyed with
// its parent before an answer, so the waiting caller always goes on. The dialog deletes itself
// when closed; read its answer from a slot on QDialog::finished.
QCoro::Task<void> openAndWait(QDialog *dialog);

} // namespace widgets
