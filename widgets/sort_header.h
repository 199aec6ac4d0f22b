#pragma once

#include <QHeaderView>

class QTableView;

namespace widgets {

// The title row of a sortable table: bold titles cut with an ellipsis, and after the sort
// column's title an arrow of 14 px, up while ascending. The table sets the sort column with
// setSortIndicator(); a click only reports the section, the table decides what it means.
class SortHeader : public QHeaderView {
    Q_OBJECT
public:
    static constexpr int arrowSize = 14;

    SortHeader(int height, int paddingX, QWidget *parent);

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;

private:
    int m_paddingX;
};

// A status table: this title row, fixed rows of `rowHeight` drawn by the table's own delegate,
// no grid and no selection or editing of Qt's own, scrolling by pixels.
void setUpSortableTable(QTableView &table, int headerHeight, int rowHeight, int paddingX);
// The theme's surface under the rows and its line under the title row; again on every palette
// change.
void applySortableTableTheme(QTableView &table);

} // namespace widgets
