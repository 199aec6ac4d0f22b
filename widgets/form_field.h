#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;

namespace widgets {

// A labelled single-line field with its check message below it. The message stays until the
// next check sets or clears it.
class FormField : public QWidget {
    Q_OBJECT
public:
    explicit FormField(QWidget *parent = nullptr);
    FormField(const QString &objectName, const QString &label, QWidget *parent);

    QLineEdit *edit() const { return m_edit; }
    QString text() const;
    void setLabel(const QString &label);
    QString label() const;
    void setError(const QString &message);
    QString error() const;
    void setPassword(bool masked);
    // Any non-digit keystroke is dropped.
    void setDigitsOnly();

private:
    QLabel *m_label;
    QLineEdit *m_edit;
    QLabel *m_error;
};

// The check message under a field: small, in the theme's error colour, hidden while empty.
QLabel *makeFieldError(QWidget *parent);
void setFieldError(QLabel *label, const QString &message);

} // namespace widgets
