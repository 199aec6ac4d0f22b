// kestrava-service-sim: the update and feedback services on loopback.
#include "sim/service/service_simulator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>

#include <cstdio>

using namespace Qt::StringLiterals;

// Works in a fixed order: read and check the options, configure the simulator, start it, print the
// addresses, then run the event loop. Bad options return 2 and a failed start returns 1.
int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(u"Simulated kestrava web services over HTTPS on loopback."_s);
    parser.addHelpOption();
    const QCommandLineOption address(u"address"_s, u"Loopback address to listen on."_s, u"ip"_s, u"127.0.0.1"_s);
    const QCommandLineOption port(u"port"_s, u"Port (0 picks a free one)."_s, u"port"_s, u"8443"_s);
    const QCommandLineOption certificate(u"certificate"_s, u"Where to write the certificate to trust (PEM)."_s,
        u"file"_s, QDir::temp().filePath(u"kestrava-service-sim.pem"_s));
    // The mode list in the help comes from modeNames(), so it follows the modes the routes know.
    const QCommandLineOption mode(u"mode"_s, u"Update service: "_s + servicesim::UpdateRoutes::modeNames().join(u", "_s),
        u"mode"_s, u"good"_s);
    const QCommandLineOption offer(u"offer"_s, u"Version offered by latest.json."_s, u"version"_s, u"1.6.0"_s);
    const QCommandLineOption size(u"size"_s, u"Installer size in bytes."_s, u"bytes"_s, u"3145805"_s);
    const QCommandLineOption delay(u"chunk-delay"_s,
        u"Slow mode: milliseconds between 40 chunks; trickle mode: between single bytes."_s, u"ms"_s, u"150"_s);
    const QCommandLineOption note(u"note"_s, u"A release note (repeat for more)."_s, u"text"_s);
    const QCommandLineOption feedbackMode(u"feedback-mode"_s,
        u"Feedback service: "_s + servicesim::FeedbackRoutes::modeNames().join(u", "_s), u"mode"_s, u"good"_s);
    const QCommandLineOption staffReply(u"staff-reply-after"_s,
        u"Approve and answer every new feedback ticket after this many seconds (0: never)."_s, u"seconds"_s,
        u"20"_s);
    const QCommandLineOption replyBytes(u"reply-bytes"_s, u"Feedback long-reply mode: length of the staff reply."_s,
        u"bytes"_s, u"1048576"_s);
    const QCommandLineOption ticketCount(
        u"tickets"_s, u"Feedback many-tickets mode: how many tickets."_s, u"count"_s, u"2000"_s);
    const QCommandLineOption repliesEvery(u"ticket-replies-every"_s,
        u"Feedback many-tickets mode: one ticket in this many has replies (1: all)."_s, u"count"_s, u"1"_s);
    const QCommandLineOption trickleDelay(u"trickle-delay"_s,
        u"Feedback trickle mode: milliseconds between single bytes."_s, u"ms"_s, u"1000"_s);
    const QCommandLineOption compressed(u"compressed"_s,
        u"Both services: "_s + servicesim::compressionNames().join(u", "_s)
            + u" (gzip: every answer gzip-compressed whatever the client asked for; damaged: a gzip stream that "
              u"cannot be inflated)."_s,
        u"encoding"_s, u"none"_s);
    parser.addOptions({ address, port, certificate, mode, offer, size, delay, note, feedbackMode, staffReply,
        replyBytes, ticketCount, repliesEvery, trickleDelay, compressed });
    parser.process(application);

    // QHostAddress looks up no names, so even localhost gives a null address and is refused; a
    // literal loopback address is required.
    const QHostAddress host(parser.value(address));
    if (host.isNull() || !host.isLoopback()) {
        std::fprintf(stderr, "only loopback addresses are accepted\n");
        return 2;
    }
    const auto updateMode = servicesim::UpdateRoutes::modeFromName(parser.value(mode));
    // Each number has a flag of its own because every conversion overwrites its flag; a shared one
    // would report only the last conversion.
    bool sizeOk = false;
    const qint64 bytes = parser.value(size).toLongLong(&sizeOk);
    const auto feedback = servicesim::FeedbackRoutes::modeFromName(parser.value(feedbackMode));
    const auto compression = servicesim::compressionFromName(parser.value(compressed));
    bool replyOk = false;
    const int replySeconds = parser.value(staffReply).toInt(&replyOk);
    bool longOk = false;
    const qint64 longReply = parser.value(replyBytes).toLongLong(&longOk);
    bool ticketsOk = false;
    const int tickets = parser.value(ticketCount).toInt(&ticketsOk);
    bool everyOk = false;
    const int every = parser.value(repliesEvery).toInt(&everyOk);
    bool trickleOk = false;
    const int trickleMs = parser.value(trickleDelay).toInt(&trickleOk);
    // One condition judges all the values, with an unknown mode or compression name showing up as
    // an empty optional. Both byte sizes may reach 2^30, that is 1073741824. Zero is allowed for
    // the staff reply delay, the reply length and the ticket count, but not for the installer
    // size, the reply interval or the trickle delay.
    if (!updateMode || !sizeOk || bytes <= 0 || bytes > (qint64(1) << 30) || !feedback || !replyOk
        || replySeconds < 0 || replySeconds > 24 * 3600 || !longOk || longReply < 0 || longReply > (qint64(1) << 30)
        || !ticketsOk || tickets < 0 || tickets > 1000000 || !everyOk || every < 1 || !trickleOk || trickleMs < 1
        || !compression) {
        std::fprintf(stderr, "bad --mode, --size, --feedback-mode, --staff-reply-after, --reply-bytes, --tickets, "
                             "--ticket-replies-every, --trickle-delay or --compressed\n");
        return 2;
    }

    servicesim::ServiceSimulator simulator;
    simulator.setCompression(*compression);
    // Held by reference, so the setters act on the simulator's own routes and the baseUrl() calls
    // further down see what start() has set up.
    servicesim::UpdateRoutes &update = simulator.update();
    update.setMode(*updateMode);
    update.setOfferedVersion(parser.value(offer));
    update.setInstallerSize(bytes);
    update.setSlowChunkDelayMs(parser.value(delay).toInt());
    // values() returns every --note given. The option has no default, so an empty list means none
    // was given; a single --note replaces both sample notes.
    QStringList notes = parser.values(note);
    if (notes.isEmpty())
        notes = { u"Faster status poll"_s, u"Fixes for the monitoring table"_s };
    update.setNotes(notes);
    servicesim::FeedbackRoutes &feedbackRoutes = simulator.feedback();
    feedbackRoutes.setMode(*feedback);
    // Seconds become milliseconds, 20 turning into 20000. The limit of 24 * 3600 seconds checked
    // above keeps the largest product at 86400000, well within an int.
    feedbackRoutes.setAutoReplyAfterMs(replySeconds * 1000);
    feedbackRoutes.setLongReplyBytes(longReply);
    feedbackRoutes.setManyTicketCount(tickets);
    feedbackRoutes.setManyTicketRepliesEvery(every);
    feedbackRoutes.setTrickleDelayMs(trickleMs);

    // Every setting is in place before the server listens, so the first request already meets the
    // chosen modes. Failure is reported as a non-empty text.
    const QString error = simulator.start({ host, quint16(parser.value(port).toUInt()), parser.value(certificate) });
    if (!error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(error));
        return 1;
    }
    // The addresses are read only after start(), because with --port 0 the real port is not known
    // until the server listens.
    std::printf("update service %s (mode %s, offers %s)\n", qUtf8Printable(update.baseUrl().toString()),
        qUtf8Printable(parser.value(mode)), qUtf8Printable(update.offeredVersion()));
    if (*compression != servicesim::Compression::none)
        std::printf("answers encoded: %s\n", qUtf8Printable(parser.value(compressed)));
    std::printf("feedback service %s (mode %s, staff reply after %d s)\n",
        qUtf8Printable(feedbackRoutes.baseUrl().toString()), qUtf8Printable(parser.value(feedbackMode)), replySeconds);
    std::printf("feedback service over plain http %s\n", qUtf8Printable(feedbackRoutes.plainBaseUrl().toString()));
    std::printf("feedback staff: POST %s/control/reply {\"content\": \"...\", \"status\": \"approved\"}\n",
        qUtf8Printable(feedbackRoutes.baseUrl().toString()));
    std::printf("certificate %s\n", qUtf8Printable(parser.value(certificate)));
    std::printf("ready\n");
    // Output to a pipe is buffered and exec() keeps running, so without the flush a script waiting
    // for ready could wait forever.
    std::fflush(stdout);
    return application.exec();
}
