#include "admin/ui/update_dialog.h"

#include "admin/display_text.h"
#include "admin/ui/update_progress_row.h"
#include "admin/update/start_update_install.h"
#include "admin/update/update_notifier.h"
#include "l10n/app_localizations.h"
#include "widgets/dialog_kit.h"
#include "widgets/icons.h"
#include "widgets/message_bar.h"
#include "widgets/theme_roles.h"
#include "widgets/unsaved_changes_prompt.h"

#include <QCloseEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace admin {

widgets::UnsavedPromptWording updateUnsavedWording()
{
    return { [](const QWidget *prompt) {
                const auto &messages = l10n::AppLocalizations::of(prompt);
                return widgets::UnsavedPromptTexts { messages.unsavedProject(),
                    messages.updatingRestartAppUnsavedChanges(), messages.cancel(), messages.updateWithoutSaving(),
                    messages.saveAndUpdate() };
            },
        true };
}

UpdateDialog::UpdateDialog(UpdateScreens screens, QWidget *parent)
    : QDialog(parent)
    , m_screens(std::move(screens))
{
    setObjectName(u"UpdateDialog"_s);
    setModal(true);
    setFixedWidth(maxWidth);
    const widgets::ThemeRoles roles = widgets::ThemeRoles::of(this);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_content = new QWidget(this);
    outer->addWidget(m_content);
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(14);

    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(10);
    auto *icon = new QLabel(m_content);
    icon->setPixmap(widgets::iconPixmap(u"system_update"_s, roles.primary, 24, devicePixelRatioF()));
    m_title = widgets::makePlainLabel({}, m_content, 17, QFont::DemiBold);
    m_title->setObjectName(u"updateTitle"_s);
    m_title->setWordWrap(true);
    titleRow->addWidget(icon, 0, Qt::AlignTop);
    titleRow->addWidget(m_title, 1);
    column->addLayout(titleRow);

    m_notesBox = new QScrollArea(m_content);
    m_notesBox->setObjectName(u"updateNotesBox"_s);
    m_notesBox->setWidgetResizable(true);
    m_notesBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_notesBox->setMaximumHeight(notesMaxHeight);
    m_notesBox->setFrameShape(QFrame::NoFrame);
    m_notesBox->setStyleSheet(u"#updateNotesBox { background: %1; border-radius: 8px; }"_s.arg(
        widgets::withOpacity(roles.onSurface, 0.05).name(QColor::HexArgb)));
    m_notesBox->viewport()->setAutoFillBackground(false);
    // One label per note, so that each note is a paragraph of its own.
    m_notes = new QWidget;
    m_notes->setObjectName(u"updateNotes"_s);
    auto *notesColumn = new QVBoxLayout(m_notes);
    notesColumn->setContentsMargins(12, 10, 12, 10);
    notesColumn->setSpacing(2);
    m_notes->setStyleSheet(u"background: transparent;"_s);
    m_notesBox->setWidget(m_notes);
    column->addWidget(m_notesBox);

    m_progress = new UpdateProgressRow(m_content);
    column->addWidget(m_progress);

    m_hint = widgets::makePlainLabel({}, m_content, 12);
    m_hint->setWordWrap(true);
    m_hint->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    m_hint->setStyleSheet(u"color: %1;"_s.arg(roles.secondaryText.name()));
    column->addWidget(m_hint);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    m_later = new QPushButton(m_content);
    widgets::setButtonVariant(m_later, widgets::ButtonVariant::text);
    m_later->setAutoDefault(false);
    m_main = new QPushButton(m_content);
    widgets::setButtonVariant(m_main, widgets::ButtonVariant::filled);
    m_main->setAutoDefault(false);
    buttons->addWidget(m_later);
    buttons->addWidget(m_main);
    column->addLayout(buttons);

    connect(m_later, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_main, &QPushButton::clicked, this, &UpdateDialog::start);
    // Queued: a change may come from inside one of this dialog's own buttons.
    connect(&m_screens.updates, &UpdateNotifier::changed, this, &UpdateDialog::rebuild, Qt::QueuedConnection);
    rebuild();
}

