#pragma once

#include "core/projector_node.h"
#include "core/workspace_notifier.h"
#include "l10n/app_localizations.h"
#include "platform/url_opener.h"
#include "tests/support/gate.h"

#include <QList>
#include <QObject>
#include <QUrl>

#include <memory>

namespace testing {

// A projector on the loopback network, offline, at a canvas position.
core::ProjectorNode canvasNode(const QString &id, double x, double y, const QString &name = {});

// The workspace store with English texts, for the widgets that show it.
struct WorkspaceFixture {
    WorkspaceFixture();
    l10n::LocalizationScope scope;
    core::WorkspaceNotifier store;

    // The ids of the selected projectors in list order.
    QStringList selectedIds() const;
};

class RecordingUrlOpener final : public platform::UrlOpener {
public:
    bool open(const QUrl &url) override
    {
        opened.append(url);
        return true;
    }
    QList<QUrl> opened;
};

} // namespace testing
