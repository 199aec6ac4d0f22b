/*
 * Lets the operator add or edit one custom command, with a live preview of the OSC address its
 * name produces. Each change of text runs refresh, which derives all texts, colours and the Save
 * button's state from the fields and m_saveFailure. Saving checks the entries again and writes
 * through the store; the dialog closes only when that succeeds. Two names clash when they give the
 * same slug, even if they are spelled differently.
 */
#include "automation/ui/custom_command_editor_dialog.h"

#include "automation/custom_command_operations.h"
#include "automation/ui/dialog_parts.h"
#include "core/custom_command_slug.h"
#include "core/custom_commands_notifier.h"
#include "l10n/app_localizations.h"
#include "widgets/dialog_kit.h"
#include "widgets/icons.h"
#include "widgets/theme_roles.h"

#include <QDir>
#include <QEvent>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace automation {

// Without a command the dialog adds a new one; with one it edits that. The labels and buttons
// start blank here and get their texts from refresh.
CustomCommandEditorDialog::CustomCommandEditorDialog(
    const CustomCommandScreens &screens, std::optional<core::CustomCommand> command, QWidget *parent)
    : QDialog(parent)
    , m_screens(screens)
    , m_edited(std::move(command))
    , m_title(widgets::makeHeading({}, this))
    , m_nameLabel(new QLabel(this))
    , m_name(new QLineEdit(this))
    , m_nameError(new QLabel(this))
    , m_commandLabel(new QLabel(this))
    , m_command(new QLineEdit(this))
    , m_previewIcon(new QLabel(this))
    , m_preview(new QLabel(this))
    , m_saveError(new QLabel(this))
    , m_cancel(new QPushButton(this))
    , m_save(new QPushButton(this))
{
    setModal(true);
    setFixedWidth(width);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 16, 0, 16);
    column->setSpacing(8);
    m_title->setContentsMargins(20, 0, 20, 0);
    column->addWidget(m_title);
    column->addWidget(widgets::makeDivider(this));

    auto *fields = new QVBoxLayout;
    fields->setContentsMargins(20, 4, 20, 4);
    fields->setSpacing(6);
    // A QLabel guesses by default whether its text is rich text; plain text shows any markup
    // characters as they are.
    m_nameError->setTextFormat(Qt::PlainText);
    for (QWidget *w : std::initializer_list<QWidget *> { m_nameLabel, m_name, m_nameError, m_commandLabel, m_command })
        fields->addWidget(w);
    auto *preview = new QFrame(this);
    // The name is used twice in refresh, to find the box and in its style selector, so all three
    // must change together.
    preview->setObjectName(u"oscPreviewBox"_s);
    auto *previewRow = new QHBoxLayout(preview);
    previewRow->setContentsMargins(10, 8, 10, 8);
    previewRow->addWidget(m_previewIcon);
    m_previewIcon->setParent(preview);
    m_preview->setParent(preview);
    m_preview->setTextFormat(Qt::PlainText);
    m_preview->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // A label otherwise asks for the full width of its text, and a long address would press
    // against the fixed dialog width.
    m_preview->setMinimumWidth(1);
    previewRow->addWidget(m_preview, 1);
    fields->addSpacing(6);
    fields->addWidget(preview);
    m_saveError->setObjectName(u"saveError"_s);
    m_saveError->setTextFormat(Qt::PlainText);
    m_saveError->setWordWrap(true);
    // Hidden until a save fails, so that it takes no room in the layout.
    m_saveError->hide();
    fields->addWidget(m_saveError);
    column->addLayout(fields);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(20, 8, 20, 0);
    buttons->addStretch();
    // Push buttons in a QDialog are auto-default unless told otherwise, which would let Enter
    // press whichever one has the focus.
    m_cancel->setAutoDefault(false);
    m_save->setAutoDefault(false);
    widgets::setButtonVariant(m_save, widgets::ButtonVariant::filled);
    widgets::setConfirmingButton(m_save);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_save);
    column->addLayout(buttons);

    // Filled before the signals are connected, so the single refresh below covers both fields.
    if (m_edited) {
        m_name->setText(m_edited->name);
        m_command->setText(m_edited->command);
    }
    connect(m_name, &QLineEdit::textChanged, this, &CustomCommandEditorDialog::refresh);
    connect(m_command, &QLineEdit::textChanged, this, &CustomCommandEditorDialog::refresh);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &CustomCommandEditorDialog::submitCustomCommand);
    m_name->setFocus();
    // Has to come before the size is fixed, since the labels are still empty until now.
    refresh();
    widgets::makeFixedSize(this);
}

