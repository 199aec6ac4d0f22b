#pragma once

#include "admin/web_transfer.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>

namespace admin {

using HttpsLimits = WebLimits;
using HttpsHead = WebHead;
using HeadCheck = WebHeadCheck;
using ChunkSink = WebChunkSink;
using HttpsOutcome = WebOutcome;

// Refuses anything but an https address with a host, before a byte is sent: a plain-text
// download could be replaced on the way. Empty when the address is acceptable.
QString refuseInsecureAddress(const QUrl &url);

// One GET of an https address, its redirects held to https too. "cache-control: no-cache" is
// sent; a status other than 200 fails with "HTTP <status> (<address>)". The body goes chunk by
// chunk into `sink`; `cancel` ends the transfer at once.
QCoro::Task<HttpsOutcome> httpsGet(
    QUrl url, HttpsTrust trust, HttpsLimits limits, HeadCheck checkHead, ChunkSink sink, TransferCancelPtr cancel = {});

} // namespace admin
