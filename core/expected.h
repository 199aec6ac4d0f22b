#pragma once

#include <QString>

#include <utility>
#include <variant>

namespace core {

// A value or the text of why it could not be made. Readers of outside data return it
// instead of throwing, so a failure cannot cross a slot or a coroutine edge.
template<typename T> class Expected {
public:
    Expected(T value)
        : m_state(std::in_place_index<0>, std::move(value))
    {
    }

    static Expected failure(QString error) { return Expected(Failure { std::move(error) }); }

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }

    const T &value() const & { return std::get<0>(m_state); }
    T &&value() && { return std::get<0>(std::move(m_state)); }
    const T *operator->() const { return &value(); }
    const T &operator*() const { return value(); }

    // Empty when ok().
    QString error() const { return ok() ? QString() : std::get<1>(m_state).text; }

private:
    struct Failure {
        QString text;
    };
    explicit Expected(Failure failure)
        : m_state(std::in_place_index<1>, std::move(failure))
    {
    }

    std::variant<T, Failure> m_state;
};

} // namespace core
