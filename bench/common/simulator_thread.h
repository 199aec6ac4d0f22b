#pragma once

#include "sim/computer/computer_simulator.h"

#include <QObject>
#include <QThread>

#include <functional>
#include <memory>

namespace bench {

// Simulated computers that answer from a thread of their own, so that their work does not count
// against the loop being measured.
class SimulatorThread {
public:
    using Work = std::function<void(testing::ComputerSimulator &)>;

    SimulatorThread()
    {
        m_context.moveToThread(&m_thread);
        m_thread.start();
    }
    ~SimulatorThread()
    {
        QMetaObject::invokeMethod(&m_context, [this] { m_simulator.reset(); }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }

    // Adds the hosts and starts listening on free ports; false when that failed.
    bool start(const Work &addHosts)
    {
        bool listening = false;
        run([&](testing::ComputerSimulator &simulator) {
            addHosts(simulator);
            listening = simulator.start({ 0, 0, 0, 0 });
        });
        return listening;
    }
    // Runs the work in the simulator's thread and waits for it.
    void run(const Work &work)
    {
        QMetaObject::invokeMethod(
            &m_context,
            [&] {
                if (!m_simulator)
                    m_simulator = std::make_unique<testing::ComputerSimulator>();
                work(*m_simulator);
            },
            Qt::BlockingQueuedConnection);
    }
    // Read only what does not change while it answers (ports, launcher).
    const testing::ComputerSimulator &simulator() const { return *m_simulator; }

private:
    QThread m_thread;
    QObject m_context;
    std::unique_ptr<testing::ComputerSimulator> m_simulator;
};

} // namespace bench
