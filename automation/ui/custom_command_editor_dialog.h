#pragma once

#include "automation/ui/automation_screens.h"
#include "core/custom_command.h"

#include <QDialog>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace automation {

// Adds a custom command or changes one. The name must not give the OSC slug of another
// command; the address it will answer at is shown while the operator types.
class CustomCommandEditorDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int width = 400;
    static inline const QString oscPrefix = QStringLiteral("/brixo/all/custom/");

    CustomCommandEditorDialog(
        const CustomCommandScreens &screens, std::optional<core::CustomCommand> command, QWidget *parent = nullptr);

    bool hasSlugClash() const;
    bool canSave() const;
    // Adds or updates; closes when the store took it.
    void submitCustomCommand();

    QLineEdit *nameField() const { return m_name; }
    QLineEdit *commandField() const { return m_command; }
    QLabel *nameError() const { return m_nameError; }
    // Why the last Save did not take; hidden while it did.
    QLabel *saveError() const { return m_saveError; }
    QLabel *oscPreview() const { return m_preview; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *cancelButton() const { return m_cancel; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void refresh();

    CustomCommandScreens m_screens;
    std::optional<core::CustomCommand> m_edited;
    QLabel *m_title;
    QLabel *m_nameLabel;
    QLineEdit *m_name;
    QLabel *m_nameError;
    QLabel *m_commandLabel;
    QLineEdit *m_command;
    QLabel *m_previewIcon;
    QLabel *m_preview;
    QLabel *m_saveError;
    QString m_saveFailure;
    QPushButton *m_cancel;
    QPushButton *m_save;
};

} // namespace automation
