// kestrava-projector-sim: N simulated NTCONTROL projectors on consecutive loopback addresses.
#include "sim/loopback_range.h"
#include "sim/projector/fake_projector.h"
#include "sim/projector/simulated_projector.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QHostAddress>
#include <QTextStream>

#include <algorithm>
#include <chrono>
#include <optional>
#include <tuple>
#include <utility>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// In host byte order, so that addresses come from integer arithmetic: loopbackNet | 10 is the
// default first address, and adding i gives that of projector i.
constexpr quint32 loopbackNet = 0x7f000000; // 127.0.0.0/8
constexpr int maxCount = 4000;
constexpr int maxDelayMs = 60000;

// "MS" or "MIN-MAX", in milliseconds.
std::optional<std::pair<int, int>> parseDelay(const QString &text)
{
    // 80 gives the pair 80, 80 and 20-150 gives 20, 150. A minus sign counts as the separator, so
    // -5 has an empty lower bound and is refused, as is 150-20 with its bounds reversed.
    const QStringList bounds = text.split(u'-');
    if (bounds.size() > 2)
        return std::nullopt;
    bool leastOk = false;
    bool mostOk = false;
    const int least = bounds.first().toInt(&leastOk);
    // With a single bound, the comma expression copies leastOk to mostOk before it yields least,
    // so the check below can treat both forms alike.
    const int most = bounds.size() == 2 ? bounds.last().toInt(&mostOk) : (mostOk = leastOk, least);
    if (!leastOk || !mostOk || least < 0 || most < least || most > maxDelayMs)
        return std::nullopt;
    return std::pair { least, most };
}

// parseOptions assigns every field from the parser, so the defaults in force are the parser's
// texts, not these initializers: login is empty here but admin when the option is left out.
struct Options {
    int count = 4;
    quint32 first = loopbackNet | 10;
    quint16 port = 1024;
    bool isProtected = false;
    bool upperCaseDigest = false;
    QByteArray refusal = "ERRA";
    QString login;
    QString password;
    double offlineShare = 0;
    double muteShare = 0;
    // The time each exchange takes, drawn anew between the two for every one.
    int leastDelayMs = 0;
    int mostDelayMs = 0;
    bool changing = false;
    bool verbose = false;
};

