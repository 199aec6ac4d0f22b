#pragma once

// A per-event CPU timer: the application delivers every event through notify(), which this one
// times on the thread's CPU clock, so that a long turn of the loop can be split into the events
// that made it (receiver's class and event type), and what falls outside every delivery (the
// loop's own polling, timers' bookkeeping, the kernel) is what is left.

#include "bench/common/lateness_probe.h"

#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QMetaEnum>
#include <QString>

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

namespace bench {

class TimedApplication : public QApplication {
public:
    TimedApplication(int &argc, char **argv)
        : QApplication(argc, argv)
    {
    }

    struct Delivery {
        QString what;
        double ms = 0;
        // Where it started on the thread's CPU clock (threadCpuNs()).
        qint64 startCpuNs = 0;
    };

    // With `paints`, each widget's paint is recorded too, inside the delivery that asked for it.
    void record(bool on, bool paints = false)
    {
        m_paints = paints;
        m_recording = on;
        m_deliveries.clear();
        m_spans.clear();
        m_outerMs = 0;
    }
    // The deliveries at the outermost level since record(true), the longest first.
    std::vector<Delivery> longest(std::size_t count) const
    {
        std::vector<Delivery> sorted = m_deliveries;
        std::sort(sorted.begin(), sorted.end(), [](const Delivery &a, const Delivery &b) { return a.ms > b.ms; });
        sorted.resize(std::min(count, sorted.size()));
        return sorted;
    }
    // The same, of those that started between two readings of the thread's CPU clock.
    std::vector<Delivery> longestWithin(qint64 fromCpuNs, qint64 toCpuNs, std::size_t count) const
    {
        std::vector<Delivery> within;
        std::copy_if(m_deliveries.cbegin(), m_deliveries.cend(), std::back_inserter(within),
            [&](const Delivery &d) { return d.startCpuNs >= fromCpuNs && d.startCpuNs < toCpuNs; });
        std::sort(within.begin(), within.end(), [](const Delivery &a, const Delivery &b) { return a.ms > b.ms; });
        within.resize(std::min(count, within.size()));
        return within;
    }
    // How many outermost deliveries started between two readings of the thread's CPU clock, and
    // their CPU.
    struct Share {
        int count = 0;
        double ms = 0;
    };
    Share deliveredWithin(qint64 fromCpuNs, qint64 toCpuNs) const
    {
        Share share;
        for (const auto &[start, end] : m_spans) {
            if (start >= fromCpuNs && start < toCpuNs) {
                ++share.count;
                share.ms += double(end - start) / 1e6;
            }
        }
        return share;
    }
    // The CPU of all outermost deliveries since record(true).
    double deliveredMs() const { return m_outerMs; }

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (!m_recording || (m_depth > 0 && !(m_paints && event->type() == QEvent::Paint))) {
            ++m_depth;
            const bool done = QApplication::notify(receiver, event);
            --m_depth;
            return done;
        }
        const qint64 start = threadCpuNs();
        const QEvent::Type type = event->type();
        const char *className = receiver->metaObject()->className();
        ++m_depth;
        const bool done = QApplication::notify(receiver, event);
        --m_depth;
        const qint64 end = threadCpuNs();
        const double ms = double(end - start) / 1e6;
        if (m_depth == 0) {
            m_outerMs += ms;
            m_spans.emplace_back(start, end);
        }
        if (ms >= 0.5) {
            const char *typeName = QMetaEnum::fromType<QEvent::Type>().valueToKey(type);
            m_deliveries.push_back({ QString::fromLatin1(className) + u' '
                    + (typeName ? QString::fromLatin1(typeName) : QString::number(int(type))),
                ms, start });
        }
        return done;
    }

private:
    bool m_recording = false;
    bool m_paints = false;
    int m_depth = 0;
    double m_outerMs = 0;
    std::vector<Delivery> m_deliveries;
    // Where each outermost delivery started and ended on the thread's CPU clock.
    std::vector<std::pair<qint64, qint64>> m_spans;
};

} // namespace bench
