#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace shell {

// "Are you sure?" before this computer is shut down; only the confirming button goes on.
class ShutdownConfirmation : public QDialog {
    Q_OBJECT
public:
    explicit ShutdownConfirmation(QWidget *parent = nullptr);

    QPushButton *confirmButton() const { return m_confirm; }
    QPushButton *cancelButton() const { return m_cancel; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();

    QLabel *m_icon = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_text = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_confirm = nullptr;
};

} // namespace shell
