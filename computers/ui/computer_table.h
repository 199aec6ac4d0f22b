#pragma once

#include "computers/computer_sort.h"
#include "core/computer_node.h"

#include <QAbstractTableModel>
#include <QElapsedTimer>
#include <QTableView>

#include <array>
#include <chrono>
#include <functional>
#include <optional>
#include <vector>

class QTimer;

namespace computers {

class ComputerListNotifier;

struct ComputerTableMetrics {
    static constexpr int headerHeight = 48;
    static constexpr int rowHeight = 44;
    static constexpr std::array<int, computerColumnCount> widths { 50, 84, 140, 130, 140, 122, 84 };
    // Of the width the table has beyond these, the names take this share, the notes the rest.
    static constexpr int spareToNamePercent = 60;
    static constexpr int statusDot = 12;
    static constexpr int checkBox = 16;
};

// The rows of the computer table: the store's computers in the chosen order, read from the
// store in place. A changed computer repaints its row on the next turn of the loop; rows whose
// keys left their place move at most once per `reorderPause`, and only they move.
class ComputerTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds reorderPause { 250 };

    explicit ComputerTableModel(computers::ComputerListNotifier &store, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    ComputerColumn sortColumn() const { return m_sortColumn; }
    bool sortAscending() const { return m_sortAscending; }
    // Same column: flip the direction; another column: that column, ascending.
    void headerClicked(int column);
    const core::ComputerNode &computerAt(int row) const;
    // The computers as displayed, first row first.
    QList<core::ComputerNode> rows() const;

    // Repaints and moves what changed now, without waiting for the pause.
    void refresh();

Q_SIGNALS:
    void sortChanged();

private:
    // Whether the computer at store place `a` is shown above the one at `b`.
    bool before(qsizetype a, qsizetype b) const;
    void sortAll();
    // Rearranges the rows through `arrange`, keeping the view's persistent indexes on their
    // computers.
    void relayout(const std::function<void()> &arrange);
    void takeUpdated(const QList<qsizetype> &positions);
    void takeAppended(qsizetype first);
    void takeRemoved(const QList<qsizetype> &positions);
    void takeReplaced();
    void repaintChanged();
    void reorder();
    // Moves the rows at these store places to where their keys belong, the others keeping
    // their order; tells the view of the new layout.
    void place(std::vector<qsizetype> moving);

    computers::ComputerListNotifier &m_store;
    ComputerColumn m_sortColumn = ComputerColumn::name;
    bool m_sortAscending = true;
    // Displayed row -> store place, and back.
    std::vector<qsizetype> m_order;
    std::vector<int> m_rowOf;
    // Store places changed since the last repaint, and since the last reorder.
    std::vector<qsizetype> m_toRepaint;
    std::vector<qsizetype> m_toPlace;
    std::vector<quint8> m_marks;
    bool m_repaintQueued = false;
    QTimer *m_reorderTimer;
    QElapsedTimer m_sinceReorder;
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
