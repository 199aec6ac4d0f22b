#include "widgets/project_file_dialogs.h"

#include <QApplication>
#include <QCoro/QCoroSignal>
#include <QFileDialog>

#include <memory>

namespace widgets {
namespace {

const auto projectFilter = QStringLiteral("kestrava Project (*.brixo)");

QCoro::Task<std::optional<QString>> runDialog(QWidget *owner, QFileDialog::AcceptMode mode, QString title,
                                              QString suggestedName)
{
    QPointer<QFileDialog> dialog = new QFileDialog(owner ? owner : QApplication::activeWindow());
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->setAcceptMode(mode);
    dialog->setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog->setNameFilter(projectFilter);
    dialog->setWindowTitle(title);
    dialog->setWindowModality(Qt::WindowModal);
    if (mode == QFileDialog::AcceptSave) {
        dialog->setDefaultSuffix(QStringLiteral("brixo"));
        dialog->selectFile(suggestedName);
    }
    dialog->open();
    const auto result = co_await qCoro(dialog.data(), &QDialog::finished);
    if (!dialog)
        co_return std::nullopt;  // the owner went away with the dialog
    std::unique_ptr<QFileDialog> owned(dialog.data());
    const QStringList chosen = owned->selectedFiles();
    if (result != QDialog::Accepted || chosen.isEmpty() || chosen.first().trimmed().isEmpty())
        co_return std::nullopt;
    co_return chosen.first();
}

}  // namespace

ProjectFileDialogs::ProjectFileDialogs(QWidget *owner)
    : m_owner(owner)
{
}

QCoro::Task<std::optional<QString>> ProjectFileDialogs::pickSavePath(QString suggestedName)
{
    return runDialog(m_owner, QFileDialog::AcceptSave, QStringLiteral("Save Project"), std::move(suggestedName));
}

QCoro::Task<std::optional<QString>> ProjectFileDialogs::pickOpenPath()
{
    return runDialog(m_owner, QFileDialog::AcceptOpen, QStringLiteral("Open Project"), {});
}

}  // namespace widgets
