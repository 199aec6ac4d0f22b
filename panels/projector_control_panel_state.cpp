/*
 * Holds the control panel's state, stores the test pattern favourites and hands commands to the
 * dispatch. Later changes are made on a copy of the state that goes through publish, which drops
 * an unchanged state and otherwise signals once the new one is in place. The favourites come from
 * the file in the constructor and are written back after a slot is stored or cleared. Commands run
 * detached, the arrow commands behind a busy flag kept in the same state.
 */
#include "panels/projector_control_panel_state.h"

#include "core/detached_task.h"

#include <QPointer>
#include <QScopeGuard>

using namespace Qt::StringLiterals;

namespace panels {

ProjectorControlPanelNotifier::ProjectorControlPanelNotifier(
    Dispatch dispatch, QString favoritesPath, core::UserFileReports *fileReports, QObject *parent)
    : QObject(parent)
    , m_dispatch(std::move(dispatch))
    , m_favoritesFile(std::move(favoritesPath), fileReports)
{
    if (const auto document = m_favoritesFile.readJson()) {
        QStringList unreadable;
        // Set directly, without publish: nothing can be connected to the signal during
        // construction.
        m_state.testPatternFavorites = testPatternFavoritesFromJson(*document, &unreadable);
        // A list with bad slots still counts as partly used; a document that is no list fills no
        // slot.
        if (!unreadable.isEmpty())
            m_favoritesFile.damaged(unreadable.join(u"; "_s),
                document->isArray() ? core::UserFile::Used::part : core::UserFile::Used::nothing);
    }
}

void ProjectorControlPanelNotifier::storeFavorites()
{
    // A failure is reported; the slots in memory stay as the operator set them.
    m_favoritesFile.writeJsonLater(testPatternFavoritesToJson(m_state.testPatternFavorites));
}

void ProjectorControlPanelNotifier::publish(ProjectorControlPanelState state)
{
    if (state == m_state)
        return;
    m_state = std::move(state);
    Q_EMIT changed();
}

void ProjectorControlPanelNotifier::choose(CommandField field, const QString &command)
{
    auto next = m_state;
    next.*field = command;
    publish(std::move(next));
}

void ProjectorControlPanelNotifier::toggleSection(SectionFlag section)
{
    auto next = m_state;
    next.*section = !(next.*section);
    publish(std::move(next));
}

void ProjectorControlPanelNotifier::storeFavorite(std::size_t index)
{
    if (!canStoreFavorite(m_state.testPatternFavorites, index, m_state.selectedTestPattern))
        return;
    auto next = m_state;
    next.testPatternFavorites[index] = m_state.selectedTestPattern;
    // The state comes first, since storeFavorites writes what m_state holds.
    publish(std::move(next));
    storeFavorites();
}

void ProjectorControlPanelNotifier::clearFavorite(std::size_t index)
{
    if (index >= m_state.testPatternFavorites.size())
        return;
    auto next = m_state;
    next.testPatternFavorites[index].reset();
    publish(std::move(next));
    storeFavorites();
}

void ProjectorControlPanelNotifier::send(const QString &command)
{
    // Not awaited: the event log carries the outcome.
    core::startDetached([dispatch = m_dispatch, command] { return dispatch(command); }, u"Control panel command"_s);
}

void ProjectorControlPanelNotifier::sendWithBusyGuard(const QString &command)
{
    if (m_state.isBusy)
        return;
    // Set before the send starts, so a second press during the send returns above.
    auto busy = m_state;
    busy.isBusy = true;
    publish(std::move(busy));

    // The dispatch is copied: the panel may go away while the send runs, and the send finishes
    // all the same.
    core::startDetached(
        [self = QPointer(this), dispatch = m_dispatch, command]() -> QCoro::Task<void> {
            // Idle again however the send ends, or the arrows would stay dead.
            const auto idle = qScopeGuard([self] {
                if (!self)
                    return;
                // Starts from the state of this moment, not from the copy made before the send, so
                // choices made meanwhile survive.
                auto next = self->m_state;
                next.isBusy = false;
                self->publish(std::move(next));
            });
            co_await dispatch(command);
        },
        u"Lens command"_s);
}

} // namespace panels
