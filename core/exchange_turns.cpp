/*
 * Serialises coroutines per address and port through intrusive lists of Turn objects. ready()
 * takes a free key at once or links the turn into that key's line, and suspend() keeps the handle
 * to resume. giveBack() moves the first waiter to the granted list and posts an event to Starter,
 * whose handler calls startGranted() to resume it. The entry in m_lines stays from the first take
 * through every hand-over, so a newcomer queues behind a granted turn instead of overtaking it.
 */
#include "core/exchange_turns.h"

#include "core/line_connection.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

namespace core {

// Starts the granted turns when its event comes.
class ExchangeTurns::Starter final : public QObject {
public:
    explicit Starter(ExchangeTurns &turns)
        : m_turns(turns)
    {
    }

    static QEvent::Type eventType()
    {
        static const auto type = QEvent::Type(QEvent::registerEventType());
        return type;
    }

protected:
    bool event(QEvent *event) override
    {
        if (event->type() != eventType())
            return QObject::event(event);
        m_turns.startGranted();
        return true;
    }

private:
    ExchangeTurns &m_turns;
};

// Both are defined here because the unique_ptr member needs Starter to be a complete type.
ExchangeTurns::ExchangeTurns() = default;
ExchangeTurns::~ExchangeTurns() = default;

ExchangeTurns::Turn::Turn(ExchangeTurns *turns, ConnectionGroup *group, const QString &ip, int port)
    : m_turns(turns)
    , m_group(group)
    , m_key(ip, port)
{
}

ExchangeTurns::Turn::~Turn()
{
    switch (m_state) {
    case State::waiting:
        m_turns->leaveLine(*this);
        if (m_group)
            m_group->unpark(*this);
        break;
    case State::granted:
        // Its coroutine went before it could start: the turn passes on.
        m_turns->leaveGranted(*this);
        if (m_group)
            m_group->unpark(*this);
        m_turns->giveBack(m_key);
        break;
    case State::held:
        if (m_turns)
            m_turns->giveBack(m_key);
        break;
    case State::asking:
    case State::cancelled:
        break;
    }
}

bool ExchangeTurns::Turn::ready()
{
    // Checked before the line is touched, so a turn of a cancelled group leaves nothing to undo.
    if (m_group && m_group->isCancelled()) {
        m_state = State::cancelled;
        return true;
    }
    if (!m_turns) {
        m_state = State::held;
        return true;
    }
    const auto line = m_turns->m_lines.find(m_key);
    if (line == m_turns->m_lines.end()) {
        // An empty Line marks the key as taken; the coroutine goes on without suspending or being
        // parked.
        m_turns->m_lines.insert(m_key, Line {});
        m_state = State::held;
        return true;
    }
    // Last in line; nothing runs between here and the suspension.
    m_previous = std::exchange(line->last, this);
    (m_previous ? m_previous->m_next : line->first) = this;
    m_state = State::waiting;
    return false;
}

void ExchangeTurns::Turn::suspend(std::coroutine_handle<> handle)
{
    m_handle = handle;
    if (m_group)
        m_group->park(*this);
}

bool ExchangeTurns::Turn::isHeld() const
{
    // A turn that came after its group was cancelled is given back unused.
    return m_state == State::held && !(m_group && m_group->isCancelled());
}

void ExchangeTurns::Turn::cancel()
{
    if (m_state == State::waiting) {
        m_turns->leaveLine(*this);
    } else if (m_state == State::granted) {
        // A granted turn already owns the key, so it must pass it on; otherwise the entry would
        // stay and later turns would wait forever.
        m_turns->leaveGranted(*this);
        m_turns->giveBack(m_key);
    } else {
        return;
    }
    // Set before resuming, because isHeld() reads it at once and the coroutine may destroy this
    // turn before resume() returns.
    m_state = State::cancelled;
    std::exchange(m_handle, {}).resume();
}

void ExchangeTurns::leaveLine(Turn &turn)
{
    const auto line = m_lines.find(turn.m_key);
    if (line != m_lines.end()) {
        (turn.m_previous ? turn.m_previous->m_next : line->first) = turn.m_next;
        (turn.m_next ? turn.m_next->m_previous : line->last) = turn.m_previous;
    }
    turn.m_previous = nullptr;
    turn.m_next = nullptr;
}

void ExchangeTurns::leaveGranted(Turn &turn)
{
    (turn.m_previous ? turn.m_previous->m_next : m_grantedFirst) = turn.m_next;
    (turn.m_next ? turn.m_next->m_previous : m_grantedLast) = turn.m_previous;
    turn.m_previous = nullptr;
    turn.m_next = nullptr;
}

void ExchangeTurns::giveBack(const std::pair<QString, int> &key)
{
    const auto line = m_lines.find(key);
    if (line == m_lines.end())
        return;
    Turn *next = line->first;
    if (!next) {
        m_lines.erase(line);
        return;
    }
    line->first = next->m_next;
    (line->first ? line->first->m_previous : line->last) = nullptr;
    next->m_next = nullptr;
    next->m_state = Turn::State::granted;
    next->m_round = m_round;
    next->m_previous = std::exchange(m_grantedLast, next);
    (next->m_previous ? next->m_previous->m_next : m_grantedFirst) = next;
    // One event serves all grants made until startGranted() clears the flag.
    if (!std::exchange(m_startPosted, true)) {
        if (!m_starter)
            m_starter = std::make_unique<Starter>(*this);
        QCoreApplication::postEvent(m_starter.get(), new QEvent(Starter::eventType()));
    }
}

void ExchangeTurns::startGranted()
{
    // Cleared before any coroutine resumes, so a grant made meanwhile posts a new event. With A
    // and B granted in round 0, m_round becomes 1; if A finishes at once and passes to C, C
    // carries 1, so the loop starts B and stops at C.
    m_startPosted = false;
    // Only what was granted before this event: what is granted while these start waits for
    // the next one, so that its predecessor's outcome has been taken in first.
    const quint64 round = m_round++;
    // The head is read afresh each time, since a resumed coroutine may cancel or destroy other
    // granted turns.
    while (Turn *turn = m_grantedFirst) {
        if (turn->m_round != round)
            break;
        leaveGranted(*turn);
        if (turn->m_group)
            turn->m_group->unpark(*turn);
        turn->m_state = Turn::State::held;
        std::exchange(turn->m_handle, {}).resume();
    }
}

} // namespace core
