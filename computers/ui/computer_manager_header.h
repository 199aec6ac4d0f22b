/*
 * Declares a Qt widget that works on two notifiers it does not own and keeps its own copy of the
 * latest ComputerCounts, which others read through counts(). The child widgets are held as plain
 * pointers, so forward declarations are enough for them, while ComputerCounts is held by value and
 * needs its full header.
 */
#pragma once

#include "computers/computer_counts.h"

#include <QList>
#include <QWidget>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace widgets {
class RepaintPacer;
class StatusCountLabel;
} // namespace widgets

namespace computers {

class ComputerListNotifier;
class ComputersRefreshingNotifier;

// The bar under the computer table: the selection toggle, the counters, the refresh progress
// and the wake, shut-down and delete buttons, each behind a confirmation.
class ComputerManagerHeader : public QWidget {
    Q_OBJECT
public:
    static constexpr int height = 48;

    ComputerManagerHeader(
        computers::ComputerListNotifier &store, computers::ComputersRefreshingNotifier &refreshing, QWidget *parent = nullptr);

    const ComputerCounts &counts() const { return m_counts; }

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // Passed to confirm(), so the three buttons share one path and differ only in this value.
    enum class Action { wake, shutDown, remove };

    void rebuild();
    void showSelected();
    void retranslate();
    void applyColors();
    void confirm(Action action);

    // Both notifiers are held by reference and must outlive this widget.
    computers::ComputerListNotifier &m_store;
    computers::ComputersRefreshingNotifier &m_refreshing;
    ComputerCounts m_counts;
    QCheckBox *m_selectAll;
    widgets::StatusCountLabel *m_total;
    widgets::StatusCountLabel *m_online;
    widgets::StatusCountLabel *m_booting;
    widgets::StatusCountLabel *m_shuttingDown;
    widgets::StatusCountLabel *m_offline;
    QProgressBar *m_progress;
    QLabel *m_selectedText;
    QPushButton *m_wake;
    QPushButton *m_shutDown;
    QPushButton *m_delete;
    widgets::RepaintPacer *m_counterPaint;
};


} // namespace computers
