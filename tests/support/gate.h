#pragma once

#include <QObject>

namespace testing {

// Opens when told to: lets a test hold a command or a question "in flight". A signal of our own
// rather than a timer's timeout, whose private argument a coroutine cannot take without
// undefined behaviour.
class Gate : public QObject {
    Q_OBJECT
public:
    void open() { Q_EMIT opened(); }
Q_SIGNALS:
    void opened();
};

} // namespace testing
