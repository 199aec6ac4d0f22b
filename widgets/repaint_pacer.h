#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <chrono>

class QTimer;

namespace widgets {

// Paces the repaints of widgets that a stream of changes keeps changing (counters during a probe
// round, the event log while a venue powers on): the first change after a quiet spell shows at
// once, later ones wait until `pause` has passed and show together in one repaint. What the
// widgets hold stays current all along; only their painting waits.
class RepaintPacer : public QObject {
public:
    RepaintPacer(QList<QWidget *> widgets, std::chrono::milliseconds pause, QObject *parent);

    // Before a change that the widgets will show.
    void changing();

private:
    void resume();

    QList<QPointer<QWidget>> m_widgets;
    std::chrono::milliseconds m_pause;
    QElapsedTimer m_sinceShown;
    QTimer *m_resume;
    bool m_held = false;
};

} // namespace widgets
