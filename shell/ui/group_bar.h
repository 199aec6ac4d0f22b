#pragma once

#include "core/projector_group.h"
#include "core/projector_node.h"
#include "shell/ui/chip_layout.h"

#include <QColor>
#include <QFrame>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace core {
class WorkspaceNotifier;
struct WorkspaceChange;
} // namespace core

namespace shell {

struct GroupChipData {
    QString label;
    QColor color;
    int count = 0;
    bool selected = false;
    // Called with whether Ctrl or Meta was held at the tap.
    std::function<void(bool keepOthers)> onTap;
};

// The chips in bar order: All, one per group, then Ungrouped when some projector has none.
// Read from a snapshot of the store taken once, each chip made when asked: a venue of many
// groups pays for the chips on screen, not for every group.
class GroupChips {
public:
    GroupChips() = default;
    GroupChips(core::WorkspaceNotifier &store, QString allLabel, QString ungroupedLabel, const QColor &textColor);

    int size() const;
    QString label(int index) const;
    GroupChipData at(int index) const;
    QList<GroupChipData> all() const;

private:
    struct Members {
        int count = 0;
        int selected = 0;
        bool allSelected() const { return count > 0 && selected == count; }
    };
    Members membersOf(const QString &groupId) const;

    core::WorkspaceNotifier *m_store = nullptr;
    QList<core::ProjectorGroup> m_groups;
    QHash<QString, Members> m_members;
    Members m_all;
    Members m_ungrouped;
    QString m_allLabel;
    QString m_ungroupedLabel;
    QColor m_textColor;
};

// Where the overflow pop-up opens in overlay coordinates: under the chip, kept 8 px inside.
QPoint overflowPopupPosition(
    const QPoint &chipTopLeft, const QSize &chipSize, const QSize &overlaySize, bool rightToLeft);

struct OverflowPopupMetrics {
    static constexpr int width = 320;
    static constexpr int maxHeight = 380;
    static constexpr int cellWidth = 144;
    static constexpr int margin = 8;
};

// One chip: coloured dot, label (cut at the cap), count badge, check mark when selected.
class GroupChip : public QWidget {
    Q_OBJECT
public:
    GroupChip(GroupChipData data, qreal cap, QWidget *parent = nullptr);
    const GroupChipData &data() const { return m_data; }
    QSize sizeHint() const override;

Q_SIGNALS:
    void tapped();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    GroupChipData m_data;
    qreal m_cap;
};

class ChipOverflowPopup;

// "+N": the chips that did not fit; a tap opens a pop-up with all chips.
class OverflowChip : public QWidget {
    Q_OBJECT
public:
    OverflowChip(int hidden, GroupChips chips, bool searchable, QWidget *parent = nullptr);
    ~OverflowChip() override;
    QString text() const;
    QSize sizeHint() const override;
    ChipOverflowPopup *popup() const { return m_popup; }
    void openPopup();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    int m_hidden;
    GroupChips m_chips;
    bool m_searchable;
    QPointer<ChipOverflowPopup> m_popup;
};

class ChipGrid;

// Every chip, optionally filtered by a search field; a tap closes it, then runs the chip. Only
// the chips in view are widgets.
class ChipOverflowPopup : public QFrame {
    Q_OBJECT
public:
    ChipOverflowPopup(GroupChips chips, bool searchable, QWidget *parent = nullptr);
    ~ChipOverflowPopup() override;
    QLineEdit *searchField() const { return m_search; }
    // The labels of the chips the query lets through, in view or not.
    QStringList shownLabels() const;
    // The chips that are widgets now, in order.
    QList<GroupChip *> shownChips() const;

private:
    void refill();

    GroupChips m_chips;
    QLineEdit *m_search = nullptr;
    ChipGrid *m_grid;
    QList<int> m_shown;
    QString m_query;
};

// The chips in at most one (narrow) or two (wide) rows, with "+N" for the rest.
class ChipFlow : public QWidget {
    Q_OBJECT
public:
    explicit ChipFlow(QWidget *parent = nullptr);
    void setChips(GroupChips chips, bool wide, bool searchable);
    void setTextWidth(TextWidth measure) { m_measure = std::move(measure); }
    const ChipRows &rows() const { return m_rows; }
    QList<GroupChip *> chipWidgets() const;
    OverflowChip *overflowChip() const { return m_overflow; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void relayout();

    GroupChips m_chips;
    bool m_wide = false;
    bool m_searchable = false;
    TextWidth m_measure;
    ChipRows m_rows;
    QList<GroupChip *> m_chipWidgets;
    OverflowChip *m_overflow = nullptr;
    int m_laidOutWidth = -1;
};

// The bar under the status summary: group chips, Manage Groups, the selected count, Clear.
class GroupBar : public QWidget {
    Q_OBJECT
public:
    GroupBar(core::WorkspaceNotifier &store, std::function<void()> openGroupsManager, QWidget *parent = nullptr);

    ChipFlow *chipFlow() const { return m_flow; }
    QPushButton *clearButton() const { return m_clear; }
    QLabel *selectedCount() const { return m_selected; }
    QLabel *hint() const { return m_hint; }
    bool isWide() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Membership {
        std::optional<QString> groupId;
        bool selected = false;
        bool operator==(const Membership &) const = default;
    };

    void rebuild();
    void follow(const core::WorkspaceChange &change);
    void applyTexts();
    void applyColours();

    core::WorkspaceNotifier &m_store;
    QHash<QString, Membership> m_memberships;
    QLabel *m_title;
    ChipFlow *m_flow;
    QPushButton *m_manage;
    QLabel *m_hint;
    QLabel *m_selected;
    QPushButton *m_clear;
};

} // namespace shell
