#include "tests/computers/computer_rig.h"

#include <QCoreApplication>

using namespace std::chrono_literals;

namespace testing {

QCoro::Task<platform::ProgramRun> FakeProgramRunner::run(platform::ToolCommand command)
{
    commands.append(command);
    const QString program = command.program;
    if (held.contains(program)) {
        auto gate = std::make_shared<platform::Race>();
        m_waiting.append(gate);
        if (co_await *gate != 1)
            co_return platform::ProgramRun {};
    }
    // Looked up after any wait, so an answer set while the run was held still counts. An unknown
    // program gets a default ProgramRun.
    co_return answers.value(program);
}

void FakeProgramRunner::abort()
{
    // The list is emptied before any gate is finished, so a run that starts meanwhile lands in a
    // fresh list and the loop is not disturbed.
    for (const auto &waiting : std::exchange(m_waiting, {}))
        waiting->finish(2);
}

void FakeProgramRunner::release()
{
    // Cleared first, so that runs started by the resumed ones no longer wait.
    held.clear();
    for (const auto &waiting : std::exchange(m_waiting, {}))
        waiting->finish(1);
}

QStringList FakeProgramRunner::programs() const
{
    QStringList names;
    for (const auto &command : commands)
        names << command.program;
    return names;
}

struct FakeProber::Held {
    platform::Race race;
    std::optional<core::Expected<computers::ComputerProbeReply>> result;
};

QCoro::Task<core::Expected<computers::ComputerProbeReply>> FakeProber::requestProbe(computers::ComputerProbeRequest request)
{
    requests.append(request);
    const auto status = answer ? answer(request) : core::ProbeConnectionStatus::offline;
    const computers::ComputerProbeReply reply { request.id, status,
        status == core::ProbeConnectionStatus::online ? latencyMs : 0 };
    if (!hold) {
        // Like the worker, the reply comes on a later turn.
        co_await platform::pauseFor(0ms);
        co_return reply;
    }
    // The reply is fixed at request time; changing the answer function during the hold does not
    // alter it.
    auto held = std::make_shared<Held>();
    held->result = reply;
    m_held.append(held);
    if (co_await held->race != 1)
        co_return core::Expected<computers::ComputerProbeReply>::failure(QStringLiteral("Isolate disposed"));
    co_return *held->result;
}

void FakeProber::release()
{
    hold = false;
    for (const auto &held : std::exchange(m_held, {}))
        held->race.finish(1);
}

void FakeProber::failHeld()
{
    // Unlike release(), this leaves hold set, so later requests still wait.
    for (const auto &held : std::exchange(m_held, {}))
        held->race.finish(2);
}

QStringList FakeProber::hosts() const
{
    QStringList list;
    for (const auto &request : requests)
        list << request.host;
    return list;
}

namespace {

QCoro::Task<void> advanceAndYield(FakeClock *clock, std::chrono::milliseconds duration)
{
    // The clock moves before the pause, so the sleeper resumes with the time already passed.
    clock->advance(duration.count());
    co_await platform::pauseFor(0ms);
}

} // namespace

computers::ComputerListNotifier::Sleep fakeSleep(FakeClock &clock)
{
    // The coroutine takes its arguments by value: it must not live in this lambda's captures.
    return [clock = &clock](std::chrono::milliseconds duration) { return advanceAndYield(clock, duration); };
}

core::ComputerNode computerNode(const QString &id, const QString &ip, core::ComputerConnectionStatus status, bool selected)
{
    core::ComputerNode node;
    node.id = id;
    node.name = QStringLiteral("PC ") + id;
    node.ipAddress = ip;
    // The last part is the id's length plus 10: id "a" gives 11. Ids of equal length share an
    // address.
    node.macAddress = QStringLiteral("00:1A:2B:3C:4D:") + QString::number(id.size() + 10);
    node.connectionStatus = status;
    node.isSelected = selected;
    return node;
}

ComputerRig::ComputerRig(Options options)
{
    auto fake = std::make_unique<FakeProber>(std::move(options.answer));
    // The raw pointer is taken before ownership moves into the services; it is for reaching the
    // fake while the store lives.
    prober = fake.get();
    computers::ComputerListNotifier::Services services;
    // The store keeps pointers into this rig, so the rig must stay where it was built.
    services.clock = &clock;
    services.appClosing = &appClosing;
    services.logEvent = [this](core::LogEntry entry) { log.append(std::move(entry)); };
    services.prober = std::move(fake);
    if (options.wake)
        services.network = std::make_unique<computers::WakeOnLanService>(
            clock, std::move(options.interfaces), *options.wake, std::move(options.wakeSocket));
    services.hostTools = std::move(options.hostTools);
    services.sleep = fakeSleep(clock);
    // The periodic probe stays out of the way; tests call it.
    services.timings.probePeriod = std::chrono::hours(1);
    store = std::make_unique<computers::ComputerListNotifier>(std::move(services));
}

QStringList ComputerRig::logKeys() const
{
    QStringList keys;
    for (const auto &entry : log)
        keys << entry.message.key;
    return keys;
}

void ComputerRig::settle(int turns)
{
    // Several turns are needed because handling one reply can queue further work; no turn waits
    // for new events.
    for (int i = 0; i < turns; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

} // namespace testing
