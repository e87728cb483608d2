// Synthetic mouse input for the view tests: presses, moves, releases and wheel turns sent
// straight to a window as the platform would deliver them (client coordinates in logical
// pixels, which are device pixels under Xvfb).
#pragma once

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWindow>

namespace kelto::test {

inline void send_mouse(QWindow& window, QEvent::Type type, QPointF point, Qt::MouseButton button,
                       Qt::MouseButtons held, bool ctrl = false) {
    QMouseEvent event(type, point, window.mapToGlobal(point), button, held,
                      ctrl ? Qt::ControlModifier : Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &event);
}

inline void press(QWindow& w, QPointF p, Qt::MouseButton b, bool ctrl = false) {
    send_mouse(w, QEvent::MouseButtonPress, p, b, b, ctrl);
}
inline void move(QWindow& w, QPointF p, Qt::MouseButton held, bool ctrl = false) {
    send_mouse(w, QEvent::MouseMove, p, Qt::NoButton, held, ctrl);
}
inline void release(QWindow& w, QPointF p, Qt::MouseButton b, bool ctrl = false) {
    send_mouse(w, QEvent::MouseButtonRelease, p, b, Qt::NoButton, ctrl);
}
inline void click(QWindow& w, QPointF p, Qt::MouseButton b, bool ctrl = false) {
    press(w, p, b, ctrl);
    release(w, p, b, ctrl);
}
inline void wheel(QWindow& w, QPointF p, int delta) {
    QWheelEvent event(p, w.mapToGlobal(p), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&w, &event);
}

}  // namespace kelto::test
