/*
 * Asks whether to save, discard or cancel, and hands the answer back to a coroutine. Each button
 * goes through one method that stores the choice and closes the dialog; the static entry point
 * copies that choice when the dialog finishes and returns it after the wait. Texts are set apart
 * from the layout, so a language change can refill them.
 */
#include "shell/ui/unsaved_changes_dialog.h"

#include "l10n/app_localizations.h"
#include "widgets/dialog_kit.h"
#include "widgets/dialog_wait.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace shell {

UnsavedChangesDialog::UnsavedChangesDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(u"UnsavedChangesDialog"_s);
    setModal(true);
    setMinimumWidth(380);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(20);
    m_text = new QLabel(this);
    m_text->setWordWrap(true);
    m_text->setTextFormat(Qt::PlainText);
    column->addWidget(m_text);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    m_cancel = new QPushButton(this);
    m_discard = new QPushButton(this);
    m_save = new QPushButton(this);
    widgets::setButtonVariant(m_cancel, widgets::ButtonVariant::text);
    widgets::setButtonVariant(m_discard, widgets::ButtonVariant::text);
    widgets::setButtonVariant(m_save, widgets::ButtonVariant::filled);
    // Enter triggers saving unless another button has taken over as default.
    m_save->setDefault(true);
    for (QPushButton *b : { m_cancel, m_discard, m_save })
        buttons->addWidget(b);
    column->addLayout(buttons);

    connect(m_cancel, &QPushButton::clicked, this, [this] { choose(UnsavedChoice::cancel); });
    connect(m_discard, &QPushButton::clicked, this, [this] { choose(UnsavedChoice::discard); });
    connect(m_save, &QPushButton::clicked, this, [this] { choose(UnsavedChoice::save); });
    // The label and buttons have no text until this call, so it comes before the size is fixed.
    retranslate();
    widgets::makeFixedSize(this);
}

QPushButton *UnsavedChangesDialog::button(UnsavedChoice choice) const
{
    switch (choice) {
    case UnsavedChoice::save:
        return m_save;
    case UnsavedChoice::discard:
        return m_discard;
    case UnsavedChoice::cancel:
        return m_cancel;
    }
    return nullptr;
}

void UnsavedChangesDialog::choose(UnsavedChoice choice)
{
    // Stored before accept(), because accept() emits finished and the handler in ask() reads it
    // then. Cancel is accepted too, so the dialog's result code can't tell the answers apart;
    // Escape rejects instead and leaves the choice empty.
    m_choice = choice;
    accept();
}

void UnsavedChangesDialog::retranslate()
{
    const auto &messages = l10n::AppLocalizations::of(this);
    setWindowTitle(messages.unsavedChanges());
    m_text->setText(messages.unsavedChangesConfirm());
    // A bare & in a button text would be taken as a shortcut marker.
    m_cancel->setText(widgets::escapedMnemonic(messages.cancel()));
    m_discard->setText(widgets::escapedMnemonic(messages.discard()));
    m_save->setText(widgets::escapedMnemonic(messages.save()));
}

void UnsavedChangesDialog::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QDialog::changeEvent(event);
}

QCoro::Task<std::optional<UnsavedChoice>> UnsavedChangesDialog::ask(QWidget *parent)
{
    // The parent owns the dialog and may delete it during the wait; the QPointer then becomes
    // null.
    QPointer<UnsavedChangesDialog> dialog = new UnsavedChangesDialog(parent);
    std::optional<UnsavedChoice> choice;
    connect(dialog, &QDialog::finished, dialog, [&choice, dialog] { choice = dialog->choice(); });
    co_await widgets::openAndWait(dialog);
    co_return choice;
}

} // namespace shell

