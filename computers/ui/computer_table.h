#pragma once

#include "computers/computer_sort.h"
#include "core/computer_node.h"

#include <QAbstractTableModel>
#include <QTableView>

#include <array>
#include <functional>
#include <optional>

namespace computers {

class ComputerListNotifier;

struct ComputerTableMetrics {
    static constexpr int headerHeight = 48;
    static constexpr int rowHeight = 44;
    static constexpr std::array<int, computerColumnCount> widths { 50, 84, 140, 130, 140, 122, 84 };
    static constexpr int statusDot = 12;
    static constexpr int checkBox = 16;
};

// The rows of the computer table: the store's computers in the chosen order. Changes of one
// turn of the loop are taken together; rows whose order did not change are only repainted.
class ComputerTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ComputerTableModel(computers::ComputerListNotifier &store, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    ComputerColumn sortColumn() const { return m_sortColumn; }
    bool sortAscending() const { return m_sortAscending; }
    // Same column: flip the direction; another column: that column, ascending.
    void headerClicked(int column);
    const core::ComputerNode &computerAt(int row) const { return m_rows.at(row); }
    const QList<core::ComputerNode> &rows() const { return m_rows; }

    // Takes the store's list now, if it changed since the last time.
    void refresh();

Q_SIGNALS:
    void sortChanged();

private:
    void scheduleRefresh();

    computers::ComputerListNotifier &m_store;
    QList<core::ComputerNode> m_rows;
    ComputerColumn m_sortColumn = ComputerColumn::name;
    bool m_sortAscending = true;
    bool m_pending = false;
};

// The sortable table of the computer manager. A click selects as the operator expects of a
// list (Shift for a range from the last clicked row, Ctrl to flip one row); the check box flips
// its row; a double click asks to edit the row's computer.
class ComputerTable : public QTableView {
    Q_OBJECT
public:
    using EditCallback = std::function<void(const core::ComputerNode &)>;

    ComputerTable(computers::ComputerListNotifier &store, EditCallback onEdit, QWidget *parent = nullptr);

    ComputerTableModel *computerModel() const { return m_model; }
    std::optional<int> hoveredRow() const { return m_hovered; }
    std::optional<int> anchorRow() const { return m_anchor; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void clickRow(int row, int column, Qt::KeyboardModifiers modifiers);
    void setHovered(std::optional<int> row);
    void updateSortIndicator();

    computers::ComputerListNotifier &m_store;
    EditCallback m_onEdit;
    ComputerTableModel *m_model;
    std::optional<int> m_hovered;
    std::optional<int> m_anchor;
};

} // namespace computers
