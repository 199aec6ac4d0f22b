#pragma once

#include "computers/computer_list_notifier.h"
#include "computers/computer_probe_isolate.h"
#include "core/app_closing.h"
#include "platform/program_runner.h"
#include "platform/race.h"
#include "tests/support/fake_clock.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <QtTest/qtestcase.h>

#include <functional>
#include <optional>
#include <memory>

namespace core {
inline char *toString(ComputerConnectionStatus v)
{
    return qstrdup(enumTextForm(v).toUtf8().constData());
}
inline char *toString(ComputerPowerStatus v)
{
    return qstrdup(enumTextForm(v).toUtf8().constData());
}
inline char *toString(ProbeConnectionStatus v)
{
    return qstrdup(enumTextForm(v).toUtf8().constData());
}
} // namespace core

namespace testing {

// Answers the programs it is asked to run from captured text, by program name, and keeps the
// command lines. Runs of a held program wait until released or aborted.
class FakeProgramRunner final : public platform::ProgramRunner {
public:
    QHash<QString, platform::ProgramRun> answers;
    QList<platform::ToolCommand> commands;
    QStringList held;

    QCoro::Task<platform::ProgramRun> run(platform::ToolCommand command) override;
    void abort() override;
    void release();
    QStringList programs() const;

private:
    QList<std::shared_ptr<platform::Race>> m_waiting;
};

// A probe worker that answers at once from a function, or holds every request until released.
class FakeProber final : public computers::ComputerProber {
public:
    using Answer = std::function<core::ProbeConnectionStatus(const computers::ComputerProbeRequest &)>;

    explicit FakeProber(Answer answer = {})
        : answer(std::move(answer))
    {
    }

    void start() override { ++starts; }
    QCoro::Task<core::Expected<computers::ComputerProbeReply>> requestProbe(computers::ComputerProbeRequest request) override;

    // Held requests get their answer now (or fail).
    void release();
    void failHeld();

    Answer answer;
    bool hold = false;
    int starts = 0;
    int latencyMs = 7;
    QList<computers::ComputerProbeRequest> requests;
    QStringList hosts() const;

private:
    struct Held;
    QList<std::shared_ptr<Held>> m_held;
};

// QCoro::waitFor for results that have no empty value.
template<typename T> T waitForResult(QCoro::Task<T> task)
{
    auto wrapped = [](QCoro::Task<T> inner) -> QCoro::Task<std::optional<T>> { co_return co_await std::move(inner); };
    return *QCoro::waitFor(wrapped(std::move(task)));
}

// A sleep that moves the fake clock by the duration and resumes on a later turn of the loop.
computers::ComputerListNotifier::Sleep fakeSleep(FakeClock &clock);

core::ComputerNode computerNode(const QString &id, const QString &ip,
    core::ComputerConnectionStatus status = core::ComputerConnectionStatus::offline, bool selected = false);

// A computer list wired to a fake prober, a fake clock, its own closing flag and an in-memory
// log. Wake-on-LAN and the shut-down are there only when given.
struct ComputerRig {
    struct Options {
        FakeProber::Answer answer;
        std::optional<computers::WakeSettings> wake;
        computers::WakeOnLanService::InterfaceLister interfaces;
        // None: a UDP socket.
        computers::WakeOnLanService::MakeSocket wakeSocket;
        std::shared_ptr<platform::HostTools> hostTools;
    };

    explicit ComputerRig(Options options = {});

    FakeClock clock;
    core::AppClosing appClosing;
    QList<core::LogEntry> log;
    FakeProber *prober = nullptr;
    std::unique_ptr<computers::ComputerListNotifier> store;

    computers::ComputerListNotifier *operator->() { return store.get(); }
    QStringList logKeys() const;
    // Lets queued work (probe replies, follow-ups) run.
    static void settle(int turns = 20);
};

} // namespace testing
