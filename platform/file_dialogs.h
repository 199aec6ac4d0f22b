#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace platform {

// The project file dialogs. A cancelled dialog gives nothing; a chosen file gives its
// full path. The dialogs run beside the event loop: the rest of the window keeps going.
class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    virtual QCoro::Task<std::optional<QString>> pickSavePath(QString suggestedName) = 0;
    virtual QCoro::Task<std::optional<QString>> pickOpenPath() = 0;
};

} // namespace platform
