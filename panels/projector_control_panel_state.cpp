#include "panels/projector_control_panel_state.h"

#include <QPointer>

namespace panels {

ProjectorControlPanelNotifier::ProjectorControlPanelNotifier(Dispatch dispatch, QString favoritesPath, QObject *parent)
    : QObject(parent)
    , m_dispatch(std::move(dispatch))
    , m_favoritesPath(std::move(favoritesPath))
{
    m_state.testPatternFavorites = loadTestPatternFavorites(m_favoritesPath);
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
    publish(std::move(next));
    saveTestPatternFavorites(m_favoritesPath, m_state.testPatternFavorites);
}

void ProjectorControlPanelNotifier::clearFavorite(std::size_t index)
{
    if (index >= m_state.testPatternFavorites.size())
        return;
    auto next = m_state;
    next.testPatternFavorites[index].reset();
    publish(std::move(next));
    saveTestPatternFavorites(m_favoritesPath, m_state.testPatternFavorites);
}

void ProjectorControlPanelNotifier::send(const QString &command)
{
    // Not awaited: the event log carries the outcome.
    [](Dispatch dispatch, QString text) -> QCoro::Task<void> {
        try {
            auto task = dispatch(text);
            co_await std::move(task);
        } catch (...) {
        }
    }(m_dispatch, command);
}

QCoro::Task<void> ProjectorControlPanelNotifier::sendWithBusyGuard(QString command)
{
    if (m_state.isBusy)
        co_return;
    auto busy = m_state;
    busy.isBusy = true;
    publish(std::move(busy));

    QPointer self = this;
    // Copied: the panel may go away while the send runs, and the send finishes all the same.
    Dispatch dispatch = m_dispatch;
    try {
        auto task = dispatch(command);
        co_await std::move(task);
    } catch (...) {
    }
    if (!self)
        co_return;
    auto idle = self->m_state;
    idle.isBusy = false;
    self->publish(std::move(idle));
}

} // namespace panels
