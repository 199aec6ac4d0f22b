/*
 * Builds a projector card's context menu and carries out what is chosen in it. The menu entries
 * are callbacks that hold the projector's id and look the projector up in the store again when
 * they run, so an entry for a projector removed meanwhile does nothing. Group changes and deletion
 * act on the whole selection when the clicked card belongs to it, otherwise on that card alone.
 * The object is a child of the canvas and may vanish while a dialog is open, so the code tests a
 * guarded pointer before it touches the store afterwards.
 */
#include "shell/ui/canvas_card_menu.h"

#include "core/workspace_notifier.h"
#include "l10n/app_localizations.h"
#include "platform/url_opener.h"
#include "widgets/confirm_dialog.h"
#include "widgets/icons.h"

#include <QMenu>
#include <QPointer>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace shell {

namespace {

constexpr int groupDotSide = 12;

qsizetype selectedCount(const core::WorkspaceNotifier &store)
{
    return std::count_if(
        store.state().cbegin(), store.state().cend(), [](const auto &node) { return node.isSelected; });
}

} // namespace

QUrl projectorWebPage(const QString &ipAddress)
{
    static const QRegularExpression dottedQuad(
        uR"(^(25[0-5]|2[0-4]\d|1\d\d|[1-9]?\d)(\.(25[0-5]|2[0-4]\d|1\d\d|[1-9]?\d)){3}$)"_s);
    if (!dottedQuad.match(ipAddress).hasMatch())
        return {};
    QUrl url;
    url.setScheme(u"http"_s);
    url.setHost(ipAddress);
    url.setPath(u"/"_s);
    return url;
}

CanvasCardMenu::CanvasCardMenu(
    core::WorkspaceNotifier &store, platform::UrlOpener &urlOpener, CanvasDialogs dialogs, QWidget *canvas)
    : QObject(canvas)
    , m_store(store)
    , m_urlOpener(urlOpener)
    , m_dialogs(std::move(dialogs))
    , m_canvas(canvas)
{
}

// With A and B selected, a menu on A targets both, while one on C targets C alone. An id the store
// does not know is returned as it is.
QStringList CanvasCardMenu::groupTargets(const QString &projectorId) const
{
    const auto node = m_store.projector(projectorId);
    if (!node || !node->isSelected)
        return { projectorId };
    QStringList ids;
    for (const auto &other : m_store.state()) {
        if (other.isSelected)
            ids.append(other.id);
    }
    return ids;
}

void CanvasCardMenu::fillGroupMenu(QMenu &menu, const QString &projectorId)
{
    const auto node = m_store.projector(projectorId);
    if (!node)
        return;
    const auto &texts = l10n::AppLocalizations::of(m_canvas);
    // Taken when the menu is filled, so the choice applies to the cards selected at that moment,
    // even if the selection changes before the click.
    const QStringList targets = groupTargets(projectorId);
    const auto &groups = m_store.groups();
    for (const auto &group : groups) {
        QAction *entry = menu.addAction(widgets::colourDotIcon(group.color, groupDotSide), group.name);
        entry->setCheckable(true);
        // The mark follows the clicked card only, even when the choice will move several cards.
        entry->setChecked(node->groupId == group.id);
        connect(
            entry, &QAction::triggered, this, [this, targets, id = group.id] { m_store.assignToGroup(targets, id); });
    }
    if (!groups.isEmpty())
        menu.addSeparator();
    connect(menu.addAction(texts.newGroupMenu()), &QAction::triggered, this, [this, targets] {
        if (!m_dialogs.newGroup)
            return;
        // newGroup may keep control for as long as a dialog is open. An empty result assigns
        // nothing.
        QPointer self = this;
        const auto group = m_dialogs.newGroup();
        if (self && group)
            m_store.assignToGroup(targets, group->id);
    });
    if (node->groupId) {
        connect(menu.addAction(texts.removeFromGroup()), &QAction::triggered, this,
            [this, targets] { m_store.assignToGroup(targets, std::nullopt); });
    }
}

