#pragma once

#include "computers/computer_form.h"

#include <QDialog>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

class QLabel;
class QPlainTextEdit;

namespace widgets {
class FormField;
}

namespace computers {

// The form that enters a computer by hand or changes one: name, IPv4 address, MAC address and
// notes. It checks, trims and normalises them and hands them to its save callback; it changes
// no store itself.
class ComputerEditDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int width = 400;
    static constexpr int notesLines = 4;

    using SaveCallback = std::function<void(const ComputerFormValues &)>;

    // Adds a computer; `existingIps` are the addresses listed when the dialog opened.
    static ComputerEditDialog *forAdding(QSet<QString> existingIps, SaveCallback onSave, QWidget *parent = nullptr);
    // Edits a computer, starting from its values; any address is accepted.
    static ComputerEditDialog *forEditing(const ComputerFormValues &initial, SaveCallback onSave, QWidget *parent = nullptr);

    bool isAdding() const { return m_adding; }
    widgets::FormField *nameField() const { return m_name; }
    widgets::FormField *ipField() const { return m_ip; }
    widgets::FormField *macField() const { return m_mac; }
    QPlainTextEdit *notesField() const { return m_notes; }

    // The filled button: checks the form and, when it passes, saves and closes.
    void saveComputerForm();

private:
    ComputerEditDialog(bool adding, QSet<QString> existingIps, const ComputerFormValues &initial, SaveCallback onSave,
        QWidget *parent);

    bool m_adding;
    QSet<QString> m_existingIps;
    SaveCallback m_onSave;
    widgets::FormField *m_name;
    widgets::FormField *m_ip;
    widgets::FormField *m_mac;
    QPlainTextEdit *m_notes;
};

} // namespace computers
