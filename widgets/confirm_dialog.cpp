/*
 * Builds a modal yes-or-no question and turns its outcome into a bool. The two buttons end the
 * dialog through reject and accept, and confirmDestructive blocks in exec until one of these
 * happens, then deletes the dialog. The title icon stays hidden unless setTitleIcon is called
 * before the dialog is shown.
 */
#include "widgets/confirm_dialog.h"

#include "widgets/dialog_kit.h"
#include "widgets/icons.h"
#include "widgets/outside_click.h"
#include "widgets/theme_roles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace widgets {

namespace {
constexpr int narrowestWidth = 360;
constexpr int titleIconSize = 22;

// Qt reads a single "&" in a button's text as a shortcut mark, so it is doubled: "Save & quit"
// becomes "Save && quit" and shows as written.
QString buttonText(QString text)
{
    return text.replace(u'&', u"&&"_s);
}
} // namespace

ConfirmDialog::ConfirmDialog(
    const QString &title, const QString &text, const QString &cancelText, const QString &confirmText, QWidget *parent)
    : QDialog(parent)
    , m_titleIcon(new QLabel(this))
    , m_cancel(new QPushButton(buttonText(cancelText), this))
    , m_confirm(new QPushButton(buttonText(confirmText), this))
{
    setWindowTitle(title);
    setModal(true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(16);
    auto *heading = new QLabel(title, this);
    heading->setTextFormat(Qt::PlainText);
    QFont headingFont = heading->font();
    headingFont.setPixelSize(18);
    headingFont.setWeight(QFont::DemiBold);
    heading->setFont(headingFont);
    auto *message = new QLabel(text, this);
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(true);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    m_titleIcon->hide();
    titleRow->addWidget(m_titleIcon);
    titleRow->addWidget(heading, 1);
    column->addLayout(titleRow);
    column->addWidget(message);

    const ThemeRoles roles = ThemeRoles::of(this);
    m_confirm->setStyleSheet(u"QPushButton { background: %1; color: %2; border: none; border-radius: 6px;"
                             " padding: 6px 16px; font-weight: 600; }"_s.arg(roles.error.name(), roles.onError.name()));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would then press
    // one. With both off, a stray Enter cannot confirm the action.
    m_cancel->setAutoDefault(false);
    m_confirm->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_confirm);
    column->addLayout(buttons);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_confirm, &QPushButton::clicked, this, &QDialog::accept);
    // Wide enough that a one-line question stays on one line.
    setMinimumWidth(narrowestWidth);
    // Comes after the layout is filled and the minimum width is set, because it records the
    // dialog's bounds and fits the size at once.
    makeFixedSize(this);
    // Closing it otherwise answers no.
    closeOnOutsideClick(this);
}

void ConfirmDialog::setTitleIcon(const QString &iconName)
{
    m_titleIcon->setPixmap(iconPixmap(iconName, ThemeRoles::of(this).error, titleIconSize, devicePixelRatioF()));
    m_titleIcon->show();
}

bool confirmDestructive(
    QWidget *parent, const QString &title, const QString &text, const QString &cancelText, const QString &confirmText)
{
    // exec runs its own event loop, in which the parent may be destroyed and take the dialog with
    // it. The QPointer is then null and the delete below does nothing.
    QPointer dialog = new ConfirmDialog(title, text, cancelText, confirmText, parent);
    const bool yes = dialog->exec() == QDialog::Accepted;
    delete dialog.data();
    return yes;
}

} // namespace widgets
