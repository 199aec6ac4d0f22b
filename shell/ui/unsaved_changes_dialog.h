#pragma once

#include <QCoro/QCoroTask>
#include <QDialog>

#include <optional>

class QLabel;
class QPushButton;

namespace shell {

enum class UnsavedChoice { save, discard, cancel };

// The modal question before the current project is dropped or replaced.
class UnsavedChangesDialog : public QDialog {
    Q_OBJECT
public:
    explicit UnsavedChangesDialog(QWidget *parent = nullptr);

    std::optional<UnsavedChoice> choice() const { return m_choice; }
    QPushButton *button(UnsavedChoice choice) const;

    // Shows the question window-modal over `parent` and waits for the answer; nothing when the
    // dialog was closed another way (or the parent went away meanwhile).
    static QCoro::Task<std::optional<UnsavedChoice>> ask(QWidget *parent);

protected:
    void changeEvent(QEvent *event) override;

private:
    void choose(UnsavedChoice choice);
    void retranslate();

    std::optional<UnsavedChoice> m_choice;
    QLabel *m_text = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_discard = nullptr;
    QPushButton *m_save = nullptr;
};

} // namespace shell