void UpdateDialog::openUpdate(QWidget *parent, const UpdateScreens &screens)
{
    auto *dialog = new UpdateDialog(screens, parent ? parent->window() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

QString UpdateDialog::noteLine(const QString &note)
{
    return u"• "_s + isolateDirection(breakLongRuns(cutForDisplay(note, shownNoteChars)));
}

QList<QLabel *> UpdateDialog::noteLabels() const
{
    return m_notes->findChildren<QLabel *>(Qt::FindDirectChildrenOnly);
}

void UpdateDialog::showNotes(const QStringList &notes)
{
    QList<QLabel *> labels = noteLabels();
    QStringList lines;
    for (qsizetype i = 0; i < notes.size() && i < shownNotes; ++i)
        lines.append(noteLine(notes.at(i)));
    if (notes.size() > shownNotes)
        lines.append(u"• …"_s);
    for (qsizetype i = labels.size(); i < lines.size(); ++i) {
        QLabel *label = widgets::makePlainLabel({}, m_notes, 13);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeading | Qt::AlignTop);
        m_notes->layout()->addWidget(label);
        labels.append(label);
    }
    for (qsizetype i = 0; i < labels.size(); ++i) {
        labels[i]->setVisible(i < lines.size());
        if (i < lines.size())
            labels[i]->setText(lines.at(i));
    }
}

void UpdateDialog::rebuild()
{
    const UpdateState &state = m_screens.updates.state();
    const auto &messages = l10n::AppLocalizations::of(this);
    setWindowTitle(messages.softwareUpdate());
    // Without a release on offer (a later check failed) there is nothing to show.
    m_content->setVisible(state.manifest.has_value());
    if (!state.manifest) {
        adjustSize();
        return;
    }
    const bool busy = state.installBusy();
    const bool failed = state.installPhase == UpdateInstallPhase::failed;
    const bool downloading = state.installPhase == UpdateInstallPhase::downloading;
    m_title->setText(messages.newVersionAvailable(shownReleaseVersion(state.manifest->version)));
    showNotes(state.manifest->notes);
    m_notesBox->setVisible(!state.manifest->notes.isEmpty());
    // As tall as the notes, up to the cap; longer notes scroll.
    const int notesWidth = maxWidth - 48;
    m_notesBox->setFixedHeight(qMin(notesMaxHeight, m_notes->layout()->totalHeightForWidth(notesWidth) + 2));
    m_progress->setVisible(state.installPhase != UpdateInstallPhase::idle);
    m_progress->show(state);
    m_hint->setText(messages.appCloseReopenAutomaticallyAfter());
    // While downloading, the first button stops the download.
    m_later->setText(widgets::escapedMnemonic(downloading ? messages.cancel() : messages.later()));
    m_main->setText(widgets::escapedMnemonic(failed ? messages.retry() : messages.downloadAndInstall()));
    m_later->setEnabled(!busy || downloading);
    m_main->setEnabled(!busy);
    // The progress row and the failure text come and go: the height follows the content, laid
    // out at the dialog's own width. adjustSize() measures the wrapped title at the width the
    // layout would like, a few pixels wider, where a long title takes one line less. A row's
    // height for a width is cached until the row is laid out again: a second pass takes the
    // rows as they now are.
    for (int pass = 0; pass < 2; ++pass) {
        for (QLayout *nested : findChildren<QLayout *>())
            nested->invalidate();
        layout()->invalidate();
        resize(maxWidth, std::max(heightForWidth(maxWidth), minimumSizeHint().height()));
        layout()->activate();
    }
}

void UpdateDialog::start()
{
    const bool resetFirst = m_screens.updates.state().installPhase == UpdateInstallPhase::failed;
    QPointer<UpdateDialog> self = this;
    auto save = m_screens.saveProject;
    InstallStartContext context {
        m_screens.hasUnsavedChanges,
        [self]() -> QCoro::Task<std::optional<widgets::UnsavedChoice>> {
            if (!self)
                co_return std::nullopt;
            co_return co_await widgets::UnsavedChangesPrompt::ask(self, updateUnsavedWording());
        },
        [self, save]() -> QCoro::Task<bool> {
            const core::SaveOutcome outcome = co_await save();
            // A failed write is said where the operator looks; a cancelled file name is not a failure.
            if (outcome == core::SaveOutcome::failed && self)
                widgets::showMessageBar(self, l10n::AppLocalizations::of(self).projectSaveFailed());
            co_return outcome == core::SaveOutcome::saved;
        },
        [self] { return !self.isNull() && self->isVisible(); },
    };
    startUpdateInstall(m_screens.updates, std::move(context), resetFirst);
}

void UpdateDialog::reject()
{
    // Escape and the Later or Cancel button. A download stops with the dialog; checking and
    // starting the installer take moments and run on.
    const UpdateState &state = m_screens.updates.state();
    if (state.installPhase == UpdateInstallPhase::downloading)
        m_screens.updates.cancelInstall();
    else if (state.installBusy())
        return;
    QDialog::reject();
}

void UpdateDialog::closeEvent(QCloseEvent *event)
{
    const UpdateState &state = m_screens.updates.state();
    if (state.installPhase == UpdateInstallPhase::downloading) {
        m_screens.updates.cancelInstall();
    } else if (state.installBusy()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void UpdateDialog::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        rebuild();
    QDialog::changeEvent(event);
}

} // namespace admin