CardActions CanvasCardMenu::entries(const QString &projectorId)
{
    CardActions actions;
    actions.onEditConnection = [this, projectorId] { editConnection(projectorId); };
    actions.onOpenInBrowser = [this, projectorId] { openInBrowser(projectorId); };
    // Wraps a dialog for one projector. When the dialog is not provided the result is an empty
    // function, which leaves that action unset.
    const auto opener = [this, projectorId](const std::function<void(const core::ProjectorNode &)> &open) {
        std::function<void()> action;
        if (open) {
            action = [this, projectorId, open] {
                if (const auto node = m_store.projector(projectorId))
                    open(*node);
            };
        }
        return action;
    };
    actions.onLightOutput = opener(m_dialogs.lightOutput);
    actions.onColorAdjust = opener(m_dialogs.colorAdjust);
    actions.onGeometry = opener(m_dialogs.geometry);
    const auto node = m_store.projector(projectorId);
    // Unlike the other entries, this one keeps the group id read now; for a card without a group
    // the action stays empty.
    if (node && node->groupId)
        actions.onSelectGroup = [this, groupId = *node->groupId] { m_store.selectGroupOfNode(groupId); };
    actions.groupMenuItems = [this, projectorId](QMenu &menu) { fillGroupMenu(menu, projectorId); };
    actions.onDelete = [this, projectorId] { deleteFromMenu(projectorId); };
    return actions;
}

// The menu belongs to the canvas and lives as long as it does, unless the caller deletes it
// earlier.
QMenu *CanvasCardMenu::create(const QString &projectorId, const CardColors &colors)
{
    auto *menu = new QMenu(m_canvas);
    ProjectorCard::fillMenu(*menu, entries(projectorId), colors, m_canvas);
    return menu;
}

void CanvasCardMenu::open(const QString &projectorId, const QPoint &globalPos, const CardColors &colors)
{
    QMenu *menu = create(projectorId, colors);
    // popup() returns at once, so the menu has to delete itself on closing; otherwise each opening
    // would leave one more menu under the canvas.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPos);
}

void CanvasCardMenu::editConnection(const QString &projectorId)
{
    const auto node = m_store.projector(projectorId);
    if (!node || !m_dialogs.editConnection)
        return;
    QSet<QString> addresses;
    for (const auto &other : m_store.state()) {
        // The projector's own address is left out, so that keeping it unchanged does not count as
        // a duplicate.
        if (other.ipAddress != node->ipAddress)
            addresses.insert(other.ipAddress);
    }
    QPointer self = this;
    const auto result = m_dialogs.editConnection(*node, addresses);
    if (self && result)
        m_store.updateProjectorConnection(projectorId, result->ipAddress, result->login, result->password);
}

void CanvasCardMenu::openInBrowser(const QString &projectorId)
{
    const auto node = m_store.projector(projectorId);
    if (!node)
        return;
    const QUrl page = projectorWebPage(node->ipAddress);
    // An address that projectorWebPage turns down ends here without opening anything.
    if (page.isValid())
        m_urlOpener.open(page);
}

bool CanvasCardMenu::confirm(const QString &text)
{
    const auto &texts = l10n::AppLocalizations::of(m_canvas);
    // A supplied dialog replaces the built-in question and decides alone.
    if (m_dialogs.confirmDelete)
        return m_dialogs.confirmDelete(texts.deleteProjector(), text);
    return widgets::confirmDestructive(m_canvas, texts.deleteProjector(), text, texts.cancel(), texts.deleteLabel());
}

void CanvasCardMenu::deleteSelected()
{
    const auto selected = selectedCount(m_store);
    if (selected == 0)
        return;
    QPointer self = this;
    const bool yes = confirm(l10n::AppLocalizations::of(m_canvas).deleteSelectedProjectorsConfirm(int(selected)));
    if (self && yes)
        m_store.deleteSelectedProjectors();
}

void CanvasCardMenu::deleteFromMenu(const QString &projectorId)
{
    const auto node = m_store.projector(projectorId);
    if (!node)
        return;
    const auto selected = selectedCount(m_store);
    // With three cards selected, deleting from one of them asks about three; from an unselected
    // fourth, or when only the clicked card is selected, it asks about that one by name. The value
    // is settled before the question, so the answer is applied to the kind of deletion that was
    // asked about.
    const bool several = node->isSelected && selected > 1;
    const auto &texts = l10n::AppLocalizations::of(m_canvas);
    const QString text
        = several ? texts.deleteSelectedProjectorsConfirm(int(selected)) : texts.deleteConfirmAlt(node->name);
    QPointer self = this;
    const bool yes = confirm(text);
    if (!self || !yes)
        return;
    if (several)
        m_store.deleteSelectedProjectors();
    else
        m_store.removeProjector(projectorId);
}

} // namespace shell
