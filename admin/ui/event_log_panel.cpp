/*
 * Shows the event log as a list that can be filtered and searched, with a count on each filter
 * chip. Changes of the log arrive in follow(), which updates the counts at once and queues rows
 * for showEntries(), so that a burst reaches the list in batches. rebuild() reads the whole log
 * afresh when the filter, search text or language changes, or when follow() cannot explain a
 * change as plain additions. Between the two, m_seen keeps one byte per log entry, newest first,
 * and the visible entries are the queued ones plus the model's rows less those due for removal.
 */
#include "admin/ui/event_log_panel.h"

#include "admin/event_log_text.h"
#include "core/app_settings_notifier.h"
#include "core/event_log_notifier.h"
#include "l10n/app_localizations.h"
#include "l10n/log_message_text.h"
#include "widgets/compact_icon_button.h"
#include "widgets/elided_text.h"
#include "widgets/hover_tooltip.h"
#include "widgets/icons.h"
#include "widgets/message_bar.h"
#include "widgets/repaint_pacer.h"
#include "widgets/theme_roles.h"

#include <QAction>
#include <QClipboard>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace admin {

namespace {

const QString enDash = u"\u2013"_s;

// While entries keep coming (a venue powering on), the list takes them and the chips are
// repainted at most this often.
constexpr std::chrono::milliseconds entryPause { 100 };

// Beside the chips an entry passes (one bit per chip, in their order): whether it is shown.
constexpr quint8 shownMark = 0x80;

// Widths in pixels of the columns that paint() lays out. With the gaps set there, the message
// starts 60 + 8 + 6 + 8 + 106 + 6 + 110 + 8 = 312 pixels after the inset and takes what is left.
struct RowMetrics {
    static constexpr int inset = 12;
    static constexpr int timeWidth = 60;
    static constexpr int dot = 6;
    static constexpr int addressWidth = 106;
    static constexpr int nameWidth = 110;
    static constexpr int pixelSize = 11;
};

// Both fonts get the same pixel size, as the column widths are fixed and do not follow the font of
// the view.
QFont rowFont(const QFont &base, bool monospace)
{
    QFont font = monospace ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : base;
    font.setPixelSize(RowMetrics::pixelSize);
    return font;
}

// The strip above the header: drag it to resize the panel.
class ResizeHandle : public QWidget {
public:
    explicit ResizeHandle(EventLogPanel *panel)
        : QWidget(panel)
        , m_panel(panel)
    {
        setFixedHeight(EventLogPanelMetrics::handleHeight);
        setCursor(Qt::SizeVerCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(widgets::withOpacity(palette().color(QPalette::WindowText), 0.3));
        // The grip is 32 by 3 pixels and centred: in a strip 400 wide it starts at (400 - 32) / 2
        // = 184.
        p.drawRoundedRect(QRectF((width() - 32) / 2.0, (height() - 3) / 2.0, 32, 3), 1.5, 1.5);
    }
    // Positions are taken on the screen and not in the widget, because the handle itself moves as
    // the panel is resized, which would distort a distance measured in its own coordinates.
    void mousePressEvent(QMouseEvent *event) override { m_lastY = event->globalPosition().y(); }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (!(event->buttons() & Qt::LeftButton))
            return;
        const qreal y = event->globalPosition().y();
        m_panel->dragHandleBy(y - m_lastY);
        // Moved on with each event, so the panel receives steps and not the distance from the
        // press. This also happens while the height is at a limit.
        m_lastY = y;
    }

private:
    EventLogPanel *m_panel;
    qreal m_lastY = 0;
};

} // namespace

