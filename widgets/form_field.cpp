/*
 * Stacks a label, a line edit and a check message in one column, and builds that message so that
 * other forms can use it alone. Text, label and error are kept only in the three child widgets, so
 * the getters read back what those show. Setting an error also decides whether its line is
 * visible.
 */
#include "widgets/form_field.h"

#include "widgets/dialog_kit.h"
#include "widgets/theme_roles.h"

#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace widgets {

namespace {
constexpr int errorPixelSize = 11;
} // namespace

QLabel *makeFieldError(QWidget *parent)
{
    QLabel *label = makePlainLabel({}, parent, errorPixelSize);
    label->setObjectName(u"fieldError"_s);
    label->setWordWrap(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, ThemeRoles::of(parent).error);
    label->setPalette(palette);
    label->hide();
    return label;
}

void setFieldError(QLabel *label, const QString &message)
{
    label->setText(message);
    // A layout gives a hidden widget no room, so a field without an error takes no empty line.
    label->setVisible(!message.isEmpty());
}

FormField::FormField(QWidget *parent)
    : QWidget(parent)
    , m_label(makePlainLabel({}, this))
    , m_edit(new QLineEdit(this))
    , m_error(makeFieldError(this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(m_label);
    column->addWidget(m_edit);
    column->addWidget(m_error);
    m_edit->setMinimumHeight(30);
}

FormField::FormField(const QString &objectName, const QString &label, QWidget *parent)
    : FormField(parent)
{
    setObjectName(objectName);
    setLabel(label);
}

QString FormField::text() const
{
    return m_edit->text();
}

void FormField::setLabel(const QString &label)
{
    m_label->setText(label);
}

QString FormField::label() const
{
    return m_label->text();
}

void FormField::setError(const QString &message)
{
    setFieldError(m_error, message);
}

QString FormField::error() const
{
    return m_error->text();
}

// Only the display changes; text() still returns the characters as typed.
void FormField::setPassword(bool masked)
{
    m_edit->setEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
}

void FormField::setDigitsOnly()
{
    // The star lets the field be emptied. Typing "a" after "12" matches nothing, so the edit stays
    // at "12".
    m_edit->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9]*"_s), m_edit));
    // A hint to on-screen keyboards only; the validator does the filtering.
    m_edit->setInputMethodHints(Qt::ImhDigitsOnly);
}

} // namespace widgets