bool CustomCommandEditorDialog::hasSlugClash() const
{
    const QString trimmed = m_name->text().trimmed();
    if (trimmed.isEmpty())
        return false;
    // The edited command's own id is passed along so that keeping its name does not count as a
    // clash with itself.
    return customSlugTaken(m_screens.commands.state(), core::customCommandSlug(trimmed),
        m_edited ? std::optional<QString>(m_edited->id) : std::nullopt);
}

// Used both to enable the Save button and to guard the submit, so the two cannot disagree about
// the rule. Names or commands of spaces alone count as empty.
bool CustomCommandEditorDialog::canSave() const
{
    return !m_name->text().trimmed().isEmpty() && !m_command->text().trimmed().isEmpty() && !hasSlugClash();
}

void CustomCommandEditorDialog::submitCustomCommand()
{
    // Checked again because the store may have changed since the last refresh set the button.
    if (!canSave())
        return;
    core::CustomCommandsNotifier &store = m_screens.commands;
    const bool done = m_edited ? updateCustomCommand(store, m_edited->id, m_name->text(), m_command->text())
                               : addCustomCommand(store, m_screens.clock, m_name->text(), m_command->text());
    if (done) {
        accept();
        return;
    }
    // Not a name clash: the file did not take the change, and the dialog keeps the operator's text.
    m_saveFailure = hasSlugClash() ? QString() : store.lastWriteError();
    // Shows whichever reason applies: a clash appears under the name field and leaves
    // m_saveFailure empty, a write error appears above the buttons. The write error stays while
    // the operator types, until the next submit sets it anew.
    refresh();
    adjustSize(); // room for the reason
}

// Can be called at any time and as often as needed: it reads the current state and sets everything
// again, including hiding messages that no longer apply.
void CustomCommandEditorDialog::refresh()
{
    const auto &m = l10n::AppLocalizations::of(this);
    const widgets::ThemeRoles roles = widgets::ThemeRoles::of(this);
    setWindowTitle(m_edited ? m.editCommand() : m.addCommandAlt());
    m_title->setText(windowTitle());
    m_nameLabel->setText(m.name());
    m_commandLabel->setText(m.commandAlt());
    const bool clash = hasSlugClash();
    m_nameError->setText(m.nameAlreadyInUse());
    m_nameError->setStyleSheet(errorTextStyle(roles));
    m_nameError->setVisible(clash);
    // An empty style sheet takes the red border away again once the clash is gone.
    m_name->setStyleSheet(clash ? u"QLineEdit { border: 1px solid %1; }"_s.arg(roles.error.name()) : QString());

    m_previewIcon->setPixmap(widgets::iconPixmap(u"workspaces"_s, roles.secondaryText, 14, devicePixelRatioF()));
    const QString slug = core::customCommandSlug(m_name->text());
    // A name may be filled in and still give no slug; the hint is shown then too.
    const QString full = slug.isEmpty() ? m.oscAddressAppearHere() : oscPrefix + slug;
    // Worked out from the fixed dialog width, as the label may not have its final size yet on the
    // first call. The tooltip holds the whole address when this one is cut.
    m_preview->setText(m_preview->fontMetrics().elidedText(full, Qt::ElideRight, std::max(40, width - 90)));
    m_preview->setToolTip(slug.isEmpty() ? QString() : full);
    // The alpha form of the colour name is needed here, since the plain form would drop the 0.6
    // opacity of the hint.
    m_preview->setStyleSheet(u"color: %1;"_s.arg(
        (slug.isEmpty() ? widgets::withOpacity(roles.secondaryText, 0.6) : roles.onSurface).name(QColor::HexArgb)));
    findChild<QFrame *>(u"oscPreviewBox"_s)
        ->setStyleSheet(
            u"QFrame#oscPreviewBox { background: %1; border-radius: 6px; }"_s.arg(roles.surfaceContainerHigh.name()));

    m_saveError->setText(m_saveFailure.isEmpty()
            ? QString()
            : m.logFileNotSaved(
                QDir::toNativeSeparators(core::customCommandsFilePath(m_screens.folders)), m_saveFailure));
    m_saveError->setStyleSheet(errorTextStyle(roles));
    m_saveError->setVisible(!m_saveFailure.isEmpty());

    m_cancel->setText(m.cancel());
    m_save->setText(m_edited ? m.save() : m.add());
    m_save->setEnabled(canSave());
}

void CustomCommandEditorDialog::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // Texts and colours are written into the widgets by refresh, so they would keep the old
    // language or theme without this call.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        refresh();
}

} // namespace automation
