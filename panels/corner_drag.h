#pragma once

#include "panels/geometry_correction.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QRectF>

#include <array>
#include <chrono>
#include <functional>
#include <optional>

class QTimer;

namespace core {
class Clock;
}

namespace panels {

enum class Corner { ul, ur, ll, lr };
inline constexpr std::array corners { Corner::ul, Corner::ur, Corner::ll, Corner::lr };

// The drawing area of the canvas in its own units; one unit is six correction values.
inline constexpr double cornerCanvasWidth = 480;
inline constexpr double cornerCanvasHeight = 300;
inline constexpr double valuesPerCanvasUnit = 6;
inline constexpr double cornerHandleDiameter = 20;

struct CornerSpec {
    QRectF box; // where the handle may go
    QPointF rest; // where all-zero values put it
    QLatin1StringView horizontalItem;
    QLatin1StringView verticalItem;
    int horizontalMin;
    int horizontalMax;
    int verticalMin;
    int verticalMax;
};
const CornerSpec &cornerSpec(Corner corner);

QPointF cornerPosition(const CornerGeometry &geometry, Corner corner);
// Clamped to the corner's box, rounded to whole values (halves away from zero), clamped to its
// ranges.
void setCornerPosition(CornerGeometry &geometry, Corner corner, QPointF position);
// Horizontal first.
QList<GeometryPair> cornerCommandPairs(const CornerGeometry &geometry, Corner corner);
// One arrow step is exactly one value unit; none for any other key.
std::optional<QPointF> arrowKeyDelta(int key);
// The drawing is never enlarged; a size of 0 or less counts as unbounded.
double cornerCanvasScale(double availableWidth, double availableHeight);

struct CornerCanvasTimings {
    std::chrono::milliseconds repeatDelay { 400 };
    std::chrono::milliseconds repeatInterval { 40 };
    std::chrono::milliseconds doubleTap { 300 };
};

// What the canvas does with taps, drags and arrow keys, apart from drawing them. It writes the
// corner offsets of the record it is given, reports each change, and hands the finished values
// on as (item, value) pairs: when a drag ends, when an arrow key is released, on a reset.
class CornerDragController : public QObject {
    Q_OBJECT
public:
    using SendPairs = std::function<QCoro::Task<void>(QList<GeometryPair>)>;

    // `geometry` and `clock` must outlive the controller's use of them.
    CornerDragController(CornerGeometry &geometry, std::function<void()> onCornerChanged, SendPairs onSendPairs,
        const core::Clock &clock, CornerCanvasTimings timings = {}, QObject *parent = nullptr);
    ~CornerDragController() override;

    const QList<Corner> &selectedCorners() const { return m_selected; }
    bool isSelected(Corner corner) const { return m_selected.contains(corner); }
    void clearSelection();

    // A tap on a handle: a double tap puts it back, else it selects (toggles with a modifier).
    void tapHandle(Corner corner, bool modifier);
    void tapOutside();

    // `position` is in pixels; `scale` turns pixels into canvas units.
    void startDrag(Corner corner, bool modifier, QPointF position);
    void updateDrag(QPointF position, double scale);
    void endDrag();
    bool isDragging() const { return m_dragStart.has_value(); }

    // False when the key is left to the rest of the window.
    bool keyPress(int key, bool autoRepeat);
    bool keyRelease(int key, bool autoRepeat);
    // The keyboard focus went elsewhere: a held arrow's release will not come here, so the
    // repeat stops and what it moved goes out now.
    void focusLost();

    void moveSelection(QPointF delta);
    void resetCorner(Corner corner);

    // The timers call these.
    void onRepeatDelayElapsed();
    void onRepeatTick();
    const QTimer *repeatDelayTimer() const { return m_repeatDelayTimer; }
    const QTimer *repeatTimer() const { return m_repeatTimer; }

Q_SIGNALS:
    // Selection or focus wish changed: the canvas redraws and takes the keyboard focus.
    void selectionChanged();
    void wantsFocus();

private:
    void stopRepeat();
    void releaseHeldKey();
    void sendSelectedCorners();
    void send(QList<GeometryPair> pairs);

    CornerGeometry &m_geometry;
    std::function<void()> m_onCornerChanged;
    SendPairs m_onSendPairs;
    const core::Clock &m_clock;
    CornerCanvasTimings m_timings;

    QList<Corner> m_selected; // in the order of selection
    std::array<std::optional<QPointF>, 4> m_dragOrigins;
    std::optional<QPointF> m_dragStart;
    std::optional<Corner> m_lastTappedCorner;
    std::optional<qint64> m_lastTapTime;
    std::optional<int> m_heldKey;
    QPointF m_heldDelta;
    QTimer *m_repeatDelayTimer;
    QTimer *m_repeatTimer;
};

} // namespace panels
