#pragma once

#include <QApplication>
#include <QWheelEvent>
#include <QWidget>
#include <QtTest/qtestspontaneevent.h>

#include <cstdlib>

namespace testing {

// Notches of a mouse wheel over the middle of `target`, each delivered as the application
// delivers one from the window system: to the target, then to its parents while none takes it
// (an event sent by the program itself would stop at the target). Negative notches turn towards
// the operator (a page scrolls down).
inline void turnWheel(QWidget *target, int notches)
{
    const QPointF at = QRectF(target->rect()).center();
    const int step = notches < 0 ? -120 : 120;
    for (int i = 0; i < std::abs(notches); ++i) {
        QWheelEvent wheel(
            at, target->mapToGlobal(at), {}, QPoint(0, step), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QSpontaneKeyEvent::setSpontaneous(&wheel);
        // Not sendEvent(), which takes the event for one the program made.
        qApp->notify(target, &wheel);
    }
}

} // namespace testing
