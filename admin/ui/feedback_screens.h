#pragma once

#include <QCoro/QCoroTask>
#include <QStringList>

#include <functional>
#include <memory>

class QWidget;

namespace core {
class AppSettingsNotifier;
}

namespace admin {

class SiteApiClient;

// The system's file-open dialog for images, several at once; an empty list when cancelled.
using ImagePicker = std::function<QCoro::Task<QStringList>(QWidget *owner)>;
QCoro::Task<QStringList> pickImageFiles(QWidget *owner);

// What the two feedback dialogs work with: the client of the moment, the settings that keep
// the last reply seen, and the file dialog.
struct FeedbackScreens {
    std::shared_ptr<const SiteApiClient> client;
    core::AppSettingsNotifier &settings;
    ImagePicker pickImages = &pickImageFiles;
};

} // namespace admin
