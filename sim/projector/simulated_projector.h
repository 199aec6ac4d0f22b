#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

namespace testing {

// The state of one simulated projector and its answers to commands: power, shutter and input
// follow the commands it receives, settings it was given are read back by their queries, and the
// status queries answer in the projector's own formats.
class SimulatedProjector {
public:
    // `index` varies model, serial number, run time and temperatures across a fleet.
    explicit SimulatedProjector(int index = 0);

    // The reply line for one command (without its "00" prefix), without carriage return.
    QByteArray reply(const QString &command);

    // Temperatures, signal and mains voltage then read differently every time, as a fleet
    // under load does, so that every poll pass has something to show.
    void setChangingReadings(bool changing) { m_changing = changing; }

    QString model() const { return m_model; }
    bool isPowerOn() const { return m_powerOn; }
    bool isShutterClosed() const { return m_shutterClosed; }
    QString input() const { return m_input; }

private:
    QByteArray statusReply(const QString &command);
    // 0 to 6, moving on with each read of that query.
    int drift(const QString &query);
    QByteArray temperature(int celsius) const;

    QString m_model;
    QString m_serial;
    int m_runtimeHours = 0;
    int m_baseTemperature = 0;
    bool m_powerOn = false;
    bool m_shutterClosed = false;
    bool m_changing = false;
    QHash<QString, int> m_reads;
    QString m_input = QStringLiteral("HD1");
    // "VXX:KEY=value" settings by KEY, and "Xnn:value" settings by the query "Qnn" that reads them.
    QHash<QString, QString> m_extended;
    QHash<QString, QString> m_plain;
};

} // namespace testing