// The message key is looked at before the severity, so a device going offline is red and one
// coming online green, whatever severity the entry was logged with.
QColor EventLogRow::dotColor(const core::LogEntry &entry)
{
    if (entry.message.key == u"logDeviceOffline"_s)
        return QColor::fromRgba(0xFFEF5350);
    if (entry.message.key == u"logDeviceOnline"_s)
        return QColor::fromRgba(0xFF66BB6A);
    switch (entry.severity) {
    case core::LogSeverity::error:
        return QColor::fromRgba(0xFFEF5350);
    case core::LogSeverity::warning:
        return QColor::fromRgba(0xFFFFB300);
    case core::LogSeverity::info:
        return QColor::fromRgba(0xFF42A5F5);
    case core::LogSeverity::success:
        return QColor::fromRgba(0xFF66BB6A);
    }
    // Reached by a severity outside the four cases; it gets the colour of info.
    return QColor::fromRgba(0xFF42A5F5);
}

// Draws one row straight from the model's entries, without going through data(). The columns are
// laid out by calling column() in reading order, so moving a call moves what is drawn.
void EventLogRow::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The view must use EventLogModel directly. With a proxy model in between, the cast gives null
    // and the row stays blank.
    const auto *model = qobject_cast<const EventLogModel *>(index.model());
    if (!model || index.row() >= model->entries().size())
        return;
    const core::LogEntry *entry = &model->entries().at(index.row());
    const QWidget *view = option.widget;
    const auto &messages = l10n::AppLocalizations::of(view);
    const widgets::ThemeRoles roles = widgets::ThemeRoles::fromPalette(option.palette);
    const bool rtl = option.direction == Qt::RightToLeft;

    painter->save();
    if (option.state & QStyle::State_MouseOver)
        painter->fillRect(option.rect, widgets::withOpacity(roles.onSurface, 0.04));

    QRect r = option.rect.adjusted(RowMetrics::inset, 0, -RowMetrics::inset, 0);
    int x = 0; // distance from the leading edge
    // Lays one column out from the leading edge, mirrored for right-to-left languages.
    const auto column = [&](int width) {
        // The + 1 is needed because QRect::right() is the last pixel inside the rectangle. In a
        // row 400 wide the inset leaves pixels 12 to 387, so the first column of 60 starts at 387
        // - 0 - 60 + 1 = 328 and ends at 387.
        const QRect c = rtl ? QRect(r.right() - x - width + 1, r.top(), width, r.height())
                            : QRect(r.left() + x, r.top(), width, r.height());
        x += width;
        return c;
    };
    // Each text starts at its column's leading edge, so that it stands beside the column before
    // it; the alignment is absolute, as the painter would mirror it again. It is laid out in its
    // own direction: a Latin name cut in an Arabic row ends in "…" at its own end.
    const auto text = [&](const QRect &c, const QFont &font, const QColor &color, const QString &s) {
        painter->setFont(font);
        painter->setPen(color);
        const QString elided = widgets::elidedLine(QFontMetrics(font), s, c.width());
        painter->drawText(c,
            int(Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft)) | widgets::ownDirection(s),
            elided);
    };

    const QFont mono = rowFont(option.font, true);
    const QFont plain = rowFont(option.font, false);
    const QColor dot = dotColor(*entry);

    text(column(RowMetrics::timeWidth), mono, widgets::withOpacity(roles.onSurface, 0.45), formatLogTime(entry->time));
    // Called for its effect on x alone: it leaves a gap of 8 pixels and the rectangle is dropped.
    column(8);
    const QRect dotRect = column(RowMetrics::dot);
    painter->setPen(Qt::NoPen);
    painter->setBrush(dot);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->drawEllipse(
        QRectF(dotRect.left(), dotRect.center().y() - RowMetrics::dot / 2.0 + 0.5, RowMetrics::dot, RowMetrics::dot));
    column(8);
    // A missing address or name is drawn as a dash, and the column keeps its width, so the columns
    // after it stay aligned.
    text(column(RowMetrics::addressWidth), mono, roles.onSurface, entry->deviceAddress.value_or(enDash));
    column(6);
    text(column(RowMetrics::nameWidth), plain, roles.secondaryText, entry->deviceName.value_or(enDash));
    column(8);
    // In a view narrower than the fixed columns the difference is negative; 0 keeps the message
    // rectangle valid.
    const int rest = std::max(0, r.width() - x);
    const QColor messageColor
        = entry->severity == core::LogSeverity::error ? widgets::withOpacity(dot, 0.9) : roles.onSurface;
    text(column(rest), plain, messageColor, l10n::translateLogMessage(messages, entry->message));
    // Ends what save() began, so that the pen, brush, font and antialiasing of this row do not
    // carry over to the next.
    painter->restore();
}

