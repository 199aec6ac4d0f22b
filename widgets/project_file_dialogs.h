#pragma once

#include "platform/file_dialogs.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace widgets {

// The dialogs' own words, in the program's language of the moment they open.
struct FileDialogTexts {
    QString openTitle;
    QString saveTitle;
    QString fileType; // what a project file is called in the type filter
    QString folderType; // a folder's type in the listing
};

// The project file dialogs as QFileDialog (the system's own dialog where it has one),
// opened above the given window.
class ProjectFileDialogs final : public platform::FileDialogs {
public:
    explicit ProjectFileDialogs(QWidget *owner = nullptr, std::function<FileDialogTexts()> texts = {});

    QCoro::Task<std::optional<QString>> pickSavePath(QString suggestedName) override;
    QCoro::Task<std::optional<QString>> pickOpenPath() override;

private:
    FileDialogTexts texts() const;

    QPointer<QWidget> m_owner;
    std::function<FileDialogTexts()> m_texts;
};

}  // namespace widgets
