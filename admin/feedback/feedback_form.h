#pragma once

#include "admin/feedback/site_api_client.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The rules of the feedback form, apart from its widgets.
namespace admin {

inline constexpr qint64 maxScreenshotBytes = 10 * 1024 * 1024;
inline constexpr int minFeedbackLength = 5;
inline constexpr int maxFeedbackLength = 2000;
inline constexpr int minReplyLength = 2;
inline constexpr int maxReplyLength = 1000;

// The kinds in the order the form offers them, as sent in "type".
inline const QStringList feedbackKinds { QStringLiteral("usage"), QStringLiteral("feature"),
    QStringLiteral("other") };

enum class ScreenshotRefusal { tooLarge, tooMany, notImage };

struct ScreenshotCandidate {
    QString path;
    qint64 size = 0;
    bool isImage = false;
};

struct ScreenshotPick {
    QStringList attached;
    // One entry per refused file, in the order met; the form says the last one.
    QList<ScreenshotRefusal> refusals;
};

// PNG, JPEG, WebP, BMP or GIF by their first bytes: a file's name is no proof of what it holds.
bool looksLikeImage(QByteArrayView head);
// The size and kind of a chosen file; an unreadable file is no image.
ScreenshotCandidate inspectScreenshot(const QString &path);

// Adds the chosen files in order: one too large or not an image is skipped, and once three are
// attached the rest are refused together.
ScreenshotPick addScreenshots(QStringList attached, const QList<ScreenshotCandidate> &chosen);

// The files as they are now, checked again before anything is sent, since one may have changed
// on disk since it was picked. Nothing when they may go.
std::optional<ScreenshotRefusal> checkScreenshotsBeforeSending(const QStringList &attached);

// The form's text as sent: without surrounding blanks; nothing when too short to send.
std::optional<QString> feedbackContentToSend(const QString &text);

struct FeedbackSender {
    QString clientVersion;
    QString os;
    QString locale;
    QString machineCode;
};
// The submission with its diagnostics (client version, os, locale, in this order).
FeedbackSubmission makeFeedbackSubmission(
    const FeedbackSender &sender, const QString &kind, const QString &content, const QStringList &images);

} // namespace admin
