#pragma once

#include "shell/ui/projector_sort.h"

#include <QAbstractTableModel>
#include <QFont>
#include <QFuture>
#include <QFutureWatcher>
#include <QHash>
#include <QTableView>

#include <array>

namespace core {
class WorkspaceNotifier;
struct WorkspaceChange;
} // namespace core

namespace shell {

struct StatusTableMetrics {
    static constexpr int headerHeight = 48;
    static constexpr int rowHeight = 44;
    static constexpr std::array<int, statusColumnCount> baseWidths { 130, 160, 160, 130, 130, 110, 90, 140, 110, 130,
        150, 130, 140 };
    static constexpr int baseTotal = 1710;
};

// Column widths for a view `available` pixels wide: the base widths stretched to fill a
// wider view (summing to exactly `available`), else the base widths (the rows scroll).
std::array<int, statusColumnCount> statusColumnWidths(
    int available, const std::array<int, statusColumnCount> &base = StatusTableMetrics::baseWidths);
// The base widths, the state columns (connection, power, shutter) widened where their longest
// text in any language would not fit in `font`: a language switch never cuts a state. Measured
// once per font, on the calling thread when nobody has yet.
std::array<int, statusColumnCount> statusBaseWidths(const QFont &font);
// The same measured on a worker thread, once per font, so that the table's first show finds
// them ready; the window's thread only.
QFuture<std::array<int, statusColumnCount>> measureStatusBaseWidthsAhead(const QFont &font);

// The rows of the monitoring table: the workspace's projectors in the chosen order.
class ProjectorStatusModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role { NodeRole = Qt::UserRole + 1 };

    explicit ProjectorStatusModel(core::WorkspaceNotifier &store, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    int sortColumn() const { return m_sortColumn; }
    bool sortAscending() const { return m_sortAscending; }
    // Same column: flip the direction; another column: that column, ascending.
    void headerClicked(int column);
    const core::ProjectorNode &nodeAt(int row) const { return m_rows.at(row); }
    const ProjectorSortMemo &memo() const { return m_memo; }

    void refresh();
    // A hidden table keeps its rows current but sorts again only when shown.
    void setShown(bool shown);

private:
    void apply(const core::WorkspaceChange &change);
    void removeRows(const QSet<QString> &ids);
    void insertRows(const QSet<QString> &ids);
    void resort();
    void indexRows();

    core::WorkspaceNotifier &m_store;
    ProjectorSortMemo m_memo;
    QList<core::ProjectorNode> m_rows;
    QHash<QString, int> m_rowOf;
    bool m_shown = true;
    bool m_sortStale = false;
    int m_sortColumn = int(StatusColumn::ipAddress);
    bool m_sortAscending = true;
};

// The monitoring view: one read-only row per projector, thirteen sortable columns.
class ProjectorStatusTable : public QTableView {
    Q_OBJECT
public:
    explicit ProjectorStatusTable(core::WorkspaceNotifier &store, QWidget *parent = nullptr);
    ~ProjectorStatusTable() override;

    ProjectorStatusModel *statusModel() const { return m_model; }
    // The text a cell shows: whole, or cut with an ellipsis when its column is too narrow.
    QString shownText(int row, StatusColumn column) const;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void applyWidths();

    ProjectorStatusModel *m_model;
    // The widths of every language are being measured; the columns follow when they are.
    bool m_awaitingWidths = false;
    // Watches the measurement, which other tables of the same font share: each table is told by
    // its own watcher, and none is told once it is gone.
    QFutureWatcher<std::array<int, statusColumnCount>> m_measurement;
};

} // namespace shell
