#pragma once

#include "platform/file_dialogs.h"

#include <QPointer>
#include <QWidget>

namespace widgets {

// The project file dialogs as QFileDialog (the system's own dialog where it has one),
// opened above the given window.
class ProjectFileDialogs final : public platform::FileDialogs {
public:
    explicit ProjectFileDialogs(QWidget *owner = nullptr);

    QCoro::Task<std::optional<QString>> pickSavePath(QString suggestedName) override;
    QCoro::Task<std::optional<QString>> pickOpenPath() override;

private:
    QPointer<QWidget> m_owner;
};

}  // namespace widgets
