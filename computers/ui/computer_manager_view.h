#pragma once

#include <QWidget>

#include <functional>

class QKeyEvent;

namespace core {
struct ComputerNode;
}

namespace computers {

class ComputerListNotifier;
class ComputersRefreshingNotifier;

class ComputerManagerHeader;
class ComputerTable;

// The computer manager page: the computer table over its header bar. While the keyboard focus
// is inside, Ctrl+A selects every computer, Delete removes the selected ones at once and F5
// probes them all.
class ComputerManagerView : public QWidget {
    Q_OBJECT
public:
    ComputerManagerView(
        computers::ComputerListNotifier &store, computers::ComputersRefreshingNotifier &refreshing, QWidget *parent = nullptr);

    ComputerTable *table() const { return m_table; }
    ComputerManagerHeader *header() const { return m_header; }

    // Opens the edit dialog for the computer; saving updates it in the store.
    void editComputer(const core::ComputerNode &computer);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void()> bindingFor(const QKeyEvent &event);
    bool handleKey(QEvent *event);

    computers::ComputerListNotifier &m_store;
    ComputerTable *m_table;
    ComputerManagerHeader *m_header;
};

} // namespace computers
