/*
 * Gives a test a running service and feedback clients already wired to it. Constructing the rig
 * creates the user folder and starts the service; client() and feedbackService() then take the
 * base address and the certificate from that service. Clients from one rig share one installation
 * object, and await() drives their coroutines to a result on the calling thread.
 */
#pragma once

#include "admin/feedback/installation_id.h"
#include "admin/feedback/site_api_client.h"
#include "sim/service/service_simulator.h"
#include "tests/support/temporary_folders.h"

#include <QDir>
#include <QtTest>

#include <memory>

namespace testing {

// The feedback client against the service simulator on loopback, trusting the simulator's own
// certificate, with short waits.
struct FeedbackRig {
    // Members are built in this order: installation takes its folder from folders, so folders has
    // to stay above it.
    TemporaryFolders folders;
    servicesim::ServiceSimulator service;
    std::shared_ptr<admin::InstallationId> installation
        = std::make_shared<admin::InstallationId>(folders.folders().user);

    static admin::FeedbackTimings shortTimings()
    {
        admin::FeedbackTimings t;
        t.call = { std::chrono::seconds(5), std::chrono::seconds(5), std::chrono::seconds(5) };
        t.ping = { std::chrono::milliseconds(300), std::chrono::milliseconds(300), std::chrono::milliseconds(300) };
        t.listReload = std::chrono::hours(1);
        return t;
    }

    FeedbackRig()
    {
        QDir().mkpath(folders.folders().user);
        const QString error = service.start({});
        // qFatal() ends the process, so no test goes on against a service that did not start.
        if (!error.isEmpty())
            qFatal("service simulator: %s", qPrintable(error));
    }

    servicesim::FeedbackRoutes &routes() { return service.feedback(); }
    QString baseUrl() const { return service.feedback().baseUrl().toString(); }
    admin::HttpsTrust trust() const { return { service.certificate().toPem() }; }

    std::shared_ptr<const admin::SiteApiClient> client(admin::FeedbackTimings timings = shortTimings())
    {
        return std::make_shared<const admin::SiteApiClient>(baseUrl(), installation, trust(), timings);
    }
    admin::FeedbackService feedbackService() const { return { baseUrl(), trust(), shortTimings() }; }

    // Runs a client call to its end on the event loop.
    template<typename T> static T await(QCoro::Task<T> task)
    {
        return QCoro::waitFor(std::move(task));
    }
};

} // namespace testing
