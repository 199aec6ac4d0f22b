#pragma once

#include <QObject>

namespace computers {

// True while the operator's refresh of the computer list runs; the computer manager shows its
// progress bar meanwhile.
class ComputersRefreshingNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    bool state() const { return m_refreshing; }
    void setRefreshing(bool refreshing)
    {
        if (refreshing == m_refreshing)
            return;
        m_refreshing = refreshing;
        Q_EMIT changed();
    }

Q_SIGNALS:
    void changed();

private:
    bool m_refreshing = false;
};

} // namespace computers
