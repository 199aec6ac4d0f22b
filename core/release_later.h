#pragma once

#include <QCoreApplication>
#include <QMetaObject>

#include <functional>
#include <memory>
#include <tuple>
#include <type_traits>

namespace core {

// A venue of hundreds of thousands of groups is freed in tens of milliseconds: what a change
// leaves behind at that size is freed on a thread of its own, so the window never waits for it.

// Lists this long that a change replaces are freed on the release thread, not the window's.
inline constexpr qsizetype releaseApartFrom = 10000;

// Runs `job` on the release thread once the current turn of the event loop has ended. Jobs run
// one after another, in the order they were given.
void afterThisTurnOnReleaseThread(std::function<void()> job);

namespace detail {
void releaseOnReleaseThread(std::function<void()> release);
}

// Frees `values` on the release thread once the current turn has ended: by then the views told
// of the change have let go of the copies they kept, so the last reference is the one handed
// over here. Once no other release waits, the freed memory is given back to the system.
template<typename... T> void releaseAfterThisTurn(T &&...values)
{
    auto held = std::make_shared<std::tuple<std::decay_t<T>...>>(std::forward<T>(values)...);
    detail::releaseOnReleaseThread([held = std::move(held)]() mutable { held.reset(); });
}

// Waits until every job handed over so far has run.
void waitForReleases();

} // namespace core
