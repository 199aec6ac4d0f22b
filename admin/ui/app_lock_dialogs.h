#pragma once

#include <QCoro/QCoroTask>
#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace admin {

class AppLockNotifier;

// A field for a 3-digit PIN: digits only, at most three, shown as dots, large and spaced; the
// hint, while the field is empty, in the plain font.
QLineEdit *pinField(const QString &name, QWidget *parent, const QString &hint = {});

// Switches the lock on with a new PIN typed twice.
class EnableLockDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int contentWidth = 380;

    EnableLockDialog(AppLockNotifier &lock, QWidget *parent = nullptr);

    // Confirm, or Enter in the confirmation field.
    QCoro::Task<void> submit();
    QString errorText() const;

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
    void setError(const QString &text);
    void setBusy(bool busy);

    AppLockNotifier &m_lock;
    QLabel *m_title = nullptr;
    QLabel *m_pinLabel = nullptr;
    QLineEdit *m_pin = nullptr;
    QLabel *m_confirmLabel = nullptr;
    QLineEdit *m_confirm = nullptr;
    QLabel *m_note = nullptr;
    QLabel *m_error = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_ok = nullptr;
    bool m_busy = false;
};

// The small dialogs of the lock settings. Each closes with `chosen` carrying its result, or
// without it when cancelled.
class LockChoiceDialog : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;

Q_SIGNALS:
    void chosen(const QString &result);

protected:
    // Modal, titled, with the title on top; the fields go into the column it returns.
    QVBoxLayout *frame(const QString &title, int margin = 24);
    // Cancel, and Confirm, which closes with what `result` gives.
    void addButtons(QVBoxLayout *column, std::function<QString()> result);
    void choose(const QString &result);
};

// A new PIN typed twice; the result is the PIN, or mismatchMarker when the two differ.
class PinSetupDialog : public LockChoiceDialog {
    Q_OBJECT
public:
    static inline const QString mismatchMarker = QStringLiteral("__mismatch__");
    explicit PinSetupDialog(QWidget *parent = nullptr);
};

// The administrator address as typed.
class AdminEmailDialog : public LockChoiceDialog {
    Q_OBJECT
public:
    explicit AdminEmailDialog(QWidget *parent = nullptr);
};

// Ctrl + Alt + L, K or J; the current one carries a check mark.
class HotkeyChoiceDialog : public LockChoiceDialog {
    Q_OBJECT
public:
    HotkeyChoiceDialog(QChar current, QWidget *parent = nullptr);
};

} // namespace admin
