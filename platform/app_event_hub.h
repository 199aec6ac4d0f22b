#pragma once

#include <QEvent>
#include <QObject>
#include <QPointer>

#include <bitset>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

namespace platform {

class AppEventHub;

// Keeps a listener of an AppEventHub subscribed for as long as it lives; moving it moves the
// subscription. Hold it in the object whose state the listener reads, so that the listener
// cannot outlive that object.
class [[nodiscard]] AppEventSubscription {
public:
    AppEventSubscription() = default;
    AppEventSubscription(AppEventSubscription &&other) noexcept;
    AppEventSubscription &operator=(AppEventSubscription &&other) noexcept;
    AppEventSubscription(const AppEventSubscription &) = delete;
    AppEventSubscription &operator=(const AppEventSubscription &) = delete;
    ~AppEventSubscription();

    // Leaves at once, even while the hub is asking this listener.
    void reset();
    explicit operator bool() const { return m_id != 0 && m_hub; }

private:
    friend class AppEventHub;
    AppEventSubscription(AppEventHub *hub, quint64 id);

    QPointer<AppEventHub> m_hub;
    quint64 m_id = 0;
};

// One event filter for a whole object tree (the application's, in the program) that looks at the
// event's type first and asks only the listeners that want that type. Every event of every object
// of the thread crosses an application-wide filter, socket and timer events included; a filter of
// its own per listener would make each of them pay for all.
//
// Asked as Qt asks event filters: the listener that subscribed last first; one that returns true
// takes the event, and neither the others nor the receiver see it. A listener may subscribe or
// leave (itself or another) while it is asked; one that subscribes then is asked from the next
// event on, one that leaves is not asked again.
class AppEventHub : public QObject {
    Q_OBJECT
public:
    using Listener = std::function<bool(QObject *watched, QEvent *event)>;

    // Filters the events that `watched` and, when it is the application, every object of its
    // thread receive.
    explicit AppEventHub(QObject *watched, QObject *parent = nullptr);
    ~AppEventHub() override;

    // The application's hub, made on first use; nullptr before the application exists.
    static AppEventHub *application();

    AppEventSubscription subscribe(std::initializer_list<QEvent::Type> types, Listener listener);

    // How many listeners want this type.
    int listenerCount(QEvent::Type type) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class AppEventSubscription;

    struct Entry {
        quint64 id = 0;
        std::vector<QEvent::Type> types;
        Listener listener;
        bool left = false;

        bool wants(QEvent::Type type) const;
    };

    void unsubscribe(quint64 id);
    void rebuildWanted();
    void dropLeft();

    // Built-in types are all below this; a user type shares a bit and is checked per listener.
    static constexpr int wantedBits = 1024;
    std::bitset<wantedBits> m_wanted;
    // In subscription order; a listener that leaves while the hub asks is dropped afterwards.
    std::vector<std::unique_ptr<Entry>> m_entries;
    QPointer<QObject> m_watched;
    quint64 m_lastId = 0;
    int m_asking = 0;
    bool m_anyLeft = false;
};

// Subscribes to the application's hub; an empty subscription before the application exists.
AppEventSubscription subscribeAppEvents(std::initializer_list<QEvent::Type> types, AppEventHub::Listener listener);

} // namespace platform
