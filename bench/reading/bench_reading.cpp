// Reading large project content: one object with many keys through the JSON reader, and many
// groups of one name through the address normalisation. Each is timed at n and 4n; a reading
// that is linear in its input takes about 4 times as long for 4 times the input (a square one
// 16 times). The floor is a plain pass over the same text in the same run.

#include "core/json_text.h"
#include "core/projector_group.h"

#include <QByteArray>
#include <QList>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

using Clock = std::chrono::steady_clock;

namespace {

QByteArray objectOfKeys(int keys)
{
    QByteArray text = "{";
    for (int i = 0; i < keys; ++i)
        text += (i ? ",\"k" : "\"k") + QByteArray::number(i) + "\":" + QByteArray::number(i);
    return text + "}";
}

QList<core::ProjectorGroup> groupsOfOneName(int count)
{
    QList<core::ProjectorGroup> groups;
    for (int i = 0; i < count; ++i)
        groups.append(core::ProjectorGroup { QString::number(i), QStringLiteral("Stage"), 0xff4caf50, {} });
    return groups;
}

// The best of a few runs, in milliseconds.
double best(const std::function<void()> &work)
{
    double fastest = 1e300;
    for (int run = 0; run < 5; ++run) {
        const auto start = Clock::now();
        work();
        fastest = std::min(fastest, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return fastest;
}

// A pass over the bytes that any reader must at least make.
double floorFor(const QByteArray &text)
{
    volatile int sink = 0;
    return best([&] { sink = sink + int(std::count(text.cbegin(), text.cend(), ',')); });
}

} // namespace

int main()
{
    std::printf("%-32s %10s %10s %8s %14s\n", "reading", "n (ms)", "4n (ms)", "4n / n", "4n / floor");
    {
        const QByteArray small = objectOfKeys(25000);
        const QByteArray large = objectOfKeys(100000);
        const double n = best([&] { (void)core::json::parse(small); });
        const double n4 = best([&] { (void)core::json::parse(large); });
        std::printf("%-32s %10.1f %10.1f %8.1f %14.1f\n", "object of 25,000 / 100,000 keys", n, n4, n4 / n,
            n4 / floorFor(large));
    }
    {
        const auto small = groupsOfOneName(5000);
        const auto large = groupsOfOneName(20000);
        const double n = best([&] { (void)core::normalizeGroupOscAddresses(small); });
        const double n4 = best([&] { (void)core::normalizeGroupOscAddresses(large); });
        std::printf("%-32s %10.1f %10.1f %8.1f %14s\n", "5,000 / 20,000 groups, one name", n, n4, n4 / n, "-");
    }
    return 0;
}
