#pragma once

#include "core/copy_with.h"
#include "core/enums.h"

#include <QString>

#include <limits>

namespace core {

// The longest poll interval a timer of the platform can wait (its milliseconds are an int).
inline constexpr int maxPollingIntervalSeconds = std::numeric_limits<int>::max() / 1000;

// The per-user settings of app_settings.json.
struct AppSettings {
    int pollingIntervalSeconds = 60;
    AppThemeVariant themeVariant = AppThemeVariant::blue;
    bool oscActive = false;
    QString oscNetworkDevice; // empty = any local address
    int oscReceivePort = 8000;
    QString oscSendIp = QStringLiteral("127.0.0.1");
    int oscSendPort = 9000;
    bool showLogs = false;
    WorkspaceView workspaceView = WorkspaceView::controls;
    QString localeCode = QStringLiteral("system");
    qint64 feedbackLastSeenReplyId = 0;
    bool autoUpdateCheck = true;
    // The feedback service's base address; empty (or unusable) means the address the program
    // was built with, so a file written once does not pin an address that may move.
    QString feedbackServiceUrl;

    AppSettings withPollingIntervalSeconds(int v) const
    {
        return copyWith(*this, &AppSettings::pollingIntervalSeconds, v);
    }
    AppSettings withThemeVariant(AppThemeVariant v) const { return copyWith(*this, &AppSettings::themeVariant, v); }
    AppSettings withOscActive(bool v) const { return copyWith(*this, &AppSettings::oscActive, v); }
    AppSettings withOscNetworkDevice(QString v) const
    {
        return copyWith(*this, &AppSettings::oscNetworkDevice, std::move(v));
    }
    AppSettings withOscReceivePort(int v) const { return copyWith(*this, &AppSettings::oscReceivePort, v); }
    AppSettings withOscSendIp(QString v) const { return copyWith(*this, &AppSettings::oscSendIp, std::move(v)); }
    AppSettings withOscSendPort(int v) const { return copyWith(*this, &AppSettings::oscSendPort, v); }
    AppSettings withShowLogs(bool v) const { return copyWith(*this, &AppSettings::showLogs, v); }
    AppSettings withWorkspaceView(WorkspaceView v) const { return copyWith(*this, &AppSettings::workspaceView, v); }
    AppSettings withLocaleCode(QString v) const { return copyWith(*this, &AppSettings::localeCode, std::move(v)); }
    AppSettings withFeedbackLastSeenReplyId(qint64 v) const
    {
        return copyWith(*this, &AppSettings::feedbackLastSeenReplyId, v);
    }
    AppSettings withAutoUpdateCheck(bool v) const { return copyWith(*this, &AppSettings::autoUpdateCheck, v); }

    bool operator==(const AppSettings &) const = default;
};

} // namespace core
