/*
 * Serves an update manifest and the installer it announces, either correctly or broken in the way
 * m_mode asks. The mode is read on each call, so a change takes effect at the next request. Both
 * handlers count the call and note its accept-encoding before anything else, then may hand it to
 * redirectOnward(). Ordinary answers go through answer(), while most of the broken ones are
 * written on the socket with head() and the streaming helpers. The origins must be set before the
 * addresses in the manifest or in a redirect mean anything.
 */
#include "sim/service/update_routes.h"

#include "sim/service/mode_names.h"
#include "sim/service/stream_answers.h"

#include <QCryptographicHash>
#include <QHttpServer>
#include <QHttpServerResponder>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace servicesim {
namespace {

// The one table behind both directions of the lookup; a mode without a row here cannot be chosen
// by name.
const QList<std::pair<UpdateRoutes::Mode, QString>> &modeTable()
{
    using M = UpdateRoutes::Mode;
    static const QList<std::pair<M, QString>> table {
        { M::good, u"good"_s },
        { M::wrongHash, u"wrong-hash"_s },
        { M::noHash, u"no-hash"_s },
        { M::truncated, u"truncated"_s },
        { M::slow, u"slow"_s },
        { M::missing, u"missing"_s },
        { M::missingOnce, u"missing-once"_s },
        { M::manifestMissing, u"manifest-missing"_s },
        { M::oversize, u"oversize"_s },
        { M::plainHttpUrl, u"http-url"_s },
        { M::trickle, u"trickle"_s },
        { M::endless, u"endless"_s },
        { M::hugeSize, u"huge-size"_s },
        { M::manifestOversize, u"manifest-oversize"_s },
        { M::manifestPadded, u"manifest-padded"_s },
        { M::redirectChain, u"redirect-chain"_s },
        { M::redirectHttp, u"redirect-http"_s },
    };
    return table;
}

} // namespace

std::optional<UpdateRoutes::Mode> UpdateRoutes::modeFromName(const QString &name)
{
    return modeByName(modeTable(), name);
}

QStringList UpdateRoutes::modeNames()
{
    return namesOf(modeTable());
}

UpdateRoutes::UpdateRoutes(QObject *parent)
    : QObject(parent)
{
    setInstallerSize(3 * 1024 * 1024 + 77);
}

void UpdateRoutes::setInstallerSize(qint64 bytes)
{
    // The same bytes on every start, so a file kept from an earlier run still matches.
    QRandomGenerator generator(20240601);
    m_installer.resize(bytes);
    for (char &c : m_installer)
        c = char(generator.generate() & 0xff);
}

// Hashed afresh on each call, so it follows a change of installer size.
QString UpdateRoutes::installerSha256() const
{
    return QString::fromLatin1(QCryptographicHash::hash(m_installer, QCryptographicHash::Sha256).toHex());
}

QString UpdateRoutes::installerFileName() const
{
    return u"kestrava-Setup-%1.exe"_s.arg(m_version);
}

QUrl UpdateRoutes::baseUrl() const
{
    return m_origin.resolved(QUrl(QString::fromLatin1(pathPrefix)));
}

// The relative path replaces whatever follows the last slash of the base, so pathPrefix has to end
// in a slash; the routes in install() rely on the same. The version is part of the file name, so a
// new version also moves the download.
QUrl UpdateRoutes::installerUrl() const
{
    QUrl url = baseUrl().resolved(QUrl(u"download/"_s + installerFileName()));
    if (m_mode == Mode::plainHttpUrl)
        url.setScheme(u"http"_s);
    return url;
}

QByteArray UpdateRoutes::manifestJson() const
{
    // The two size modes lie only here. In oversize mode an installer of 3145805 bytes is
    // announced as 1572902, so the download runs past what the manifest promised.
    qint64 announcedSize = m_installer.size();
    if (m_mode == Mode::oversize)
        announcedSize = m_installer.size() / 2;
    else if (m_mode == Mode::hugeSize)
        announcedSize = hugeAnnouncedSize;
    QJsonObject manifest {
        { u"version"_s, m_version },
        { u"url"_s, installerUrl().toString() },
        { u"size"_s, double(announcedSize) },
        { u"publishedAt"_s, u"2024-06-01T12:00:00Z"_s },
    };
    // 64 zeros have the form of a SHA-256 in hex, so only comparing it with the file shows that it
    // is wrong. The true hash is sent in upper case, while installerSha256() gives lower case, so
    // a client has to compare without regard to case.
    if (m_mode == Mode::wrongHash)
        manifest.insert(u"sha256"_s, QString(64, u'0'));
    else if (m_mode != Mode::noHash)
        manifest.insert(u"sha256"_s, installerSha256().toUpper());
    if (!m_notes.isEmpty())
        manifest.insert(u"notes"_s, QJsonArray::fromStringList(m_notes));
    return QJsonDocument(manifest).toJson(QJsonDocument::Indented);
}

// May be called for several servers; they then share this object's mode, counters and installer.
void UpdateRoutes::install(QHttpServer &server)
{
    const QString prefix = QString::fromLatin1(pathPrefix);
    server.route(prefix + u"latest.json"_s, [this](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
        serveManifest(request, std::move(responder));
    });
    server.route(prefix + u"download/<arg>"_s,
        [this](const QString &file, const QHttpServerRequest &request, QHttpServerResponder &&responder) {
            serveInstaller(file, request, std::move(responder));
        });
}

// The length must be that of the encoded body, since it describes the bytes on the wire; -1 leaves
// it out, and the close then marks the end.
QByteArray UpdateRoutes::head(qint64 contentLength, const QByteArray &contentType) const
{
    return answerHead(200, contentType, contentLength, encodingHeaders(m_compression));
}