// Values are checked in turn and the first bad one ends the work with a message in error; on
// success error is left untouched.
std::optional<Options> parseOptions(const QCoreApplication &application, QString &error)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(u"Simulated NTCONTROL projectors on loopback addresses."_s);
    parser.addHelpOption();
    const QCommandLineOption count({ u"n"_s, u"count"_s }, u"Number of projectors (default 4)."_s, u"count"_s, u"4"_s);
    const QCommandLineOption first({ u"a"_s, u"first"_s }, u"First address, in 127.0.0.0/8 (default 127.0.0.10)."_s,
        u"address"_s, u"127.0.0.10"_s);
    const QCommandLineOption port(
        { u"p"_s, u"port"_s }, u"Port of every projector (default 1024; 0 picks free ones)."_s, u"port"_s, u"1024"_s);
    const QCommandLineOption protectedMode(u"protected"_s, u"Greet in protected mode and check the login."_s);
    const QCommandLineOption upperCaseDigest(u"upper-case-digest"_s,
        u"Protected projectors take the login answer only in upper-case hexadecimal, as some firmware does."_s);
    const QCommandLineOption refusal(u"refusal"_s,
        u"What protected projectors answer to a wrong login (default ERRA; some firmware sends 20ERRA)."_s, u"line"_s,
        u"ERRA"_s);
    const QCommandLineOption login(
        u"login"_s, u"Login of protected projectors (default admin)."_s, u"login"_s, u"admin"_s);
    const QCommandLineOption password(
        u"password"_s, u"Password of protected projectors (default secret)."_s, u"password"_s, u"secret"_s);
    const QCommandLineOption offline(
        u"offline"_s, u"Share of projectors that stay unreachable, as 0.25 or 25%."_s, u"share"_s, u"0"_s);
    const QCommandLineOption mute(u"mute"_s,
        u"Share of projectors that accept connections and never greet, as 0.25 or 25% (--offline wins where both pick one)."_s,
        u"share"_s, u"0"_s);
    const QCommandLineOption delay(u"delay"_s,
        u"Time each exchange takes before the reply, in ms: fixed (80), or drawn anew for every exchange between two bounds (20-150)."_s,
        u"ms"_s, u"0"_s);
    const QCommandLineOption changing(
        u"changing"_s, u"Temperatures, signal and mains voltage read differently every time."_s);
    const QCommandLineOption verbose({ u"v"_s, u"verbose"_s }, u"Print every command received."_s);
    parser.addOptions(
        { count, first, port, protectedMode, upperCaseDigest, refusal, login, password, offline, mute, delay, changing,
            verbose });
    // For --help and for unknown options process() ends the program itself, so the checks below
    // deal only with the values of known options.
    parser.process(application);

    Options options;
    bool ok = false;
    options.count = parser.value(count).toInt(&ok);
    if (!ok || options.count < 1 || options.count > maxCount) {
        error = u"--count must be 1 to %1"_s.arg(maxCount);
        return std::nullopt;
    }
    const QHostAddress firstAddress(parser.value(first));
    bool isIpv4 = false;
    options.first = firstAddress.toIPv4Address(&isIpv4);
    // isIpv4 is false for text that is no address. The range test takes the count as well as the
    // first address, which is why the count has to be validated before this point.
    if (!isIpv4 || !sim::isLoopbackRange(options.first, options.count)) {
        error = u"--first and --count must keep every address within 127.0.0.0/8"_s;
        return std::nullopt;
    }
    // Read as a wider type and compared before narrowing: 65537 cast straight to quint16 would
    // wrap round to port 1.
    const uint portValue = parser.value(port).toUInt(&ok);
    if (!ok || portValue > 65535) {
        error = u"--port must be 0 to 65535"_s;
        return std::nullopt;
    }
    options.port = quint16(portValue);
    const auto share = sim::parseShare(parser.value(offline));
    if (!share) {
        error = u"--offline must be a share from 0 to 1, or a percentage"_s;
        return std::nullopt;
    }
    options.offlineShare = *share;
    const auto muteShare = sim::parseShare(parser.value(mute));
    if (!muteShare) {
        error = u"--mute must be a share from 0 to 1, or a percentage"_s;
        return std::nullopt;
    }
    options.muteShare = *muteShare;
    const auto delays = parseDelay(parser.value(delay));
    if (!delays) {
        error = u"--delay must be milliseconds from 0 to %1, or two such as 20-150"_s.arg(maxDelayMs);
        return std::nullopt;
    }
    std::tie(options.leastDelayMs, options.mostDelayMs) = *delays;
    options.isProtected = parser.isSet(protectedMode);
    options.upperCaseDigest = parser.isSet(upperCaseDigest);
    // An option that only protected projectors use is refused without --protected rather than
    // silently ignored.
    if (options.upperCaseDigest && !options.isProtected) {
        error = u"--upper-case-digest needs --protected"_s;
        return std::nullopt;
    }
    const QString refusalLine = parser.value(refusal);
    // Accepts 0x21 to 0x7e, so the later toLatin1() loses nothing. all_of is true for an empty
    // text, hence the separate isEmpty() test.
    const bool printable = std::all_of(
        refusalLine.cbegin(), refusalLine.cend(), [](QChar c) { return c.unicode() > 0x20 && c.unicode() < 0x7f; });
    if (refusalLine.isEmpty() || !printable) {
        error = u"--refusal must be printable ASCII without blanks"_s;
        return std::nullopt;
    }
    // isSet() is needed here because value() yields the default ERRA even when the option was not
    // given.
    if (parser.isSet(refusal) && !options.isProtected) {
        error = u"--refusal needs --protected"_s;
        return std::nullopt;
    }
    options.refusal = refusalLine.toLatin1();
    options.login = parser.value(login);
    options.password = parser.value(password);
    options.changing = parser.isSet(changing);
    options.verbose = parser.isSet(verbose);
    return options;
}

} // namespace

