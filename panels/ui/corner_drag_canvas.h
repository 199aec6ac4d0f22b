#pragma once

#include "panels/corner_drag.h"

#include <QColor>
#include <QPixmap>
#include <QWidget>

#include <array>
#include <memory>
#include <optional>

namespace core {
class Clock;
}

namespace panels {

// What one picture of the corner preview is drawn from. The canvas repaints exactly when a new
// one differs from the last: a handle moved, or one of the three colours changed.
struct CornerQuadPainter {
    std::array<QPointF, 4> points; // ul, ur, ll, lr in canvas units
    QColor primary;
    QColor fill;
    QColor line;

    bool operator==(const CornerQuadPainter &) const = default;
};

// The corner handles over the projected image: drag, tap, double-tap and arrow keys move the
// corner offsets of the geometry record, which the owner sends.
class CornerDragCanvas : public QWidget {
    Q_OBJECT
public:
    // `clock` times double taps; none means the system clock.
    CornerDragCanvas(CornerGeometry &corner, std::function<void()> onCornerChanged,
        CornerDragController::SendPairs onSendPairs, QWidget *parent = nullptr, const core::Clock *clock = nullptr,
        CornerCanvasTimings timings = {});
    ~CornerDragCanvas() override;

    CornerDragController &controller() const { return *m_controller; }
    double canvasScale() const;
    QPointF canvasToWidget(QPointF point) const;
    // Reads the record again and repaints when the picture changed.
    void refresh();
    const CornerQuadPainter &painterInputs() const { return m_inputs; }
    int repaintRequests() const { return m_repaintRequests; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    CornerQuadPainter currentInputs() const;
    const QPixmap &handleSprite(bool selected) const;
    std::optional<Corner> handleAt(QPointF widgetPoint) const;

    const CornerGeometry &m_corner;
    std::unique_ptr<core::Clock> m_ownClock;
    CornerDragController *m_controller;
    CornerQuadPainter m_inputs;
    struct HandleSprite {
        QPixmap pixmap;
        double scale = 0;
        qreal dpr = 0;
        QColor fill;
    };
    mutable std::array<HandleSprite, 2> m_sprites; // plain, selected
    int m_repaintRequests = 0;

    std::optional<Corner> m_pressed;
    QPointF m_pressPoint;
    bool m_dragging = false;
};

} // namespace panels
