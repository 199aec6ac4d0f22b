/*
 * Builds a modal dialog with three buttons and turns its outcome into an optional answer. The save
 * and discard buttons record their choice and accept; cancel rejects and leaves the choice empty.
 * `ask` wraps this in a coroutine that opens the prompt, copies the choice when the dialog
 * finishes and returns it after the wait. The texts come from the caller's function, at
 * construction and at each language change.
 */
#include "widgets/unsaved_changes_prompt.h"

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

namespace widgets {

namespace {
constexpr int narrowestWidth = 420;
} // namespace

UnsavedChangesPrompt::UnsavedChangesPrompt(const UnsavedPromptWording &wording, QWidget *parent)
    : QDialog(parent)
    , m_wording(wording)
{
    setObjectName(u"UnsavedChangesPrompt"_s);
    setModal(true);
    setMinimumWidth(narrowestWidth);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(16);
    m_title = makeHeading({}, this);
    m_title->setObjectName(u"promptTitle"_s);
    m_text = makePlainLabel({}, this);
    m_text->setWordWrap(true);
    column->addWidget(m_title);
    column->addWidget(m_text);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    m_cancel = new QPushButton(this);
    m_discard = new QPushButton(this);
    m_save = new QPushButton(this);
    setButtonVariant(m_cancel, ButtonVariant::text);
    setButtonVariant(m_discard, ButtonVariant::text);
    if (m_wording.destructiveDiscard)
        m_discard->setStyleSheet(u"color: %1;"_s.arg(ThemeRoles::of(this).error.name()));
    setButtonVariant(m_save, ButtonVariant::filled);
    // Makes Enter answer with save, the choice that loses nothing.
    m_save->setDefault(true);
    for (QPushButton *b : { m_cancel, m_discard, m_save })
        buttons->addWidget(b);
    column->addLayout(buttons);

    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_discard, &QPushButton::clicked, this, [this] { choose(UnsavedChoice::discard); });
    connect(m_save, &QPushButton::clicked, this, [this] { choose(UnsavedChoice::save); });
    // Fills the labels and buttons, created empty above; it dereferences all five, so it must come
    // after their creation.
    retranslate();
    makeFixedSize(this);
}

QPushButton *UnsavedChangesPrompt::button(std::optional<UnsavedChoice> choice) const
{
    if (!choice)
        return m_cancel;
    return *choice == UnsavedChoice::save ? m_save : m_discard;
}

void UnsavedChangesPrompt::choose(UnsavedChoice choice)
{
    // Set before `accept()`, which emits `finished`: the handler in `ask` reads the choice at that
    // moment.
    m_choice = choice;
    accept();
}

void UnsavedChangesPrompt::retranslate()
{
    const UnsavedPromptTexts texts = m_wording.texts(this);
    setWindowTitle(texts.title);
    m_title->setText(texts.title);
    m_text->setText(texts.question);
    m_cancel->setText(escapedMnemonic(texts.cancel));
    m_discard->setText(escapedMnemonic(texts.discard));
    m_save->setText(escapedMnemonic(texts.save));
}

void UnsavedChangesPrompt::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QDialog::changeEvent(event);
}

QCoro::Task<std::optional<UnsavedChoice>> UnsavedChangesPrompt::ask(QWidget *parent, UnsavedPromptWording wording)
{
    // The parent owns the prompt and may delete it during the wait; the QPointer then turns null
    // instead of dangling.
    QPointer<UnsavedChangesPrompt> prompt = new UnsavedChangesPrompt(wording, parent);
    std::optional<UnsavedChoice> choice;
    // The result goes into the coroutine's own variable, so nothing reads the prompt after the
    // wait. If it is destroyed without finishing, `choice` stays empty.
    connect(prompt, &QDialog::finished, prompt, [&choice, prompt] { choice = prompt->choice(); });
    co_await openAndWait(prompt);
    co_return choice;
}

} // namespace widgets
