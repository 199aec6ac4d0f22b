#include "core/host_lookup.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QThreadPool>

#include <algorithm>
#include <charconv>
#include <mutex>
#include <utility>

namespace core::hostlookup {

namespace {

// The threads every lookup blocks in. Never destroyed: a resolver that hangs must not hold up
// the program's exit, as waiting for the pool's threads would.
QThreadPool &workers()
{
    static QThreadPool *const pool = [] {
        auto *created = new QThreadPool;
        created->setMaxThreadCount(maxRunning);
        return created;
    }();
    return *pool;
}

class AnswerEvent final : public QEvent {
public:
    explicit AnswerEvent(std::vector<socketio::Endpoint> found)
        : QEvent(kind())
        , addresses(std::move(found))
    {
    }

    static Type kind()
    {
        static const auto registered = Type(registerEventType());
        return registered;
    }

    std::vector<socketio::Endpoint> addresses;
};

} // namespace

std::optional<socketio::Endpoint> parseIpv6(std::string_view text, std::uint16_t port)
{
    std::string_view zone;
    if (const auto percent = text.rfind('%'); percent != std::string_view::npos) {
        zone = text.substr(percent + 1);
        text = text.substr(0, percent);
    }
    const auto address = ipv6Address(text);
    if (!address)
        return std::nullopt;
    socketio::Endpoint endpoint;
    endpoint.ipv6 = true;
    endpoint.address = *address;
    endpoint.port = port;
    if (zone.empty())
        return endpoint;
    if (std::all_of(zone.begin(), zone.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        const char *const end = zone.data() + zone.size();
        const auto [stop, error] = std::from_chars(zone.data(), end, endpoint.scopeId);
        if (error != std::errc() || stop != end)
            return std::nullopt;
        return endpoint;
    }
    endpoint.scopeId = interfaceIndex(zone);
    return endpoint;
}

// Where the worker posts its answer, until the lookup's owner drops it. The worker posts only
// while it holds the lock, so the receiver cannot go between its check and the post.
struct PendingLookup::Shared {
    std::mutex mutex;
    Receiver *receiver = nullptr;
};

// Lives on the thread that started the lookup; an answer still queued for it goes with it.
class PendingLookup::Receiver final : public QObject {
public:
    explicit Receiver(Answer answer)
        : m_answer(std::move(answer))
    {
    }

protected:
    bool event(QEvent *event) override
    {
        if (event->type() != AnswerEvent::kind())
            return QObject::event(event);
        // The answer may destroy this receiver with its lookup: it is taken out first, and
        // nothing of this object is touched after.
        const Answer answer = std::exchange(m_answer, {});
        if (answer)
            answer(std::move(static_cast<AnswerEvent *>(event)->addresses));
        return true;
    }

private:
    Answer m_answer;
};

PendingLookup::PendingLookup(std::string name, std::uint16_t port, Answer answer, Resolver resolver)
    : m_shared(std::make_shared<Shared>())
    , m_receiver(new Receiver(std::move(answer)))
{
    m_shared->receiver = m_receiver;
    workers().start([shared = m_shared, name = std::move(name), port, resolver = std::move(resolver)] {
        {
            const std::lock_guard lock(shared->mutex);
            if (!shared->receiver)
                return; // dropped while it waited for its turn
        }
        auto addresses = resolver(name, port);
        const std::lock_guard lock(shared->mutex);
        if (shared->receiver)
            QCoreApplication::postEvent(shared->receiver, new AnswerEvent(std::move(addresses)));
    });
}

PendingLookup::~PendingLookup()
{
    {
        const std::lock_guard lock(m_shared->mutex);
        m_shared->receiver = nullptr;
    }
    delete m_receiver;
}

} // namespace core::hostlookup
