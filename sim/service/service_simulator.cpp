/*
 * Puts the same two route objects on a TLS listener and a plain http listener, so modes, tickets
 * and request records are shared whichever way a call comes in. start() makes the certificate,
 * opens the ports, writes the certificate file and last hands both route objects their addresses.
 * The addresses come last because a port given as 0 is known only after listening.
 */
#include "sim/service/service_simulator.h"

#include "sim/service/test_certificate.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace servicesim {

ServiceSimulator::ServiceSimulator(QObject *parent)
    : QObject(parent)
{
    for (QHttpServer *server : { &m_server, &m_plain }) {
        m_update.install(*server);
        m_feedback.install(*server);
    }
}

QString ServiceSimulator::start(const Options &options)
{
    const QString host = options.address.toString();
    const TestCertificate made = makeTestCertificate({ u"localhost"_s }, { host });
    if (!made.error.isEmpty())
        return made.error;
    m_certificate = made.certificate;
    m_server.sslSetup(made.certificate, made.key);
    const quint16 port = m_server.listen(options.address, options.port);
    if (port == 0)
        return u"cannot listen on %1:%2"_s.arg(host).arg(options.port);
    // Port 0 lets the system pick one, so the plain port is learned only from the return value; 0
    // coming back means failure.
    const quint16 plainPort = m_plain.listen(options.address, 0);
    if (plainPort == 0)
        return u"cannot listen on %1 for plain http"_s.arg(host);
    // A redirect to plain http on this machine may name either loopback address.
    if (options.address == QHostAddress(QHostAddress::LocalHost))
        m_plainOnIpv6 = m_plain.listen(QHostAddress::LocalHostIPv6, plainPort) == plainPort;
    // Written only once the service listens, so a failed start leaves the running one's file alone.
    if (!options.certificateFile.isEmpty()) {
        QDir().mkpath(QFileInfo(options.certificateFile).absolutePath());
        // QSaveFile puts the new file in place only at commit(), so a client reading it meanwhile
        // never gets half a certificate.
        QSaveFile file(options.certificateFile);
        const QByteArray pem = m_certificate.toPem();
        if (!file.open(QIODevice::WriteOnly) || file.write(pem) != pem.size() || !file.commit())
            return u"cannot write %1"_s.arg(options.certificateFile);
    }
    m_origin.setScheme(u"https"_s);
    m_origin.setHost(host);
    m_origin.setPort(port);
    m_origin.setPath(u"/"_s);
    // Copied once host and path are set, so the two origins differ only in scheme and port.
    m_plainOrigin = m_origin;
    m_plainOrigin.setScheme(u"http"_s);
    m_plainOrigin.setPort(plainPort);
    m_update.setOrigin(m_origin);
    m_update.setPlainOrigin(m_plainOrigin);
    m_feedback.setOrigin(m_origin);
    m_feedback.setPlainOrigin(m_plainOrigin);
    return {};
}

} // namespace servicesim
