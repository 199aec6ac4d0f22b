#pragma once

#include "core/projector_node.h"

#include <QList>
#include <QWidget>

namespace core {
class WorkspaceNotifier;
}

namespace shell {

struct SummaryCounts {
    int projectors = 0;
    int online = 0; // connected or unprotected
    int offline = 0; // unauthorized projectors count in neither
    int warnings = 0;
    bool operator==(const SummaryCounts &) const = default;
};

SummaryCounts summaryCounts(const QList<core::ProjectorNode> &nodes);

// The bar above the canvas: how many projectors there are, online, offline and warning.
class StatusSummaryBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int barHeight = 36;

    explicit StatusSummaryBar(core::WorkspaceNotifier &store, QWidget *parent = nullptr);

    const SummaryCounts &counts() const { return m_counts; }
    // The four counter texts as drawn, e.g. "Online: 3".
    QStringList counterTexts() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    core::WorkspaceNotifier &m_store;
    SummaryCounts m_counts;
};

} // namespace shell
