#pragma once

#include <QByteArray>

class QDialog;

namespace widgets {

enum class OutsideClick {
    closes, // a list, a question, a help page: nothing to lose
    keepsEdits, // a form: closes only while its fields still hold what they showed when it opened
};

// A modal dialog that a click outside it closes as its Cancel or Esc does (reject()). A click
// counts when it lands on a window the dialog blocks (the main window, a dialog below it); one
// that closes an open list or menu of the dialog does not, nor one while another dialog stands
// over it, which that dialog answers for itself. A form opened with keepsEdits stays open once
// the operator has changed one of its fields: a stray click does not throw the typing away.
void closeOnOutsideClick(QDialog *dialog, OutsideClick kind = OutsideClick::closes);

// Whether a native event handed to the application's event filters is a press of a mouse button
// (not a wheel turn): X11 core and XInput2 events, and the Windows messages. Exposed for tests,
// which feed the filter as the window system does.
bool isNativeButtonPress(const QByteArray &eventType, const void *message);

} // namespace widgets
