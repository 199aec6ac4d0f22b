#pragma once

#include "panels/adjustment_session.h"
#include "panels/geometry_correction.h"

#include <QCoro/QCoroTask>

namespace panels {

struct GeometryDialogState {
    bool isLoading = true; // the mode has not been read yet
    bool isLoadingMode = false; // the items of a mode are being read
    GeometryMode mode = GeometryMode::off;
    unsigned loadedModes = 0; // one bit per GeometryMode
    bool isLoaded(GeometryMode m) const { return loadedModes & (1u << unsigned(m)); }
    void markLoaded(GeometryMode m) { loadedModes |= 1u << unsigned(m); }
    CornerGeometry corner;
    KeystoneGeometry keystone;
    CurvedGeometry curved;

    bool operator==(const GeometryDialogState &) const = default;
};

// The geometry correction of one projector: the mode is read when the session starts, a mode's
// items the first time it is shown; each finished change is sent.
class GeometrySession : public AdjustmentSession {
    Q_OBJECT
public:
    GeometrySession(core::ProjectorNode node, core::ProjectorLink link, QObject *parent = nullptr);

    const GeometryDialogState &state() const { return m_state; }
    // The corner canvas writes the corner offsets here and then calls cornerChanged().
    CornerGeometry &corner() { return m_state.corner; }
    void cornerChanged() { publish(); }

    QCoro::Task<void> readGeometryMode();
    QCoro::Task<void> switchGeometryMode(GeometryMode mode);
    void chooseMode(GeometryMode mode);

    // A row of the pane of `mode`: "move" shows the value, "end" sends it.
    void moveItem(GeometryMode mode, const GeometryRow &row, double value);
    void endItem(GeometryMode mode, const GeometryRow &row);
    void commitThrowRatio(GeometryMode mode, double ratio);
    void setKeepAspect(bool on);
    void setLinearityManual(bool manual);

    // The canvas's pairs, one after another.
    QCoro::Task<void> sendGeometryPairs(QList<GeometryPair> pairs);
    QCoro::Task<void> resetCornerGeometry();

protected:
    void readAgain() override;

private:
    GeometryItems *itemsOf(GeometryMode mode);
    bool isLocked(GeometryMode mode, const GeometryRow &row) const;

    GeometryDialogState m_state;
};

} // namespace panels
