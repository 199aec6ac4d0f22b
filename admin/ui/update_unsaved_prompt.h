#pragma once

#include "admin/update/start_update_install.h"

#include <QCoro/QCoroTask>
#include <QDialog>

#include <optional>

class QLabel;
class QPushButton;

namespace admin {

// The question before an update restarts the program with unsaved project changes: cancel,
// update without saving, or save and update.
class UpdateUnsavedPrompt : public QDialog {
    Q_OBJECT
public:
    explicit UpdateUnsavedPrompt(QWidget *parent = nullptr);

    std::optional<UnsavedChoice> choice() const { return m_choice; }
    QPushButton *button(std::optional<UnsavedChoice> choice) const;

    // Shows the question window-modal over `parent`; none when it was closed without a choice
    // (or went away with its parent).
    static QCoro::Task<std::optional<UnsavedChoice>> ask(QWidget *parent);

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();

    std::optional<UnsavedChoice> m_choice;
    QLabel *m_title = nullptr;
    QLabel *m_text = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_discard = nullptr;
    QPushButton *m_save = nullptr;
};

} // namespace admin
