/*
 * Counts projectors by state and paints the four totals as dots with text. The tally starts from a
 * full count; after that each published change goes through follow, which corrects the totals by
 * the difference, and the bar repaints only when one of them moved. For this the tally remembers,
 * by projector id, what each record last contributed, so shares and totals must change together.
 * Painting reads the totals and the language afresh, but lays a text out again only when it or the
 * font differs.
 */
#include "shell/ui/status_summary_bar.h"

#include "core/status_display.h"
#include "core/workspace_notifier.h"
#include "l10n/app_localizations.h"
#include "widgets/theme_roles.h"

#include <QEvent>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace shell {

SummaryCounts summaryCounts(const QList<core::ProjectorNode> &nodes)
{
    SummaryTally tally;
    tally.reset(nodes);
    return tally.counts();
}

// The warning flag is independent of the connection, so a connected projector with errors counts
// under both online and warnings.
SummaryTally::Share SummaryTally::shareOf(const core::ProjectorNode &node)
{
    Share share;
    share.online = node.connectionStatus == core::ConnectionStatus::connected
        || node.connectionStatus == core::ConnectionStatus::unprotected;
    share.offline = node.connectionStatus == core::ConnectionStatus::offline;
    share.warning = core::hasProjectorErrors(node);
    return share;
}

void SummaryTally::add(const Share &share, int sign)
{
    m_counts.online += share.online ? sign : 0;
    m_counts.offline += share.offline ? sign : 0;
    m_counts.warnings += share.warning ? sign : 0;
}

void SummaryTally::reset(const QList<core::ProjectorNode> &nodes)
{
    m_shares.clear();
    m_shares.reserve(nodes.size());
    m_counts = SummaryCounts { int(nodes.size()), 0, 0, 0 };
    for (const core::ProjectorNode &node : nodes) {
        const Share share = shareOf(node);
        m_shares.insert(node.id, share);
        add(share, 1);
    }
}

bool SummaryTally::follow(const core::WorkspaceNotifier &store, const core::WorkspaceChange &change)
{
    const SummaryCounts before = m_counts;
    if (change.listChanged) {
        reset(store.state());
        return m_counts != before;
    }
    // An id the store still finds is not gone and keeps its share; an id without a share has
    // nothing to take back.
    for (const QString &id : change.removedIds) {
        const auto gone = m_shares.constFind(id);
        if (gone == m_shares.cend() || store.find(id))
            continue;
        add(*gone, -1);
        --m_counts.projectors;
        m_shares.erase(gone);
    }
    // Has to run before the shares are updated below: that step creates missing entries, after
    // which a new projector would look already counted.
    for (const QString &id : change.insertedIds)
        m_counts.projectors += store.find(id) && !m_shares.contains(id) ? 1 : 0;
    store.forEachChanged(change, [this](const core::ProjectorNode &node) {
        const Share now = shareOf(node);
        // A first-time id gets an all-false share here, which stays even on the early return, so a
        // later removal finds it.
        Share &was = m_shares[node.id];
        if (now == was)
            return;
        // With 3 online and 1 offline, a projector going from connected to offline leaves 2 and 2.
        add(was, -1);
        add(now, 1);
        was = now;
    });
    return m_counts != before;
}

StatusSummaryBar::StatusSummaryBar(core::WorkspaceNotifier &store, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
{
    setFixedHeight(barHeight);
    m_tally.reset(store.state());
    connect(&m_store, &core::WorkspaceNotifier::changesPublished, this, [this](const core::WorkspaceChange &change) {
        if (m_tally.follow(m_store, change))
            update();
    });
}

QStringList StatusSummaryBar::counterTexts() const
{
    const auto &texts = l10n::AppLocalizations::of(this);
    const auto line = [](const QString &label, int count) { return label + u": "_s + QString::number(count); };
    const SummaryCounts &counts = m_tally.counts();
    return { line(texts.projectors(), counts.projectors), line(texts.onlineLabel(), counts.online),
        line(texts.offlineLabel(), counts.offline), line(texts.warnings(), counts.warnings) };
}

void StatusSummaryBar::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange
        || event->type() == QEvent::LayoutDirectionChange)
        update();
    QWidget::changeEvent(event);
}

void StatusSummaryBar::paintEvent(QPaintEvent *)
{
    const auto roles = widgets::ThemeRoles::of(this);
    QPainter painter(this);
    painter.fillRect(rect(), roles.surfaceContainerHigh);
    painter.fillRect(QRect(0, height() - 1, width(), 1), widgets::withOpacity(roles.line, 0.2));
    painter.setRenderHint(QPainter::Antialiasing);
    QFont small = font();
    small.setPixelSize(12);
    painter.setFont(small);
    // Compared before the stored font is replaced; a new font makes all the prepared layouts
    // stale.
    const bool fontChanged = small != m_laidOutFont;
    m_laidOutFont = small;
    // In the order of counterTexts, because dots, texts and layouts share one index.
    const QRgb dots[]
        = { widgets::status::blueGrey, widgets::status::green, widgets::status::grey, widgets::status::orange };
    const QStringList lines = counterTexts();
    // Counters run from the leading edge: from the right in a right-to-left language.
    const bool rightToLeft = isRightToLeft();
    // Right-to-left in a bar 400 wide, the 8-pixel dot at 16 lands at 400 - 16 - 8 = 376.
    const auto left = [&](int fromLeadingEdge, int span) {
        return rightToLeft ? width() - fromLeadingEdge - span : fromLeadingEdge;
    };
    // Distance from the leading edge: dot at 16, text at 30, and after a text 60 wide the next dot
    // at 106.
    int x = 16;
    const int centre = height() / 2;
    for (std::size_t i = 0; i < m_laidOut.size(); ++i) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgba(dots[i]));
        painter.drawEllipse(QRectF(left(x, 8), centre - 4, 8, 8));
        x += 8 + 6;
        QStaticText &counter = m_laidOut[i];
        const QString &line = lines[qsizetype(i)];
        if (fontChanged || counter.text() != line) {
            counter.setTextFormat(Qt::PlainText);
            counter.setText(line);
            counter.prepare(QTransform(), small);
        }
        const QSizeF size = counter.size();
        const int textWidth = qRound(size.width());
        painter.setPen(roles.onSurface);
        painter.drawStaticText(QPointF(left(x, textWidth), qRound((height() - size.height()) / 2)), counter);
        x += textWidth + 16;
    }
}

} // namespace shell
