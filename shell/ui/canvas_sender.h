#pragma once

#include <QCoro/QCoroTask>
#include <QObject>

#include <functional>

namespace shell {

// The commands of the canvas keys, sent to the selected projectors without waiting for them (the
// store updates the cards when the answers come in).
class CanvasSender : public QObject {
    Q_OBJECT
public:
    using SendToSelected = std::function<QCoro::Task<void>(const QString &)>;

    // Without `sendToSelected` a command reaches no projector.
    CanvasSender(SendToSelected sendToSelected, QObject *parent);

    void send(const QString &command);
    // A lens command; dropped while the previous one is still on its way.
    void sendLens(const QString &command);
    bool lensCommandInFlight() const { return m_lensInFlight; }

private:
    QCoro::Task<void> sendToSelected(const QString &command);
    QCoro::Task<void> runLens(QString command);

    SendToSelected m_sendToSelected;
    bool m_lensInFlight = false;
};

} // namespace shell
