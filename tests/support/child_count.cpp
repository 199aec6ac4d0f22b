/*
 * Counts live children through procfs, once on request or repeatedly in a sampler's thread that
 * keeps the highest count until it is stopped.
 */
#include "tests/support/child_count.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <chrono>

namespace testing {

int liveChildProcesses()
{
    int count = 0;
    const auto tasks = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &task : tasks) {
        QFile file(QStringLiteral("/proc/self/task/%1/children").arg(task));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // Pids are separated by spaces, with one at the end that simplified() drops: "12 34 "
        // becomes "12 34", one space and so two children.
        const QByteArray pids = file.readAll().simplified();
        count += pids.isEmpty() ? 0 : int(pids.count(' ')) + 1;
    }
    return count;
}

ChildProcessSampler::ChildProcessSampler()
    : m_thread([this] {
        while (m_sampling.load()) {
            const int now = liveChildProcesses();
            if (now > m_most.load())
                m_most.store(now);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    })
{
}

ChildProcessSampler::~ChildProcessSampler()
{
    stop();
}

int ChildProcessSampler::stop()
{
    m_sampling.store(false);
    // The destructor stops again after a test did, and joining twice would throw.
    if (m_thread.joinable())
        m_thread.join();
    return m_most.load();
}

} // namespace testing