// Each row has the same height, which the list's uniform item sizes rely on. The width of 0 asks
// for no horizontal room, as paint() works with the width it is given.
QSize EventLogRow::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return { 0, EventLogPanelMetrics::rowHeight };
}

void EventLogModel::setEntries(QList<core::LogEntry> entries)
{
    beginResetModel();
    m_entries = std::move(entries);
    endResetModel();
}

// Takes entries in the order of the list, newest first, and puts them above the rows already
// there. An empty list must return early: the range for three entries is 0 to 2, but for none it
// would be 0 to -1.
void EventLogModel::prepend(const QList<core::LogEntry> &entries)
{
    if (entries.isEmpty())
        return;
    beginInsertRows({}, 0, int(entries.size()) - 1);
    m_entries = entries + m_entries;
    endInsertRows();
}

// Drops the oldest rows. With 10 rows and a count of 3, the last row is 9 and rows 7 to 9 go. A
// count above the number of rows is cut down to it, and 0 or less does nothing.
void EventLogModel::removeLast(qsizetype count)
{
    count = std::min(count, m_entries.size());
    if (count <= 0)
        return;
    const int last = int(m_entries.size()) - 1;
    beginRemoveRows({}, last - int(count) + 1, last);
    m_entries.erase(m_entries.end() - count, m_entries.end());
    endRemoveRows();
}

int EventLogModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: only the invisible root has children, and a row has none.
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant EventLogModel::data(const QModelIndex &index, int role) const
{
    // The row delegate paints from entries() directly; the text serves accessibility.
    if (!index.isValid() || index.row() >= m_entries.size() || role != Qt::AccessibleTextRole)
        return {};
    return m_entries.at(index.row()).message.key;
}

