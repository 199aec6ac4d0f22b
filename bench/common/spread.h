#pragma once

// The least, the middle and the greatest of a set of figures: how far rounds of one benchmark
// spread, printed beside the figure itself.

#include <algorithm>
#include <vector>

namespace bench {

struct Spread {
    double min = 0;
    double median = 0;
    double max = 0;
};

inline Spread spreadOf(std::vector<double> values)
{
    if (values.empty())
        return {};
    std::sort(values.begin(), values.end());
    return { values.front(), values[values.size() / 2], values.back() };
}

} // namespace bench
