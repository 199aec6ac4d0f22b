/*
 * Builds the recurring pieces of a dialog: a frameless scroll area, an info line with an icon, and
 * a form field that stacks a label, an edit and an error text. The widgets become children of the
 * given parent, which owns them. Apart from the optional digits filter a field judges nothing
 * itself: the dialog reads text() and reports back through setError.
 */
#include "shell/ui/dialog_parts.h"

#include "widgets/dialog_kit.h"
#include "widgets/icons.h"
#include "widgets/theme_roles.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace shell {

namespace {
constexpr int infoIconSize = 14;
constexpr int errorPixelSize = 11;
} // namespace

QScrollArea *makeScrollArea(QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    // The content takes the viewport's width, so long texts wrap instead of needing the sideways
    // scroll bar that is switched off below.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setStyleSheet(u"QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"_s);
    return scroll;
}

QWidget *makeInfoLine(const QString &text, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    const auto roles = widgets::ThemeRoles::of(parent);
    auto *icon = new QLabel(row);
    // `parent` must not be null: its pixel ratio and theme colours are read here.
    icon->setPixmap(widgets::iconPixmap(u"info"_s, roles.secondaryText, infoIconSize, parent->devicePixelRatioF()));
    icon->setFixedSize(infoIconSize, infoIconSize);
    auto *label = widgets::makePlainLabel(text, row);
    label->setObjectName(u"infoText"_s);
    label->setWordWrap(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, roles.secondaryText);
    label->setPalette(palette);
    // Keeps the icon beside the first line when the text wraps.
    layout->addWidget(icon, 0, Qt::AlignTop);
    layout->addWidget(label, 1);
    return row;
}

FormField::FormField(QWidget *parent)
    : QWidget(parent)
    , m_label(widgets::makePlainLabel({}, this))
    , m_edit(new QLineEdit(this))
    , m_error(widgets::makePlainLabel({}, this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(m_label);
    column->addWidget(m_edit);
    column->addWidget(m_error);
    m_edit->setMinimumHeight(30);
    QFont font = m_error->font();
    font.setPixelSize(errorPixelSize);
    m_error->setFont(font);
    m_error->setWordWrap(true);
    QPalette palette = m_error->palette();
    palette.setColor(QPalette::WindowText, widgets::ThemeRoles::of(this).error);
    m_error->setPalette(palette);
    // Hidden, the error takes no room in the column.
    m_error->hide();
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
    // An empty message clears the error and gives its room back.
    m_error->setText(message);
    m_error->setVisible(!message.isEmpty());
}

QString FormField::error() const
{
    return m_error->text();
}

void FormField::setPassword(bool masked)
{
    // Masks the display only; text() still returns what was typed.
    m_edit->setEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
}

void FormField::setDigitsOnly()
{
    // The star lets the field be emptied. Length and range are not limited, so the caller has to
    // check the number.
    m_edit->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9]*"_s), m_edit));
    m_edit->setInputMethodHints(Qt::ImhDigitsOnly);
}

} // namespace shell
