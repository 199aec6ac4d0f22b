/*
 * Builds a working set of stores and automation services for OSC tests and fills it with
 * projectors and a group before the test body runs. A cue goes out through sendOsc as a real UDP
 * datagram to oscPort, and its effects are read back from the fleet's recorded commands, the event
 * log or the status datagrams waiting at statusTarget. The constructor does not call
 * startOscServer, so a test can still change the settings and then start the server through osc().
 */
#pragma once

#include "automation/automation_providers.h"
#include "automation/osc_server_notifier.h"
#include "core/app_settings_notifier.h"
#include "core/event_log_notifier.h"
#include "core/providers.h"
#include "sim/projector/fake_projector.h"
#include "tests/support/fake_clock.h"
#include "tests/support/osc_bytes.h"
#include "tests/support/own_network.h"
#include "tests/support/temporary_folders.h"
#include "tests/support/workspace_harness.h"

#include <QHostAddress>
#include <QNetworkDatagram>
#include <QTest>
#include <QUdpSocket>
#include <QtEndian>

#include <memory>

namespace testing {

// The real stores and the automation services over two fake projectors on loopback: "p1" in
// the group "stage", "p2" in none. The OSC server's settings point at loopback only.
struct AutomationRig {
    // Declaration order matters: members are destroyed in reverse, so automation goes before the
    // core it was built on, and both go before the fleet, the clock and the folders.
    TemporaryFolders folders;
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    FakeFleet fleet { 2, 40 };
    std::unique_ptr<core::Providers> core;
    std::unique_ptr<automation::AutomationProviders> automation;
    QUdpSocket statusTarget;
    quint16 oscPort = freeUdpPort();

    AutomationRig()
    {
        core::Environment environment { folders.folders(), clock, quickLinkTimeouts(), quickWorkspaceTimings() };
        core = std::make_unique<core::Providers>(std::move(environment));
        automation = std::make_unique<automation::AutomationProviders>(*core);
        // A command is answered with its own text behind "00", so "PON" gets "00PON".
        for (int i = 0; i < fleet.size(); ++i)
            fleet.at(i).setResponder([](const QString &command) { return "00" + command.toLatin1(); });

        QList<core::ProjectorNode> nodes;
        for (int i = 0; i < fleet.size(); ++i) {
            core::ProjectorNode node = projectorNode(QStringLiteral("p%1").arg(i + 1))
                                           .withIpAddress(fleet.at(i).ip())
                                           .withPort(fleet.at(i).port())
                                           .withConnectionStatus(core::ConnectionStatus::unprotected);
            nodes << (i == 0 ? node.withGroupId(QStringLiteral("g-stage")) : node);
        }
        workspace().setProjectors(nodes);
        workspace().setGroups({ core::ProjectorGroup {
            QStringLiteral("g-stage"), QStringLiteral("Stage"), 0xff336699, QStringLiteral("/group/stage") } });

        // Port 0 lets the system pick a free port. The bind has to come before localPort() is read
        // below, because an unbound socket reports port 0.
        statusTarget.bind(QHostAddress::LocalHost, 0);
        settings().setOscNetworkDevice(QStringLiteral("127.0.0.1"));
        settings().setOscReceivePort(oscPort);
        settings().setOscSendIp(QStringLiteral("127.0.0.1"));
        settings().setOscSendPort(statusTarget.localPort());
    }

    core::WorkspaceNotifier &workspace() { return core->workspaceProvider(); }
    core::AppSettingsNotifier &settings() { return core->appSettingsProvider(); }
    automation::OscServerNotifier &osc() { return automation->oscProvider(); }

    void sendOsc(const QByteArray &address)
    {
        // The socket lives for this one call; UDP needs no connection, so it can go once the
        // datagram is handed to the system.
        QUdpSocket controller;
        controller.writeDatagram(oscMessage(address), QHostAddress::LocalHost, oscPort);
    }

    QStringList logKeys() const
    {
        // Prepending turns the order of the log's state around: entries a, b, c come back as c, b,
        // a.
        QStringList keys;
        for (const core::LogEntry &entry : core->eventLogProvider().state())
            keys.prepend(entry.message.key);
        return keys;
    }

    // Status messages as "address=value", in arrival order.
    QStringList statusMessages()
    {
        QStringList messages;
        while (statusTarget.hasPendingDatagrams()) {
            const QByteArray bytes = statusTarget.receiveDatagram().data();
            // An OSC address ends at its first NUL; without one the address part comes out empty.
            // The value is taken from the last four bytes, which fits a message whose last
            // argument is an int32.
            const qsizetype end = bytes.indexOf('\0');
            messages << QString::fromLatin1(bytes.first(end < 0 ? 0 : end)) + u'='
                    + QString::number(qFromBigEndian<qint32>(bytes.constData() + bytes.size() - 4));
        }
        return messages;
    }
};

} // namespace testing
