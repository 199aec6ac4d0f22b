#pragma once

#include "core/user_file.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace admin {

// How the feedback service tells installations apart: 128 random bits, made once and kept in
// the per-user folder. Nothing else about the machine or the operator is sent.
class InstallationId {
public:
    explicit InstallationId(QString folder, core::UserFileReports *fileReports = nullptr);

    // Read once per run, made and stored the first time. When it cannot be stored, this run
    // goes on with the new value and the next run makes another; the failure is reported. A file
    // that holds something else is kept aside before the new value replaces it.
    QString value();

    QString filePath() const { return m_file.path(); }

private:
    core::UserFile m_file;
    std::optional<QString> m_cached;
};

// 32 lower-case hexadecimal digits from the system's cryptographic source.
QString makeInstallationId();
bool isInstallationId(QStringView text);

} // namespace admin
