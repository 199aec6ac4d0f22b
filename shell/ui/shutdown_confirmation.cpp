#include "shell/ui/shutdown_confirmation.h"

#include "l10n/app_localizations.h"
#include "widgets/dialog_kit.h"
#include "widgets/icons.h"
#include "widgets/theme_roles.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace shell {

ShutdownConfirmation::ShutdownConfirmation(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(u"ShutdownConfirmation"_s);
    setModal(true);
    setMinimumWidth(400);
    setMaximumWidth(520);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(16);

    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    m_icon = new QLabel(this);
    m_icon->setPixmap(
        widgets::iconPixmap(u"warning"_s, QColor::fromRgba(widgets::status::red), 22, devicePixelRatioF()));
    m_title = new QLabel(this);
    QFont titleFont = m_title->font();
    titleFont.setPixelSize(17);
    titleFont.setWeight(QFont::DemiBold);
    m_title->setFont(titleFont);
    titleRow->addWidget(m_icon);
    titleRow->addWidget(m_title, 1);
    column->addLayout(titleRow);

    m_text = new QLabel(this);
    m_text->setWordWrap(true);
    m_text->setTextFormat(Qt::PlainText);
    column->addWidget(m_text);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    m_cancel = new QPushButton(this);
    widgets::setButtonVariant(m_cancel, widgets::ButtonVariant::text);
    m_confirm = new QPushButton(this);
    widgets::setButtonVariant(m_confirm, widgets::ButtonVariant::danger);
    m_confirm->setStyleSheet(u"QPushButton { background: #F44336; border-color: #F44336; color: white; }"_s);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_confirm);
    column->addLayout(buttons);

    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_confirm, &QPushButton::clicked, this, &QDialog::accept);
    retranslate();
    widgets::makeFixedSize(this);
}

void ShutdownConfirmation::retranslate()
{
    const auto &messages = l10n::AppLocalizations::of(this);
    setWindowTitle(messages.confirmShutdownPc());
    m_title->setText(messages.confirmShutdownPc());
    m_text->setText(messages.sureWantShutDownComputer());
    widgets::setButtonText(m_cancel, messages.cancel());
    widgets::setButtonText(m_confirm, messages.shutDownPc());
}

void ShutdownConfirmation::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QDialog::changeEvent(event);
}

} // namespace shell
