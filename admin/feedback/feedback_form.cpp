/*
 * Checks screenshots by size and first bytes, and puts the feedback submission together. Picked
 * files pass through inspectScreenshot, whose results addScreenshots sorts without touching the
 * disk. Before sending, the attached paths are inspected afresh, and the first failure stops the
 * check.
 */
#include "admin/feedback/feedback_form.h"

#include "platform/regular_file.h"

#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace admin {

bool looksLikeImage(QByteArrayView head)
{
    if (head.startsWith("\x89PNG\r\n\x1a\n") || head.startsWith("\xff\xd8\xff") || head.startsWith("GIF8")
        || head.startsWith("BM"))
        return true;
    // RIFF also begins WAV and AVI files, so bytes 8 to 11 must say WEBP. The length is tested
    // first because sliced(8, 4) needs twelve bytes.
    return head.size() >= 12 && head.startsWith("RIFF") && head.sliced(8, 4) == "WEBP";
}

ScreenshotCandidate inspectScreenshot(const QString &path)
{
    ScreenshotCandidate candidate { path, QFileInfo(path).size(), false };
    QFile file(path);
    // Twelve bytes cover the longest signature. A file that does not open keeps isImage false and
    // is refused as no image.
    if (platform::openRegularFile(file))
        candidate.isImage = looksLikeImage(file.read(12));
    return candidate;
}

ScreenshotPick addScreenshots(QStringList attached, const QList<ScreenshotCandidate> &chosen)
{
    ScreenshotPick pick { std::move(attached), {} };
    for (const ScreenshotCandidate &file : chosen) {
        // A file of exactly the limit passes. One that is both too large and no image is refused
        // once, as too large.
        if (file.size > maxScreenshotBytes) {
            pick.refusals.append(ScreenshotRefusal::tooLarge);
            continue;
        }
        if (!file.isImage) {
            pick.refusals.append(ScreenshotRefusal::notImage);
            continue;
        }
        if (pick.attached.size() >= maxFeedbackImages) {
            pick.refusals.append(ScreenshotRefusal::tooMany);
            // With two attached and three good ones chosen, the first is added and a single
            // tooMany stands for the other two.
            break;
        }
        pick.attached.append(file.path);
    }
    return pick;
}

std::optional<ScreenshotRefusal> checkScreenshotsBeforeSending(const QStringList &attached)
{
    if (attached.size() > maxFeedbackImages)
        return ScreenshotRefusal::tooMany;
    for (const QString &path : attached) {
        const ScreenshotCandidate file = inspectScreenshot(path);
        if (file.size > maxScreenshotBytes)
            return ScreenshotRefusal::tooLarge;
        if (!file.isImage)
            return ScreenshotRefusal::notImage;
    }
    return std::nullopt;
}

std::optional<QString> feedbackContentToSend(const QString &text)
{
    const QString trimmed = text.trimmed();
    // Measured after trimming: "  ok  " counts as 2 and is too short, "  hello  " counts as 5 and
    // passes.
    if (trimmed.size() < minFeedbackLength)
        return std::nullopt;
    return trimmed;
}

FeedbackSubmission makeFeedbackSubmission(
    const FeedbackSender &sender, const QString &kind, const QString &content, const QStringList &images)
{
    FeedbackSubmission submission;
    submission.clientVersion = sender.clientVersion;
    // Taken as given; trimming and the length check belong to feedbackContentToSend.
    submission.content = content;
    submission.diagnostics = { { u"client_version"_s, sender.clientVersion }, { u"os"_s, sender.os },
        { u"locale"_s, sender.locale } };
    submission.imageFiles = images;
    submission.locale = sender.locale;
    submission.machineCode = sender.machineCode;
    submission.os = sender.os;
    submission.type = kind;
    return submission;
}

} // namespace admin
