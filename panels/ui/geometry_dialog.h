#pragma once

#include "panels/geometry_correction.h"
#include "panels/ui/adjustment_kit.h"

#include <QList>

#include <array>

class QAbstractButton;
class QLabel;
class QStackedWidget;

namespace core {
class Clock;
}

namespace widgets {
class HoverTooltip;
}

namespace panels {

class CornerDragCanvas;
class GeometrySession;
class NumberSpinnerField;
class SliderFieldRow;

// The geometry correction of one projector: the mode and the items of its pane; the corner
// pane holds the corner canvas.
class GeometryDialog : public AdjustmentDialog {
    Q_OBJECT
public:
    static constexpr int minWidth = 520;
    static constexpr int maxWidth = 920;
    static constexpr qreal maxHeightShare = 0.9;

    // `clock` times the canvas's double taps; none means the system clock.
    GeometryDialog(const core::ProjectorNode &node, core::ProjectorLink link, QWidget *parent = nullptr,
        const core::Clock *clock = nullptr);

    static void open(QWidget *parent, const core::ProjectorNode &node, core::ProjectorLink link);

    GeometrySession &session() const { return *m_session; }
    // The corner pane's canvas once the corner mode has been shown.
    CornerDragCanvas *canvas() const { return m_canvas; }

protected:
    void retranslate() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct ItemRow {
        GeometryMode mode;
        const GeometryRow *row;
        QLabel *label;
        SliderFieldRow *widget;
    };

    void showState();
    QWidget *paneFor(GeometryMode mode);
    QWidget *buildItemPane(GeometryMode mode);
    QWidget *buildCornerPane();
    QWidget *itemColumn(GeometryMode mode, const QList<GeometryRow> &rows, QWidget *parent);
    void renderRows();

    GeometrySession *m_session;
    const core::Clock *m_clock;
    QStackedWidget *m_pages; // loading, controls
    QLabel *m_modeLabel;
    widgets::SettingDropDown *m_mode;
    QStackedWidget *m_panes; // loading, then the panes as they are first shown
    std::array<QWidget *, 4> m_paneOf {};

    QLabel *m_offText = nullptr;
    QList<std::pair<QLabel *, QString (l10n::Messages::*)() const>> m_labels;
    QList<ItemRow> m_rows;
    std::array<NumberSpinnerField *, 2> m_throwRatio {}; // keystone, curved
    QAbstractButton *m_keepAspect = nullptr;
    SegmentedSelector *m_linearityMode = nullptr;
    CornerDragCanvas *m_canvas = nullptr;
    QWidget *m_cornerLeft = nullptr;
    widgets::HoverTooltip *m_resetTooltip = nullptr;
};

} // namespace panels
