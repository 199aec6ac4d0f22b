#include "admin/update/update_endpoint.h"

#include <QFile>

namespace admin {

QUrl builtInUpdateUrl()
{
    return QUrl(QStringLiteral(KESTRAVA_UPDATE_URL));
}

UpdateEndpoint updateEndpointFromEnvironment()
{
    UpdateEndpoint endpoint { builtInUpdateUrl(), {} };
    const QString url = qEnvironmentVariable("KESTRAVA_UPDATE_URL").trimmed();
    if (!url.isEmpty())
        endpoint.baseUrl = QUrl(url);
    const QString caFile = qEnvironmentVariable("KESTRAVA_UPDATE_CA_FILE");
    if (!caFile.isEmpty()) {
        QFile file(caFile);
        if (file.open(QIODevice::ReadOnly))
            endpoint.trust.extraAuthoritiesPem = file.read(maxAuthorityFileBytes);
    }
    return endpoint;
}

} // namespace admin
