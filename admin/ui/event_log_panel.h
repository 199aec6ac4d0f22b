#pragma once

#include "admin/event_log_filter.h"
#include "widgets/height_capped_panel.h"

#include <QAbstractListModel>
#include <QElapsedTimer>
#include <QStyledItemDelegate>
#include <QWidget>

#include <array>
#include <deque>

class QAction;
class QLabel;
class QLineEdit;
class QListView;
class QStackedWidget;
class QTimer;
class QToolButton;

namespace core {
class AppSettingsNotifier;
class EventLogNotifier;
} // namespace core

namespace widgets {
class CompactIconButton;
class RepaintPacer;
} // namespace widgets

namespace admin {

struct EventLogPanelMetrics {
    static constexpr qreal minimumHeight = 100;
    static constexpr qreal initialHeight = 240;
    static constexpr int handleHeight = 6;
    static constexpr int headerHeight = 34;
    static constexpr int rowHeight = 26;
};

// One log line: time, level dot, address, device name and the message in the current language.
class EventLogRow : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static QColor dotColor(const core::LogEntry &entry);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

// The visible entries of the panel.
class EventLogModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    void setEntries(QList<core::LogEntry> entries);
    // Rows on top (newest first), rows off the bottom: the view moves the rows it shows,
    // nothing else.
    void prepend(const QList<core::LogEntry> &entries);
    void removeLast(qsizetype count);
    const QList<core::LogEntry> &entries() const { return m_entries; }
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<core::LogEntry> m_entries;
};

// The strip under the workspace views that lists, filters, searches, copies and clears the log.
class EventLogPanel : public widgets::HeightCappedPanel {
    Q_OBJECT
public:
    EventLogPanel(
        core::EventLogNotifier &log, core::AppSettingsNotifier &settings, qreal maxHeight, QWidget *parent = nullptr);

    void setMaxHeight(qreal maxHeight) override;
    qreal maxHeight() const override { return m_maxHeight; }
    qreal panelHeight() const { return m_height; }
    // Dragging the handle by `dy` (positive downwards) resizes the panel the other way.
    void dragHandleBy(qreal dy);

    EventLogFilter filter() const { return m_filter; }
    void setFilter(EventLogFilter filter);
    QString searchText() const;
    QString chipText(EventLogFilter filter) const;
    // The entries that pass the chip and the search, newest first, those not in the list yet
    // included.
    QList<core::LogEntry> visibleEntries() const;
    QString emptyText() const;
    bool isCopyEnabled() const;
    bool isClearEnabled() const;

    QLineEdit *searchField() const { return m_search; }
    QListView *listView() const { return m_list; }

public Q_SLOTS:
    void copyVisible();
    void clearAll();
    void hidePanel();

protected:
    void changeEvent(QEvent *event) override;

private:
    // Takes the entries added since the panel last looked, or rebuilds when the log changed
    // otherwise (cleared).
    void follow();
    void rebuild();
    // Hands the list the entries that came since it last took some.
    void showEntries();
    qsizetype visibleCount() const;
    void showCounts();
    void showState();
    void retranslate();
    void applyChipStyle();

    core::EventLogNotifier &m_log;
    core::AppSettingsNotifier &m_settings;
    qreal m_maxHeight;
    qreal m_height;
    EventLogFilter m_filter = EventLogFilter::all;
    bool m_styling = false;

    QWidget *m_handle = nullptr;
    QLabel *m_title = nullptr;
    std::array<QToolButton *, eventLogFilters.size()> m_chips {};
    QLineEdit *m_search = nullptr;
    QAction *m_searchIcon = nullptr;
    widgets::CompactIconButton *m_copy = nullptr;
    widgets::CompactIconButton *m_clear = nullptr;
    widgets::CompactIconButton *m_close = nullptr;
    QStackedWidget *m_body = nullptr;
    QListView *m_list = nullptr;
    QLabel *m_empty = nullptr;
    EventLogModel *m_model = nullptr;
    widgets::RepaintPacer *m_chipPaint = nullptr;
    // Entries the list has yet to take: new ones for its top (newest first), and how many rows
    // fall off its bottom. It takes them at most once per pause while entries keep coming.
    QList<core::LogEntry> m_newEntries;
    qsizetype m_oldRows = 0;
    QTimer *m_entryPause = nullptr;
    QElapsedTimer m_sinceShown;
    // What the panel knows of each entry of the log, newest first: the chips it passes and
    // whether it is shown; with the log's count of added entries at the time.
    std::deque<quint8> m_seen;
    qint64 m_seenAdded = 0;
    std::array<int, eventLogFilters.size()> m_counts {};
    std::array<int, eventLogFilters.size()> m_shownCounts {};
};

} // namespace admin