void UpdateRoutes::answer(QHttpServerResponder &responder, const QByteArray &body, const QByteArray &contentType)
{
    // Without compression the server writes the response itself. Otherwise the head is written by
    // hand and promises a close, so the socket is disconnected after the body.
    if (m_compression == Compression::none) {
        responder.write(body, contentType);
        return;
    }
    const QByteArray bytes = encoded(body);
    QTcpSocket *socket = responder.socket();
    socket->write(head(bytes.size(), contentType) + bytes);
    socket->disconnectFromHost();
}

// True means the request has been answered and the caller must stop. A missing or unreadable hop
// counts as 0, so with redirectHops at 3 the client is sent to hop=1, 2 and 3, and the call with
// hop=3 gets the real answer.
bool UpdateRoutes::redirectOnward(const QHttpServerRequest &request, QHttpServerResponder &responder) const
{
    if (m_mode != Mode::redirectChain)
        return false;
    const int hop = request.query().queryItemValue(u"hop"_s).toInt();
    if (hop >= redirectHops)
        return false;
    // Relative to the request, so the chain stays on the scheme and host it came in on.
    const QByteArray next = request.url().path().toUtf8() + "?hop=" + QByteArray::number(hop + 1);
    redirectBy(responder, next);
    return true;
}

void UpdateRoutes::serveManifest(const QHttpServerRequest &request, QHttpServerResponder &&responder)
{
    // Counted before any redirect, so each hop of a chain adds one.
    ++m_manifestRequests;
    m_acceptEncodings.append(request.value("accept-encoding"));
    if (redirectOnward(request, responder))
        return;
    QPointer<QTcpSocket> socket = responder.socket();
    switch (m_mode) {
    case Mode::manifestMissing:
        responder.write(QHttpServerResponder::StatusCode::NotFound);
        return;
    case Mode::manifestOversize:
        // The head alone; the body is held back for as long as the client waits.
        socket->write(head(oversizeManifestBytes, "application/json"));
        return;
    case Mode::manifestPadded: {
        QByteArray body = manifestJson();
        // Spaces after the JSON are valid whitespace, so the body still parses and only its size
        // is out of the ordinary. No length is announced, so the client finds out only by reading.
        body.append(QByteArray(oversizeManifestBytes - body.size(), ' '));
        socket->write(head(-1, "application/json") + encoded(body));
        socket->disconnectFromHost();
        return;
    }
    // Modes that spoil the size, hash or address come here too, as manifestJson() has already put
    // the wrong value in.
    default:
        answer(responder, manifestJson(), "application/json");
        return;
    }
}

void UpdateRoutes::serveInstaller(const QString &file, const QHttpServerRequest &request, QHttpServerResponder &&responder)
{
    ++m_installerRequests;
    m_acceptEncodings.append(request.value("accept-encoding"));
    // The counter has already gone up, so 1 means this very call. A request for a wrong file name
    // counts as well and uses up the one miss.
    const bool missing = m_mode == Mode::missing || (m_mode == Mode::missingOnce && m_installerRequests == 1);
    if (file != installerFileName() || missing) {
        responder.write(QHttpServerResponder::StatusCode::NotFound);
        return;
    }
    if (redirectOnward(request, responder))
        return;
    // The misbehaving answers are written by hand on the connection, which then closes.
    QPointer<QTcpSocket> socket = responder.socket();
    // The streaming modes repeat a small piece instead, so encoding the whole installer is skipped
    // for them.
    const QByteArray body = m_mode == Mode::endless || m_mode == Mode::hugeSize ? QByteArray() : encoded(m_installer);
    switch (m_mode) {
    // Promises the full length but closes after half of it, so the client can tell from the head
    // that bytes are missing.
    case Mode::truncated:
        socket->write(head(body.size()) + body.left(body.size() / 2));
        socket->disconnectFromHost();
        return;
    // With no length in the head, the size in the manifest is the only sign that too much is
    // coming.
    case Mode::oversize:
        socket->write(head(-1) + body);
        socket->disconnectFromHost();
        return;
    case Mode::slow: {
        socket->write(head(body.size()));
        // Rounded up so that no extra piece is left over: 10 bytes in 4 chunks gives 3 per tick,
        // sent as 3, 3, 3 and 1.
        const int chunk = int((body.size() + m_slowChunks - 1) / m_slowChunks);
        servicesim::trickle(this, socket, body, m_slowDelayMs, chunk);
        return;
    }
    case Mode::trickle:
        socket->write(head(body.size()));
        servicesim::trickle(this, socket, body, m_slowDelayMs, 1);
        return;
    case Mode::endless:
    case Mode::hugeSize: {
        // The start goes out once and the unit repeats after it. Both modes send the same stream
        // and differ only in the size the manifest gave; a negative m_endlessBytes keeps it going
        // until the client hangs up.
        const EndlessEncoding stream = endlessEncoding(m_compression, {}, m_installer.left(64 * 1024));
        streamEndlessly(this, socket, head(-1) + stream.start, stream.unit, m_endlessBytes);
        return;
    }
    case Mode::redirectHttp: {
        QUrl target = m_plainOrigin.resolved(QUrl(QString::fromLatin1(pathPrefix) + u"download/"_s + file));
        redirectBy(responder, target.toEncoded());
        return;
    }
    // The file is whole and correct here, also for modes that spoil only the manifest, for the
    // last hop of a redirect chain and for missing-once after its first call.
    default:
        answer(responder, m_installer, "application/octet-stream");
        return;
    }
}

} // namespace servicesim