// The maximum is raised to the minimum height if need be, since std::clamp() requires its lower
// bound not to exceed the upper. The height is clamped against m_maxHeight, so that member has to
// be initialised first, which follows the order of declaration in the class.
EventLogPanel::EventLogPanel(
    core::EventLogNotifier &log, core::AppSettingsNotifier &settings, qreal maxHeight, QWidget *parent)
    : HeightCappedPanel(parent)
    , m_log(log)
    , m_settings(settings)
    , m_maxHeight(std::max(maxHeight, EventLogPanelMetrics::minimumHeight))
    , m_height(std::clamp(EventLogPanelMetrics::initialHeight, EventLogPanelMetrics::minimumHeight, m_maxHeight))
    , m_model(new EventLogModel(this))
{
    setObjectName(u"EventLogPanel"_s);
    // A QWidget subclass paints a background from a style sheet only with this attribute set.
    setAttribute(Qt::WA_StyledBackground);
    setFixedHeight(qRound(m_height));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_handle = new ResizeHandle(this);
    column->addWidget(m_handle);

    auto *header = new QWidget(this);
    header->setFixedHeight(EventLogPanelMetrics::headerHeight);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(12, 0, 8, 0);
    row->setSpacing(4);
    m_title = new QLabel(header);
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    m_title->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    row->addWidget(m_title);
    row->addSpacing(8);
    // In a narrow window the chips scroll under the search field instead of running into it.
    auto *chipArea = new QScrollArea(header);
    chipArea->setFrameShape(QFrame::NoFrame);
    chipArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipArea->setWidgetResizable(true);
    // With its size hint ignored, the area does not push the header wider for its chips; it gets
    // the space that the title, search field and buttons leave.
    chipArea->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    chipArea->viewport()->setAutoFillBackground(false);
    auto *chipRow = new QWidget;
    auto *chips = new QHBoxLayout(chipRow);
    chips->setContentsMargins(0, 0, 0, 0);
    chips->setSpacing(0);
    for (std::size_t i = 0; i < eventLogFilters.size(); ++i) {
        auto *chip = new QToolButton(chipRow);
        // The style sheet in applyChipStyle() finds the chips by this property, so other tool
        // buttons in the panel keep their look.
        chip->setProperty("chip", true);
        chip->setCheckable(true);
        // The chips share one parent, so checking one unchecks the others.
        chip->setAutoExclusive(true);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setChecked(i == 0);
        // clicked comes from the user and is not sent by setChecked(), so setFilter() can set the
        // chips without being called again. The index is captured by value, as the loop variable
        // is gone by then.
        connect(chip, &QToolButton::clicked, this, [this, i] { setFilter(eventLogFilters[i]); });
        m_chips[i] = chip;
        chips->addWidget(chip);
    }
    chips->addStretch(1);
    chipArea->setWidget(chipRow);
    chipRow->setAutoFillBackground(false); // the scroll area turned it on
    row->addWidget(chipArea, 1);
    m_search = new QLineEdit(header);
    m_search->setFixedSize(160, 22);
    m_search->setClearButtonEnabled(false);
    m_searchIcon = m_search->addAction(QIcon(), QLineEdit::LeadingPosition);
    // Each edit of the search text reads the whole log again, because the shown marks in m_seen
    // hold for one search text.
    connect(m_search, &QLineEdit::textChanged, this, &EventLogPanel::rebuild);
    row->addWidget(m_search);
    row->addSpacing(4);
    m_copy = new widgets::CompactIconButton(
        u"content_copy"_s, QString(), [this] { copyVisible(); }, header);
    m_clear = new widgets::CompactIconButton(
        u"bin"_s, QString(), [this] { clearAll(); }, header);
    m_close = new widgets::CompactIconButton(
        u"close"_s, QString(), [this] { hidePanel(); }, header);
    m_copy->setObjectName(u"copy"_s);
    m_clear->setObjectName(u"clear"_s);
    m_close->setObjectName(u"close"_s);
    row->addWidget(m_copy);
    row->addWidget(m_clear);
    row->addWidget(m_close);
    column->addWidget(header);

    m_body = new QStackedWidget(this);
    m_list = new QListView(m_body);
    m_list->setModel(m_model);
    m_list->setItemDelegate(new EventLogRow(m_list));
    m_list->setUniformItemSizes(true);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setMouseTracking(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setStyleSheet(u"QListView { background: transparent; }"_s);
    m_empty = new QLabel(m_body);
    m_empty->setAlignment(Qt::AlignCenter);
    // Keeps the text from being read as markup.
    m_empty->setTextFormat(Qt::PlainText);
    m_body->addWidget(m_list);
    m_body->addWidget(m_empty);
    column->addWidget(m_body, 1);

    // follow() tells this pacer before it changes the chip texts, which limits how often the chip
    // row is repainted.
    m_chipPaint = new widgets::RepaintPacer({ chipRow }, entryPause, this);
    m_entryPause = new QTimer(this);
    m_entryPause->setSingleShot(true);
    connect(m_entryPause, &QTimer::timeout, this, &EventLogPanel::showEntries);
    connect(&m_log, &core::EventLogNotifier::changed, this, &EventLogPanel::follow);
    applyChipStyle();
    // This comes last because it ends in rebuild(), which uses the chips, search field, model and
    // timer created above. That call also loads the entries the log already holds.
    retranslate();
}

// A lower limit shrinks the panel at once, while a higher one leaves the height as it is and just
// gives more room for dragging.
void EventLogPanel::setMaxHeight(qreal maxHeight)
{
    m_maxHeight = std::max(maxHeight, EventLogPanelMetrics::minimumHeight);
    if (m_height > m_maxHeight) {
        m_height = m_maxHeight;
        setFixedHeight(qRound(m_height));
    }
}

void EventLogPanel::dragHandleBy(qreal dy)
{
    // Screen coordinates grow downwards, so a drag up has a negative dy and makes the panel
    // taller: 200 with a dy of -30 becomes 230, if the limits allow it.
    const qreal next = std::clamp(m_height - dy, EventLogPanelMetrics::minimumHeight, m_maxHeight);
    if (next == m_height)
        return;
    // The exact height is kept and rounded just for the widget, so that small fractional steps add
    // up instead of being lost.
    m_height = next;
    setFixedHeight(qRound(m_height));
}

void EventLogPanel::setFilter(EventLogFilter filter)
{
    m_filter = filter;
    // Sets the chips as well as the filter, so that a call from code shows the same state as a
    // click.
    for (std::size_t i = 0; i < eventLogFilters.size(); ++i)
        m_chips[i]->setChecked(eventLogFilters[i] == filter);
    rebuild();
}

QString EventLogPanel::searchText() const
{
    return m_search->text();
}

QString EventLogPanel::chipText(EventLogFilter filter) const
{
    // Indexes by the value of the filter, while the chips were created in the order of
    // eventLogFilters; the two orders have to agree.
    return m_chips[std::size_t(filter)]->text();
}

QString EventLogPanel::emptyText() const
{
    // Gives an empty string while the list is showing, even if the label still holds an earlier
    // text.
    return m_body->currentWidget() == m_empty ? m_empty->text() : QString();
}

bool EventLogPanel::isCopyEnabled() const
{
    return m_copy->button()->isEnabled();
}

bool EventLogPanel::isClearEnabled() const
{
    return m_clear->button()->isEnabled();
}

// Copies what passes the filter and search, including entries that wait in m_newEntries and are
// not yet in the list.
void EventLogPanel::copyVisible()
{
    const auto &messages = l10n::AppLocalizations::of(this);
    const QList<core::LogEntry> entries = visibleEntries();
    QGuiApplication::clipboard()->setText(eventLogCopyText(entries, messages));
    // A hidden panel has no place to show the notice; the text is copied either way.
    if (isVisible())
        widgets::showMessageBar(
            this, messages.eventsCopiedToClipboard(int(entries.size())), widgets::MessageBarTimes::brief);
}

// Clears the log itself and not just the view, whatever the filter. The panel empties when the
// notifier reports the change.
void EventLogPanel::clearAll()
{
    m_log.clearEventLog();
}

// Changes the setting and does not hide the widget itself, so the stored choice stays the single
// source of whether the log is shown.
void EventLogPanel::hidePanel()
{
    m_settings.setShowLogs(false);
}

// Brings the marks, counts and queues up to date from the new entries alone, without testing the
// whole log again. The marks are valid for the current filter and search, which is why a change of
// either goes through rebuild().
void EventLogPanel::follow()
{
    const QList<core::LogEntry> &log = m_log.state();
    const qint64 fresh = m_log.addedCount() - m_seenAdded;
    // New entries come first and old ones fall off the end; anything else is read afresh.
    const qsizetype expected
        = std::min<qsizetype>(qsizetype(m_seen.size()) + qsizetype(fresh), core::EventLogNotifier::maxEntries);
    // With 40 entries seen and 2 added, the log must hold 42, or its maximum if that is less.
    // Another size, as after clearing, no additions, or more additions than the log still holds
    // mean that the marks no longer line up with the entries.
    if (fresh <= 0 || fresh > log.size() || log.size() != expected) {
        rebuild();
        return;
    }
    m_chipPaint->changing();
    const auto &messages = l10n::AppLocalizations::of(this);
    const QString search = m_search->text();
    // The oldest of the new entries first, so that each goes on top of the one before.
    for (qsizetype i = qsizetype(fresh) - 1; i >= 0; --i) {
        const core::LogEntry &entry = log.at(i);
        quint8 marks = eventLogFilterMarks(entry);
        // Each bit adds to its own chip: marks of binary 101 raise the counts of chips 0 and 2 by
        // one.
        for (std::size_t f = 0; f < eventLogFilters.size(); ++f)
            m_counts[f] += (marks >> f) & 1;
        if (passesFilter(m_filter, entry) && passesSearch(search, entry, messages)) {
            // Remembered with the entry, so that when it falls off the log its row can be found
            // without repeating the search.
            marks |= shownMark;
            m_newEntries.prepend(entry);
        }
        m_seen.push_front(marks);
    }
    // The additions may have pushed old entries out of the log. Their marks are taken from the
    // back, subtracted from the counts and dropped until there is again one for each log entry.
    while (qsizetype(m_seen.size()) > log.size()) {
        const quint8 marks = m_seen.back();
        for (std::size_t f = 0; f < eventLogFilters.size(); ++f)
            m_counts[f] -= (marks >> f) & 1;
        // The oldest shown entry is the list's last row, or the oldest it has yet to take.
        if ((marks & shownMark) && m_oldRows < m_model->entries().size())
            ++m_oldRows;
        else if (marks & shownMark)
            m_newEntries.removeLast();
        m_seen.pop_back();
    }
    m_seenAdded = m_log.addedCount();
    // The first entry after a quiet spell shows at once; the list lays its rows out and
    // repaints once for those that follow it within the pause.
    if (!m_entryPause->isActive()) {
        // What remains of the pause: 40 ms after the last update, 60 ms are left. After a rebuild
        // the clock is invalid, the wait is 0 and the entry shows at once. A running timer is left
        // alone, so a steady stream cannot keep putting the update off.
        const qint64 wait = m_sinceShown.isValid() ? entryPause.count() - m_sinceShown.elapsed() : 0;
        if (wait <= 0)
            showEntries();
        else
            m_entryPause->start(std::chrono::milliseconds(wait));
    }
    showCounts();
    // Uses visibleCount(), which includes the queues, so the buttons and the empty text are right
    // even while the list lags behind.
    showState();
}

// Moves the queued changes into the model, from the timer or straight from follow(). Both queues
// are emptied as they are read, so a second call finds nothing to do.
void EventLogPanel::showEntries()
{
    m_entryPause->stop();
    // Starts the pause that the next entry is measured against in follow().
    m_sinceShown.start();
    m_model->removeLast(std::exchange(m_oldRows, 0));
    m_model->prepend(std::exchange(m_newEntries, {}));
}

qsizetype EventLogPanel::visibleCount() const
{
    // With 3 entries queued, 50 rows in the model and 2 of them due for removal, 51 are visible.
    return m_newEntries.size() + m_model->entries().size() - m_oldRows;
}

QList<core::LogEntry> EventLogPanel::visibleEntries() const
{
    // The queued entries are newer than those in the model, so putting them in front keeps the
    // newest first. The rows due for removal are at the end and are left out.
    return m_newEntries + m_model->entries().first(m_model->entries().size() - m_oldRows);
}

// Starts over from the log and sets all the state that follow() builds on, so the next change can
// again be handled by itself.
void EventLogPanel::rebuild()
{
    const auto &messages = l10n::AppLocalizations::of(this);
    const QList<core::LogEntry> &log = m_log.state();
    const QString search = m_search->text();
    m_counts.fill(0);
    m_seen.clear();
    QList<core::LogEntry> visible;
    for (const core::LogEntry &entry : log) {
        quint8 marks = eventLogFilterMarks(entry);
        for (std::size_t f = 0; f < eventLogFilters.size(); ++f)
            m_counts[f] += (marks >> f) & 1;
        if (passesFilter(m_filter, entry) && passesSearch(search, entry, messages)) {
            marks |= shownMark;
            visible.append(entry);
        }
        m_seen.push_back(marks);
    }
    m_seenAdded = m_log.addedCount();
    // The queued changes are already covered by the fresh list; keeping them would add entries
    // twice or remove rows that belong there. The timer is stopped for the same reason.
    m_newEntries.clear();
    m_oldRows = 0;
    m_entryPause->stop();
    m_sinceShown.invalidate();
    m_model->setEntries(std::move(visible));
    // No count is negative, so -1 makes showCounts() write each chip again. Without it, a new
    // language would not reach a chip whose count stayed the same.
    m_shownCounts.fill(-1);
    showCounts();
    showState();
}

// Each chip: its label, and two blanks and the number of entries of the whole log that pass it.
void EventLogPanel::showCounts()
{
    const auto &messages = l10n::AppLocalizations::of(this);
    for (std::size_t i = 0; i < eventLogFilters.size(); ++i) {
        // Skips chips whose count did not change, so that a burst of entries does not set texts
        // and lay the row out for nothing.
        if (m_counts[i] == m_shownCounts[i])
            continue;
        m_shownCounts[i] = m_counts[i];
        QString label;
        switch (eventLogFilters[i]) {
        case EventLogFilter::all:
            label = messages.all();
            break;
        case EventLogFilter::errors:
            label = messages.errors();
            break;
        case EventLogFilter::commands:
            label = messages.commands();
            break;
        case EventLogFilter::connectivity:
            label = messages.connectivity();
            break;
        case EventLogFilter::osc:
            label = u"OSC"_s;
            break;
        }
        // A chip without entries shows its label alone; with 7 it shows the label, two blanks and
        // 7.
        if (m_counts[i] > 0)
            label += u"  "_s + QString::number(m_counts[i]);
        m_chips[i]->setText(label);
    }
}

// Copy depends on what is visible and Clear on the whole log: when a filter hides all the entries,
// Copy is disabled and Clear stays enabled. The empty text tells the same two cases apart.
void EventLogPanel::showState()
{
    const auto &messages = l10n::AppLocalizations::of(this);
    const bool anyVisible = visibleCount() > 0;
    const bool empty = m_log.state().isEmpty();
    if (!anyVisible)
        m_empty->setText(empty ? messages.noEvents() : messages.noEventsMatchCurrentFilter());
    m_body->setCurrentWidget(anyVisible ? static_cast<QWidget *>(m_list) : m_empty);
    m_copy->button()->setEnabled(anyVisible);
    m_clear->button()->setEnabled(!empty);
}

void EventLogPanel::retranslate()
{
    const auto &messages = l10n::AppLocalizations::of(this);
    m_title->setText(messages.eventLog());
    m_search->setPlaceholderText(messages.search());
    m_copy->tooltip()->setMessage(messages.copyVisibleEventsClipboard());
    m_clear->tooltip()->setMessage(messages.clearAllEvents());
    m_close->tooltip()->setMessage(messages.hideLogPanel());
    // The chip labels and the empty text are written by rebuild(), and the search is given the
    // translated texts, so the matches may change with the language too.
    rebuild();
}

void EventLogPanel::applyChipStyle()
{
    if (m_styling)
        return; // setting a style sheet reports a palette change of its own
    // The flag is put back on leaving the function, so the next real palette change is handled
    // again.
    const QScopedValueRollback guard(m_styling, true);
    const widgets::ThemeRoles roles = widgets::ThemeRoles::of(this);
    const auto css = [](const QColor &c) {
        return u"rgba(%1, %2, %3, %4)"_s.arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
    };
    // One sheet on the panel serves all the chips. The checked rule comes after the hover rule, so
    // a checked chip keeps its own fill while the mouse is over it.
    setStyleSheet(
        u"QToolButton[chip=\"true\"] { background: transparent; border: none; border-radius: 10px;"
        " padding: 2px 6px; color: %1; font-size: 12px; font-weight: 400; }"
        "QToolButton[chip=\"true\"]:hover { background: %2; }"
        "QToolButton[chip=\"true\"]:checked { background: %3; color: %4; font-weight: 600; }"_s.arg(
            css(widgets::withOpacity(roles.onSurface, 0.55)), css(widgets::withOpacity(roles.onSurface, 0.06)),
            css(widgets::withOpacity(roles.primary, 0.12)), css(roles.primary)));
    m_empty->setStyleSheet(u"color: %1;"_s.arg(css(roles.secondaryText)));
    // The icon is an image tinted in advance and does not follow the palette, so it is made again
    // with the colours.
    m_searchIcon->setIcon(widgets::tintedIcon(u"search"_s, roles.secondaryText, 14));
}

// Language and palette changes go to separate methods, as new colours need no second reading of
// the log. The base class receives each event as well.
void EventLogPanel::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    else if (event->type() == QEvent::PaletteChange)
        applyChipStyle();
    HeightCappedPanel::changeEvent(event);
}

} // namespace admin
