/*
 * Turns an installer's error text into a catalogue key with named values, by comparing its start,
 * the whole text or a pattern. The first kind that matches wins, and what follows a matched prefix
 * becomes the reason. updateFailedLogMessage() nests the resulting message inside the log entry as
 * a value.
 */
#include "admin/update/update_failure.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace admin {

namespace {

core::LogMessage withReason(const QString &key, const QString &reason)
{
    return { key, { { u"reason"_s, core::LogValue(reason.trimmed()) } } };
}

} // namespace

core::LogMessage updateFailureMessage(const QString &error)
{
    // The installer's own wording (update_installer.cpp): the start of each text says its kind.
    static const QString download = u"download failed: "_s;
    // No space after the colon, so the prefix also matches a text that was trimmed after it.
    static const QString launch = u"installer launch failed:"_s;
    static const QString unopened = u"cannot open the installer: "_s;
    // From "installer launch timed out: no answer to the elevation prompt within 120 s" this
    // captures 120.
    static const QRegularExpression noAnswer(u"^installer launch timed out\\b.*\\bwithin (\\d+) s$"_s);
    if (error.startsWith(download))
        return withReason(u"logUpdateDownloadFailed"_s, error.mid(download.size()));
    if (error == u"sha256 mismatch"_s)
        return { u"logUpdatePackageDamaged"_s, {} };
    if (error == u"manifest missing sha256"_s)
        return { u"logUpdateNoChecksum"_s, {} };
    if (error.startsWith(launch)) {
        // Nothing after it: the elevation was refused, which says nothing on its own.
        const QString reason = error.mid(launch.size()).trimmed();
        return reason.isEmpty() ? core::LogMessage { u"logUpdateInstallerDeclined"_s, {} }
                                : withReason(u"logUpdateInstallerNotStarted"_s, reason);
    }
    if (const auto match = noAnswer.match(error); match.hasMatch())
        return { u"logUpdateInstallerNoAnswer"_s, { { u"seconds"_s, core::LogValue(match.captured(1).toInt()) } } };
    if (error.startsWith(unopened))
        return withReason(u"logUpdateInstallerUnreadable"_s, error.mid(unopened.size()));
    // The whole text is kept as the reason here, because the words after this prefix are just the
    // file's path.
    if (error.startsWith(u"cannot read "_s))
        return withReason(u"logUpdateInstallerUnreadable"_s, error);
    return { u"raw"_s, { { u"text"_s, core::LogValue(error) } } };
}

core::LogMessage updateFailedLogMessage(const QString &version, const QString &error)
{
    return { u"logUpdateFailed"_s,
        { { u"version"_s, core::LogValue(version) }, { u"reason"_s, core::LogValue(updateFailureMessage(error)) } } };
}

} // namespace admin
