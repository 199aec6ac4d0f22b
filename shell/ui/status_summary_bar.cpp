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
    SummaryCounts counts;
    counts.projectors = int(nodes.size());
    for (const auto &node : nodes) {
        if (node.connectionStatus == core::ConnectionStatus::connected
            || node.connectionStatus == core::ConnectionStatus::unprotected)
            ++counts.online;
        else if (node.connectionStatus == core::ConnectionStatus::offline)
            ++counts.offline;
        if (core::hasProjectorErrors(node))
            ++counts.warnings;
    }
    return counts;
}

StatusSummaryBar::StatusSummaryBar(core::WorkspaceNotifier &store, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_counts(summaryCounts(store.state()))
{
    setFixedHeight(barHeight);
    connect(&m_store, &core::WorkspaceNotifier::changesPublished, this, [this] {
        const SummaryCounts counts = summaryCounts(m_store.state());
        if (counts == m_counts)
            return;
        m_counts = counts;
        update();
    });
}

QStringList StatusSummaryBar::counterTexts() const
{
    const auto &texts = l10n::AppLocalizations::of(this);
    const auto line = [](const QString &label, int count) { return label + u": "_s + QString::number(count); };
    return { line(texts.projectors(), m_counts.projectors), line(texts.onlineLabel(), m_counts.online),
        line(texts.offlineLabel(), m_counts.offline), line(texts.warnings(), m_counts.warnings) };
}

void StatusSummaryBar::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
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
    const QFontMetrics metrics(small);
    const QRgb dots[]
        = { widgets::status::blueGrey, widgets::status::green, widgets::status::grey, widgets::status::orange };
    const QStringList lines = counterTexts();
    int x = 16;
    const int centre = height() / 2;
    for (int i = 0; i < lines.size(); ++i) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgba(dots[i]));
        painter.drawEllipse(QRectF(x, centre - 4, 8, 8));
        x += 8 + 6;
        painter.setPen(roles.onSurface);
        const int w = metrics.horizontalAdvance(lines[i]);
        painter.drawText(QRect(x, 0, w, height()), Qt::AlignLeft | Qt::AlignVCenter, lines[i]);
        x += w + 16;
    }
}

} // namespace shell