// Sets up all projectors before the event loop starts. Returns 2 for bad options and 1 when an
// address cannot be listened on.
int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    application.setApplicationName(u"kestrava-projector-sim"_s);
    QTextStream out(stdout);
    QTextStream err(stderr);

    QString error;
    const auto options = parseOptions(application, error);
    if (!options) {
        err << error << Qt::endl;
        return 2;
    }

    // These vectors keep the objects alive while the event loop runs. projectors is declared
    // second and therefore destroyed first, which matters because each responder holds a raw
    // pointer to an object owned by states.
    std::vector<std::unique_ptr<testing::SimulatedProjector>> states;
    std::vector<std::unique_ptr<testing::FakeProjector>> projectors;
    for (int i = 0; i < options->count; ++i) {
        const QHostAddress address(options->first + quint32(i));
        // Made for offline projectors too, as their output line needs model(); the object is then
        // dropped at the continue.
        auto state = std::make_unique<testing::SimulatedProjector>(i);
        state->setChangingReadings(options->changing);
        QString mode = options->isProtected ? u"protected"_s : u"unprotected"_s;
        // Nothing listens on an offline address. Skipping it before the mute test is what makes
        // offline win where both shares pick the same index.
        if (sim::isInShare(i, options->offlineShare)) {
            out << address.toString() << ':' << options->port << ' ' << state->model() << " offline" << Qt::endl;
            continue;
        }
        auto projector = std::make_unique<testing::FakeProjector>();
        if (sim::isInShare(i, options->muteShare)) {
            mode = u"mute"_s;
            projector->setSilent(true);
            if (options->verbose) {
                // The address is captured by value, since the signal arrives when this pass of the
                // loop, and its local variable, are long gone.
                QObject::connect(projector.get(), &testing::FakeProjector::connectionAccepted, [address] {
                    QTextStream(stdout) << address.toString() << " <- connection, never greeted" << Qt::endl;
                });
            }
        }
        projector->setDelay(testing::FakeProjector::Step::reply, std::chrono::milliseconds(options->leastDelayMs),
            std::chrono::milliseconds(options->mostDelayMs));
        if (options->isProtected)
            projector->setProtected(options->login, options->password);
        if (options->upperCaseDigest)
            projector->setDigestCase(testing::FakeProjector::DigestCase::upper);
        projector->setRefusal(options->refusal);
        // A projector hangs up once it has answered.
        projector->setCloseAfterReply(true);
        // simulated is taken before state is moved into the vector. Moving a unique_ptr leaves the
        // object where it is, and so does growth of the vector, so the pointer stays valid.
        projector->setResponder([simulated = state.get(), address, verbose = options->verbose](const QString &command) {
            const QByteArray reply = simulated->reply(command);
            if (verbose)
                QTextStream(stdout) << address.toString() << " <- " << command << " -> " << reply << Qt::endl;
            return reply;
        });
        if (options->verbose) {
            QObject::connect(projector.get(), &testing::FakeProjector::loginRefused,
                [address, refusal = options->refusal](const QString &command) {
                    QTextStream(stdout) << address.toString() << " <- " << command << " -> " << refusal
                                        << " (login refused)" << Qt::endl;
                });
        }
        // The first failure ends the whole program, and returning destroys the projectors already
        // listening, so no partial set stays up.
        if (!projector->listen(address, options->port)) {
            err << "cannot listen on " << address.toString() << ':' << options->port << Qt::endl;
            return 1;
        }
        // Asks the projector for its port instead of printing options->port, because with --port 0
        // each one gets a free port of its own and callers learn it from this line.
        out << address.toString() << ':' << projector->port() << ' ' << state->model() << ' ' << mode << Qt::endl;
        states.push_back(std::move(state));
        projectors.push_back(std::move(projector));
    }
    // Comes after the last listen() has succeeded, so a script can wait for this line; Qt::endl
    // also flushes it when stdout is a pipe.
    out << "ready" << Qt::endl;
    return application.exec();
}
