/*
 * Asks a three-way question in a modal dialog and hands the answer to a waiting coroutine. The
 * save and discard buttons record a choice and accept the dialog, while cancelling leaves the
 * choice empty, so an empty result means that the update should not go on. ask() creates the
 * dialog, copies the choice out when it finishes and returns it.
 */
#include "admin/ui/update_unsaved_prompt.h"

#include "l10n/app_localizations.h"
#include "widgets/dialog_kit.h"
#include "widgets/dialog_wait.h"
#include "widgets/theme_roles.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace admin {

UpdateUnsavedPrompt::UpdateUnsavedPrompt(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(u"UpdateUnsavedPrompt"_s);
    setModal(true);
    setMinimumWidth(420);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(14);
    m_title = widgets::makePlainLabel({}, this, 18, QFont::DemiBold);
    m_text = widgets::makePlainLabel({}, this);
    m_text->setWordWrap(true);
    column->addWidget(m_title);
    column->addWidget(m_text);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    m_cancel = new QPushButton(this);
    m_discard = new QPushButton(this);
    m_save = new QPushButton(this);
    widgets::setButtonVariant(m_cancel, widgets::ButtonVariant::text);
    widgets::setButtonVariant(m_discard, widgets::ButtonVariant::text);
    // Dropping the changes is the destructive answer: it wears the error colour.
    m_discard->setStyleSheet(u"color: %1;"_s.arg(widgets::ThemeRoles::of(this).error.name()));
    widgets::setButtonVariant(m_save, widgets::ButtonVariant::filled);
    // The default button is the one that Enter presses, so Enter saves.
    m_save->setDefault(true);
    for (QPushButton *b : { m_cancel, m_discard, m_save })
        buttons->addWidget(b);
    column->addLayout(buttons);

    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_discard, &QPushButton::clicked, this, [this] {
        // Recorded before accept(), because accept() emits finished and ask() reads the choice in
        // that signal.
        m_choice = UnsavedChoice::discard;
        accept();
    });
    connect(m_save, &QPushButton::clicked, this, [this] {
        m_choice = UnsavedChoice::save;
        accept();
    });
    // The labels and buttons are empty until here; their texts go in before the size is fixed,
    // because the layout's size depends on them.
    retranslate();
    widgets::makeFixedSize(this);
}

QPushButton *UpdateUnsavedPrompt::button(std::optional<UnsavedChoice> choice) const
{
    if (!choice)
        return m_cancel;
    return *choice == UnsavedChoice::save ? m_save : m_discard;
}

void UpdateUnsavedPrompt::retranslate()
{
    const auto &messages = l10n::AppLocalizations::of(this);
    setWindowTitle(messages.unsavedProject());
    m_title->setText(messages.unsavedProject());
    m_text->setText(messages.updatingRestartAppUnsavedChanges());
    // QPushButton takes a single ampersand as the mark of a shortcut key, so translated texts are
    // escaped first.
    m_cancel->setText(widgets::escapedMnemonic(messages.cancel()));
    m_discard->setText(widgets::escapedMnemonic(messages.updateWithoutSaving()));
    m_save->setText(widgets::escapedMnemonic(messages.saveAndUpdate()));
}

void UpdateUnsavedPrompt::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QDialog::changeEvent(event);
}

QCoro::Task<std::optional<UnsavedChoice>> UpdateUnsavedPrompt::ask(QWidget *parent)
{
    // The parent may delete the dialog during the wait; the QPointer then turns null instead of
    // dangling.
    QPointer<UpdateUnsavedPrompt> prompt = new UpdateUnsavedPrompt(parent);
    std::optional<UnsavedChoice> choice;
    // Writes into this coroutine's frame, which stays alive while it waits below. If the dialog
    // goes without finishing, the choice stays empty.
    connect(prompt, &QDialog::finished, prompt, [&choice, prompt] { choice = prompt->choice(); });
    co_await widgets::openAndWait(prompt);
    co_return choice;
}

} // namespace admin

