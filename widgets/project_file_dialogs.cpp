/*
 * Asks for a project path in a window-modal file dialog without blocking the event loop. Both
 * public pickers fetch their wording afresh for each request and hand it to one shared coroutine,
 * which opens the dialog and suspends until it finishes. The result is the first selected path, or
 * no value when nothing was chosen.
 */
#include "widgets/project_file_dialogs.h"

#include "widgets/file_dialog_language.h"

#include <QApplication>
#include <QCoro/QCoroSignal>
#include <QFileDialog>

#include <memory>

namespace widgets {
namespace {

// Strings come by value: the caller's wording is gone once it returns, while this coroutine may
// still be suspended.
QCoro::Task<std::optional<QString>> runDialog(QWidget *owner, QFileDialog::AcceptMode mode, QString title,
                                              QString fileType, QString folderType, QString suggestedName)
{
    QPointer<QFileDialog> dialog = new QFileDialog(owner ? owner : QApplication::activeWindow());
    followProgramLanguage(*dialog, folderType);
    // The selection is read after the dialog closes, so closing must not delete it.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->setAcceptMode(mode);
    dialog->setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog->setNameFilter(fileType + QStringLiteral(" (*.brixo)"));
    dialog->setWindowTitle(title);
    dialog->setWindowModality(Qt::WindowModal);
    if (mode == QFileDialog::AcceptSave) {
        // A name typed without a suffix gains one: "plan" becomes "plan.brixo".
        dialog->setDefaultSuffix(QStringLiteral("brixo"));
        dialog->selectFile(suggestedName);
    }
    dialog->open();
    const auto result = co_await qCoro(dialog.data(), &QDialog::finished);
    if (!dialog)
        co_return std::nullopt;  // the owner went away with the dialog
    // From here every return deletes the dialog, instead of leaving it to its parent.
    std::unique_ptr<QFileDialog> owned(dialog.data());
    const QStringList chosen = owned->selectedFiles();
    if (result != QDialog::Accepted || chosen.isEmpty() || chosen.first().trimmed().isEmpty())
        co_return std::nullopt;
    co_return chosen.first();
}

}  // namespace

ProjectFileDialogs::ProjectFileDialogs(QWidget *owner, std::function<FileDialogTexts()> texts)
    : m_owner(owner)
    , m_texts(std::move(texts))
{
}

FileDialogTexts ProjectFileDialogs::texts() const
{
    // Without a callback, the English wording below applies.
    if (m_texts)
        return m_texts();
    return { QStringLiteral("Open Project"), QStringLiteral("Save Project"), QStringLiteral("kestrava Project"),
        QStringLiteral("Folder") };
}

QCoro::Task<std::optional<QString>> ProjectFileDialogs::pickSavePath(QString suggestedName)
{
    const FileDialogTexts words = texts();
    return runDialog(
        m_owner, QFileDialog::AcceptSave, words.saveTitle, words.fileType, words.folderType, std::move(suggestedName));
}

QCoro::Task<std::optional<QString>> ProjectFileDialogs::pickOpenPath()
{
    const FileDialogTexts words = texts();
    return runDialog(m_owner, QFileDialog::AcceptOpen, words.openTitle, words.fileType, words.folderType, {});
}

}  // namespace widgets
