#pragma once

#include "core/projector_node.h"

#include <QFont>
#include <QHash>
#include <QList>
#include <QStaticText>
#include <QWidget>

#include <array>

namespace core {
class WorkspaceNotifier;
struct WorkspaceChange;
} // namespace core

namespace shell {

struct SummaryCounts {
    int projectors = 0;
    int online = 0; // connected or unprotected
    int offline = 0; // unauthorized projectors count in neither
    int warnings = 0;
    bool operator==(const SummaryCounts &) const = default;
};

SummaryCounts summaryCounts(const QList<core::ProjectorNode> &nodes);

// The counts kept up to date from the changes the store tells, so a status read costs the
// records it changed, not a count of the whole list.
class SummaryTally {
public:
    // Counts the whole list again.
    void reset(const QList<core::ProjectorNode> &nodes);
    // True when the counts changed.
    bool follow(const core::WorkspaceNotifier &store, const core::WorkspaceChange &change);
    const SummaryCounts &counts() const { return m_counts; }

private:
    // What one projector adds to the counts.
    struct Share {
        bool online = false;
        bool offline = false;
        bool warning = false;
        bool operator==(const Share &) const = default;
    };
    static Share shareOf(const core::ProjectorNode &node);
    void add(const Share &share, int sign);

    QHash<QString, Share> m_shares;
    SummaryCounts m_counts;
};

// The bar above the canvas: how many projectors there are, online, offline and warning.
class StatusSummaryBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int barHeight = 36;

    explicit StatusSummaryBar(core::WorkspaceNotifier &store, QWidget *parent = nullptr);

    const SummaryCounts &counts() const { return m_tally.counts(); }
    // The four counter texts as drawn, e.g. "Online: 3".
    QStringList counterTexts() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    core::WorkspaceNotifier &m_store;
    SummaryTally m_tally;
    // The counters as laid out for the font they were laid out in. Laying text out is most of
    // what drawing it costs, and a pass that brings projectors online redraws the bar often,
    // mostly with the same texts.
    std::array<QStaticText, 4> m_laidOut;
    QFont m_laidOutFont;
};

} // namespace shell
