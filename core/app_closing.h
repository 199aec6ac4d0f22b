#pragma once

#include <QObject>

namespace core {

// The process-wide "the window is closing" flag. The shell sets it on a close request
// and clears it when the operator cancels; the poll and probe loops read it before
// each round of work.
class AppClosing : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    bool isSet() const { return m_set; }
    void set(bool closing);

Q_SIGNALS:
    void changed(bool closing);

private:
    bool m_set = false;
};

} // namespace core
