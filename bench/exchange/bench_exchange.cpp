// What one NTCONTROL exchange costs the thread that runs the event loop, in counts that do not
// drift with the machine's load: system calls (strace on the main thread alone), allocations (a
// counter in this program's malloc) and user instructions (callgrind). Each figure is the
// difference between a child making many exchanges and one making few, divided by the difference
// in exchanges, so start-up and shut-down cancel out. Three clients make the same exchanges with
// one simulated protected projector (in a process of its own): ProjectorLink, a minimal
// non-blocking client on the same Qt event loop (raw sockets, one notifier per exchange, no
// coroutines) and a plain C blocking client.
#include "bench/common/callgrind_count.h"
#include "bench/common/thread_counts.h"
#include "bench/poll/bare_client.h"
#include "bench/poll/loop_client.h"
#include "core/projector_link.h"
#include "runner/event_dispatcher.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

constexpr int fewExchanges = 100;
constexpr int manyExchanges = 600;
const QString login = u"admin"_s;
const QString password = u"secret"_s;
const char *const command = "QPW";

QCoro::Task<int> linkExchanges(const core::ProjectorLink &link, QString ip, int port, int count)
{
    int answered = 0;
    const QString text = QString::fromLatin1(command);
    for (int i = 0; i < count; ++i) {
        const auto reply = co_await link.exchange(ip, port, login, password, text);
        answered += reply.reply != core::ntcontrol::timeoutText;
    }
    co_return answered;
}

// Makes `count` exchanges (after a few to warm up) with one client and prints how many answered
// and how many allocations the main thread made for them.
int child(const QString &client, const QString &ip, int port, int count)
{
    const QByteArray ipText = ip.toLatin1();
    // With the memory of logins that every link of the program shares.
    const core::ProjectorLink link({}, std::make_shared<core::ntcontrol::DigestCaseMemory>());
    std::vector<bench::LoopExchange> exchanges(
        std::size_t(count), bench::LoopExchange { ipText.constData(), port, "admin", "secret", command });
    char reply[512];
    const auto run = [&](int n) {
        if (client == u"link"_s)
            return QCoro::waitFor(linkExchanges(link, ip, port, n));
        if (client == u"loop"_s) {
            exchanges.resize(std::size_t(n));
            return bench::loopPass(exchanges);
        }
        int answered = 0;
        for (int i = 0; i < n; ++i)
            answered
                += bench::bareExchange(ipText.constData(), port, "admin", "secret", command, reply, sizeof reply) >= 0;
        return answered;
    };
    run(10);
    exchanges.assign(std::size_t(count), exchanges.front());
    bench::ThreadCounts counts;
    counts.start();
    const int answered = run(count);
    std::printf("%d %.0f\n", answered, counts.stop().allocations);
    std::fflush(stdout);
    std::_Exit(answered == count ? 0 : 3);
}

struct Counts {
    double syscalls = -1;
    double allocations = -1;
    double instructions = -1;
};

QString runProgram(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(600000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::fprintf(stderr, "%s %s failed: %s\n", qPrintable(program), qPrintable(arguments.join(u' ')),
            process.readAllStandardError().constData());
        return {};
    }
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

// The total of strace's summary: the calls the main thread made (strace without -f follows only it).
double straceCalls(const QString &strace, const QString &self, const QStringList &childArguments)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(u"strace"_s);
    if (runProgram(strace, QStringList { u"-c"_s, u"-o"_s, out, self } + childArguments).isNull())
        return -1;
    QFile file(out);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 4 && fields.last() == "total")
            return fields.value(3).toDouble();
    }
    return -1;
}

Counts countsOf(const QString &self, const QString &client, const QString &ip, int port)
{
    const auto arguments = [&](int count) {
        return QStringList { u"--child"_s, client, ip, QString::number(port), QString::number(count) };
    };
    const double span = manyExchanges - fewExchanges;
    Counts counts;
    const QString few = runProgram(self, arguments(fewExchanges));
    const QString many = runProgram(self, arguments(manyExchanges));
    if (!few.isNull() && !many.isNull())
        counts.allocations = (many.split(u' ').value(1).toDouble() - few.split(u' ').value(1).toDouble()) / span;
    if (const QString strace = QStandardPaths::findExecutable(u"strace"_s); !strace.isEmpty())
        counts.syscalls
            = (straceCalls(strace, self, arguments(manyExchanges)) - straceCalls(strace, self, arguments(fewExchanges)))
            / span;
    if (bench::haveValgrind())
        counts.instructions = (bench::callgrindInstructions(self, arguments(manyExchanges))
                                  - bench::callgrindInstructions(self, arguments(fewExchanges)))
            / span;
    return counts;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 6 && std::strcmp(argv[1], "--child") == 0) {
        // The loop the program runs.
        runner::chooseEventDispatcher();
        QCoreApplication application(argc, argv);
        return child(
            QString::fromLatin1(argv[2]), QString::fromLatin1(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]));
    }
    QCoreApplication application(argc, argv);
    // One protected projector on a loopback address of its own.
    const QString first = u"127.%1.0.1"_s.arg(QRandomGenerator::global()->bounded(100, 200));
    QProcess simulator;
    simulator.start(QStringLiteral(KESTRAVA_PROJECTOR_SIM),
        { u"--count"_s, u"1"_s, u"--first"_s, first, u"--port"_s, u"0"_s, u"--protected"_s, u"--login"_s, login,
            u"--password"_s, password });
    int port = 0;
    while (simulator.waitForReadyRead(10000) || simulator.canReadLine()) {
        const QString line = QString::fromLatin1(simulator.readLine()).trimmed();
        if (line == u"ready"_s)
            break;
        if (line.startsWith(first + u':'))
            port = line.section(u' ', 0, 0).section(u':', 1).toInt();
    }
    if (port == 0) {
        std::fprintf(stderr, "the projector simulator did not start\n");
        return 1;
    }
    const QString self = QCoreApplication::applicationFilePath();
    std::printf("one protected exchange (greeting, MD5 answer, command, reply) with a simulated projector; counts per "
                "exchange over %d exchanges (%d minus %d)\n",
        manyExchanges - fewExchanges, manyExchanges, fewExchanges);
    std::printf("  %-34s %10s %12s %14s\n", "", "syscalls", "allocations", "instructions");
    const struct {
        const char *name;
        QString client;
    } clients[]
        = { { "ProjectorLink", u"link"_s }, { "minimal Qt-loop client", u"loop"_s }, { "C blocking client", u"c"_s } };
    Counts link;
    for (const auto &[name, client] : clients) {
        const Counts counts = countsOf(self, client, first, port);
        if (client == u"link"_s)
            link = counts;
        std::printf("  %-34s %10.1f %12.1f %14.0f\n", name, counts.syscalls, counts.allocations, counts.instructions);
    }
    std::printf(
        "ProjectorLink: syscalls %.1f [target <= 10], allocations %.1f [target <= 12], instructions %.0f [target "
        "<= 16000]  (-1: the tool is missing)\n",
        link.syscalls, link.allocations, link.instructions);
    simulator.kill();
    simulator.waitForFinished();
    return 0;
}
