/*
 * Runs an HTTPS server on one address with a certificate made anew by each start. The update
 * routes are attached at construction; start() then makes the certificate, writes it out, hands it
 * to the server and listens. Only after that do the routes learn their origin, since listening
 * settles the port. The first failing step returns its error text, and an empty string means
 * success.
 */
#include "tools/service_sim/service_simulator.h"

#include "tools/service_sim/test_certificate.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace servicesim {

ServiceSimulator::ServiceSimulator(QObject *parent)
    : QObject(parent)
{
    m_update.install(m_server);
}

QString ServiceSimulator::start(const Options &options)
{
    const QString host = options.address.toString();
    const TestCertificate made = makeTestCertificate({ u"localhost"_s }, { host });
    if (!made.error.isEmpty())
        return made.error;
    m_certificate = made.certificate;
    if (!options.certificateFile.isEmpty()) {
        QDir().mkpath(QFileInfo(options.certificateFile).absolutePath());
        // QSaveFile puts the data in place only at commit(), so a failed write leaves an earlier
        // certificate file intact.
        QSaveFile file(options.certificateFile);
        if (!file.open(QIODevice::WriteOnly) || file.write(m_certificate.toPem()) != m_certificate.toPem().size()
            || !file.commit())
            return u"cannot write %1"_s.arg(options.certificateFile);
    }
    m_server.sslSetup(made.certificate, made.key);
    const quint16 port = m_server.listen(options.address, options.port);
    if (port == 0)
        return u"cannot listen on %1:%2"_s.arg(host).arg(options.port);
    m_origin.setScheme(u"https"_s);
    m_origin.setHost(host);
    m_origin.setPort(port);
    m_origin.setPath(u"/"_s);
    m_update.setOrigin(m_origin);
    return {};
}

} // namespace servicesim
