#pragma once

#include "core/projector_group.h"
#include "core/projector_node.h"
#include "shell/ui/projector_card.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QSet>

#include <functional>
#include <optional>

class QMenu;
class QUrl;
class QWidget;

namespace core {
class WorkspaceNotifier;
}
namespace platform {
class UrlOpener;
}

namespace shell {

// The projector's web page, or an empty URL when the address is not a plain dotted IPv4
// address (so nothing else can reach the browser).
QUrl projectorWebPage(const QString &ipAddress);

// What the canvas opens and asks; the shell supplies the real dialogs, tests supply fakes.
struct CanvasDialogs {
    struct Connection {
        QString ipAddress;
        QString login;
        QString password;
    };
    // Edit projector: the node and the addresses of the other projectors; none = cancelled.
    std::function<std::optional<Connection>(const core::ProjectorNode &, const QSet<QString> &)> editConnection;
    // The group dialog for a new group; none = cancelled.
    std::function<std::optional<core::ProjectorGroup>()> newGroup;
    // A destructive question (title, text); true only for an explicit yes. When unset,
    // the themed confirm dialog asks.
    std::function<bool(const QString &, const QString &)> confirmDelete;
    // The per-projector dialogs, opened with the projector as it is now; the canvas waits for
    // nothing from them. Unset ones have no menu entry.
    std::function<void(const core::ProjectorNode &)> lightOutput;
    std::function<void(const core::ProjectorNode &)> colorAdjust;
    std::function<void(const core::ProjectorNode &)> geometry;
    // Sends a command to the selected projectors (the projector service's sendToSelected).
    std::function<QCoro::Task<void>(const QString &)> sendToSelected;
};

// What a card's context menu does, and the questions and dialogs it opens: edit the connection,
// the per-projector dialogs, the web page, the group of the projector (or of the selection it
// belongs to) and deleting. Every change goes through the workspace store.
class CanvasCardMenu : public QObject {
    Q_OBJECT
public:
    // `canvas` is the parent of the menus and dialogs and gives them their language.
    CanvasCardMenu(
        core::WorkspaceNotifier &store, platform::UrlOpener &urlOpener, CanvasDialogs dialogs, QWidget *canvas);

    // The context menu of a projector's card.
    QMenu *create(const QString &projectorId, const CardColors &colors);
    // Opens it at `globalPos`; it deletes itself when closed.
    void open(const QString &projectorId, const QPoint &globalPos, const CardColors &colors);

    // The Delete key: asks about the selected projectors, then deletes them.
    void deleteSelected();

private:
    CardActions entries(const QString &projectorId);
    void fillGroupMenu(QMenu &menu, const QString &projectorId);
    QStringList groupTargets(const QString &projectorId) const;
    void deleteFromMenu(const QString &projectorId);
    bool confirm(const QString &text);
    void editConnection(const QString &projectorId);
    void openInBrowser(const QString &projectorId);

    core::WorkspaceNotifier &m_store;
    platform::UrlOpener &m_urlOpener;
    CanvasDialogs m_dialogs;
    QWidget *m_canvas;
};

} // namespace shell
