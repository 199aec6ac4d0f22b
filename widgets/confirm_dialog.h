#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace widgets {

// The question before a destructive action: the confirming button is filled in the
// theme's error colour. Only that button answers yes; any other way of closing is no.
class ConfirmDialog : public QDialog {
    Q_OBJECT
public:
    ConfirmDialog(const QString &title, const QString &text, const QString &cancelText, const QString &confirmText,
        QWidget *parent = nullptr);

    QPushButton *confirmButton() const { return m_confirm; }
    QPushButton *cancelButton() const { return m_cancel; }
    // A sign before the title, in the error colour (a warning before what cannot be undone).
    void setTitleIcon(const QString &iconName);
    QLabel *titleIcon() const { return m_titleIcon; }

private:
    QLabel *m_titleIcon;
    QPushButton *m_cancel;
    QPushButton *m_confirm;
};

// Shows the dialog modally; true only when the operator confirmed.
bool confirmDestructive(
    QWidget *parent, const QString &title, const QString &text, const QString &cancelText, const QString &confirmText);

} // namespace widgets
