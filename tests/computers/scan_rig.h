#pragma once

// Simulated computers on their own loopback range, and the programs of a scan (ping, the
// neighbour table, the cache clear) run through the simulator's tool mode.

#include "computers/computer_scan.h"
#include "computers/scan_tools.h"
#include "platform/child_processes.h"
#include "platform/host_tools.h"
#include "sim/computer/computer_simulator.h"
#include "tests/support/own_network.h"

#include <QString>

#include <chrono>
#include <memory>

namespace testing {

struct ScanRig {
    // On this test's own network, kept apart from its other peers.
    static QString address(int host) { return OwnNetwork::get().address(host, 41); }

    ComputerSimulator simulator;

    bool start() { return simulator.start({ 0, 0, 0, 0 }); }

    // The programs run as the application runs them: in turns of its one budget.
    std::shared_ptr<platform::ChildProcesses> processes = std::make_shared<platform::ChildProcesses>();

    std::shared_ptr<computers::ScanTools> tools() const
    {
        return std::make_shared<computers::ScanTools>(
            [processes = processes, launcher = simulator.launcher(computerSimulatorProgram())] {
                return std::make_unique<platform::HostTools>(platform::ToolFlavour::windows, processes->runner(launcher));
            });
    }

    computers::ComputerScanOptions options(std::chrono::milliseconds timeout = std::chrono::milliseconds(150)) const
    {
        computers::ComputerScanOptions o;
        o.connectTimeout = timeout;
        o.ports = { simulator.ports().smb, simulator.ports().rpc };
        return o;
    }
};

} // namespace testing
