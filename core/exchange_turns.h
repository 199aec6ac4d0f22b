#pragma once

#include <QHash>
#include <QString>

#include <coroutine>
#include <memory>
#include <utility>

namespace core {

class ConnectionGroup;

// Whose turn it is at each projector: the exchanges with one address and port go one at a time,
// in the order they were asked for, whoever asks (the poll, a command, a dialog). A projector
// that takes one connection at a time would otherwise see a later command overtake an earlier
// one, or refuse it.
//
// An exchange holds a Turn while it talks to the projector. When it gives the turn back to one
// that waits, the waiting one starts on the next turn of the event loop: by then whoever awaited
// the finished exchange has taken in its outcome (a projector found dead, a command's effect),
// and the next one sees it. Asking and giving back cost one look-up each, however many wait; a
// waiting exchange lives in its own coroutine's frame, so nothing is allocated for it.
class ExchangeTurns {
public:
    ExchangeTurns();
    ~ExchangeTurns();
    ExchangeTurns(const ExchangeTurns &) = delete;
    ExchangeTurns &operator=(const ExchangeTurns &) = delete;

    // One exchange's place in the line at one projector, and then its turn until it goes:
    //     Turn turn(turns, group, ip, port);
    //     if (!co_await turn.come()) ...   // the group was cancelled meanwhile
    // Without `turns` the turn is had at once and nothing is ordered. A cancelled `group` ends the
    // wait (and every later one) without the turn.
    class Turn {
    public:
        Turn(ExchangeTurns *turns, ConnectionGroup *group, const QString &ip, int port);
        ~Turn();
        Turn(const Turn &) = delete;
        Turn &operator=(const Turn &) = delete;

        // What a coroutine awaits (the turn itself stays where it is: it is in a line).
        struct Coming {
            Turn *turn;
            bool await_ready() const { return turn->ready(); }
            void await_suspend(std::coroutine_handle<> handle) const { turn->suspend(handle); }
            // True while the turn is held; false when the wait, or the group, was cancelled.
            bool await_resume() const { return turn->isHeld(); }
        };
        Coming come() { return { this }; }

    private:
        // Ends the wait without the turn (the group's cancellation); the coroutine resumes now.
        void cancel();

        friend class ExchangeTurns;
        friend class ConnectionGroup;
        enum class State { asking, waiting, granted, held, cancelled };

        bool ready();
        void suspend(std::coroutine_handle<> handle);
        bool isHeld() const;

        ExchangeTurns *m_turns;
        ConnectionGroup *m_group;
        std::pair<QString, int> m_key;
        State m_state = State::asking;
        std::coroutine_handle<> m_handle;
        // Which round of starts a granted turn belongs to.
        quint64 m_round = 0;
        // In the line at its projector while waiting, in the list of those to start once granted.
        Turn *m_previous = nullptr;
        Turn *m_next = nullptr;
        // In its group's list of waits to cancel, until its coroutine resumes.
        Turn *m_previousInGroup = nullptr;
        Turn *m_nextInGroup = nullptr;
    };

    // How many projectors have an exchange under way (for tests).
    qsizetype busyProjectors() const { return m_lines.size(); }

private:
    class Starter;
    struct Line {
        Turn *first = nullptr;
        Turn *last = nullptr;
    };

    void giveBack(const std::pair<QString, int> &key);
    void leaveLine(Turn &turn);
    void leaveGranted(Turn &turn);
    void startGranted();

    // A projector has an entry exactly while one of its exchanges holds the turn.
    QHash<std::pair<QString, int>, Line> m_lines;
    // Granted, to be resumed on the next turn of the loop, in the order granted.
    Turn *m_grantedFirst = nullptr;
    Turn *m_grantedLast = nullptr;
    quint64 m_round = 0;
    bool m_startPosted = false;
    // Made the first time a turn passes to one that waits.
    std::unique_ptr<Starter> m_starter;
};

} // namespace core
