/*
 * Passes events from a single event filter to the listeners that asked for their type. subscribe()
 * stores an entry and returns a handle, whose reset() or destruction removes that entry again.
 * eventFilter() checks the m_wanted bits before it walks the entries. While m_asking is above
 * zero, leaving only marks an entry, and the outermost eventFilter() call erases the marked ones.
 * Nothing is locked, so all of this belongs on the watched object's thread.
 */
#include "platform/app_event_hub.h"

#include <QCoreApplication>

#include <algorithm>

namespace platform {

AppEventSubscription::AppEventSubscription(AppEventHub *hub, quint64 id)
    : m_hub(hub)
    , m_id(id)
{
}

// The source is left with id 0 and no hub, so its destructor does not end the subscription that
// moved here.
AppEventSubscription::AppEventSubscription(AppEventSubscription &&other) noexcept
    : m_hub(std::move(other.m_hub))
    , m_id(std::exchange(other.m_id, 0))
{
    other.m_hub = nullptr;
}

AppEventSubscription &AppEventSubscription::operator=(AppEventSubscription &&other) noexcept
{
    if (this != &other) {
        // The subscription held so far ends before the new one is taken over; without the check
        // above, a self-move would end its own.
        reset();
        m_hub = std::move(other.m_hub);
        other.m_hub = nullptr;
        m_id = std::exchange(other.m_id, 0);
    }
    return *this;
}

AppEventSubscription::~AppEventSubscription()
{
    reset();
}

void AppEventSubscription::reset()
{
    // m_hub turns null by itself when the hub is destroyed first, and then there is nothing to
    // leave.
    if (m_hub && m_id != 0)
        m_hub->unsubscribe(m_id);
    m_hub = nullptr;
    m_id = 0;
}

bool AppEventHub::Entry::wants(QEvent::Type type) const
{
    return !left && std::find(types.begin(), types.end(), type) != types.end();
}

AppEventHub::AppEventHub(QObject *watched, QObject *parent)
    : QObject(parent)
    , m_watched(watched)
{
    if (watched)
        watched->installEventFilter(this);
}

AppEventHub::~AppEventHub()
{
    if (m_watched)
        m_watched->removeEventFilter(this);
}

AppEventHub *AppEventHub::application()
{
    // The hub is a child of the application and goes with it; the QPointer then reads null, so a
    // later application gets a new hub.
    static QPointer<AppEventHub> hub;
    QCoreApplication *app = QCoreApplication::instance();
    if (!hub && app)
        hub = new AppEventHub(app, app);
    return hub;
}

AppEventSubscription AppEventHub::subscribe(std::initializer_list<QEvent::Type> types, Listener listener)
{
    if (!listener || types.size() == 0)
        return {};
    auto entry = std::make_unique<Entry>();
    // Ids start at 1, which keeps 0 free to mean no subscription.
    entry->id = ++m_lastId;
    entry->types.assign(types.begin(), types.end());
    entry->listener = std::move(listener);
    // Types share bits modulo 1024: type 1030 sets bit 6, the same as type 6. A set bit therefore
    // only means that some listener may want the type.
    for (const QEvent::Type type : entry->types)
        m_wanted.set(std::size_t(type) % wantedBits);
    m_entries.push_back(std::move(entry));
    return AppEventSubscription(this, m_lastId);
}

int AppEventHub::listenerCount(QEvent::Type type) const
{
    return int(std::count_if(
        m_entries.begin(), m_entries.end(), [type](const std::unique_ptr<Entry> &e) { return e->wants(type); }));
}

void AppEventHub::unsubscribe(quint64 id)
{
    const auto it = std::find_if(
        m_entries.begin(), m_entries.end(), [id](const std::unique_ptr<Entry> &e) { return e->id == id; });
    if (it == m_entries.end())
        return;
    if (m_asking > 0) {
        // Its function may be running: it stays until the hub is done asking.
        (*it)->left = true;
        m_anyLeft = true;
    } else {
        m_entries.erase(it);
    }
    // A bit may serve several listeners, so the leaver's bits cannot simply be cleared.
    rebuildWanted();
}

void AppEventHub::rebuildWanted()
{
    m_wanted.reset();
    for (const auto &entry : m_entries)
        if (!entry->left)
            for (const QEvent::Type type : entry->types)
                m_wanted.set(std::size_t(type) % wantedBits);
}

// Erasing shifts the indices that eventFilter() walks by, so this may run only when m_asking is 0.
void AppEventHub::dropLeft()
{
    std::erase_if(m_entries, [](const std::unique_ptr<Entry> &e) { return e->left; });
    m_anyLeft = false;
}

bool AppEventHub::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (!m_wanted.test(std::size_t(type) % wantedBits))
        return false;
    // Entries are only appended while asking, so the indices below stay put; one added now has
    // an index past `count`.
    const std::size_t count = m_entries.size();
    // A counter and not a flag, because a listener can cause another event to be delivered, which
    // enters this function again.
    ++m_asking;
    bool taken = false;
    for (std::size_t i = count; i-- > 0 && !taken;) {
        // The reference survives a subscribe() made by the listener: the vector may reallocate,
        // but the Entry stays where it is on the heap.
        Entry &entry = *m_entries[i];
        if (entry.wants(type))
            taken = entry.listener(watched, event);
    }
    if (--m_asking == 0 && m_anyLeft)
        dropLeft();
    return taken;
}

AppEventSubscription subscribeAppEvents(std::initializer_list<QEvent::Type> types, AppEventHub::Listener listener)
{
    AppEventHub *hub = AppEventHub::application();
    return hub ? hub->subscribe(types, std::move(listener)) : AppEventSubscription();
}

} // namespace platform
