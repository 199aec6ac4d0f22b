/*
 * Keeps the geometry state of a projector and matches it with the device. Reading goes in two
 * stages: the mode first, then that mode's items, which are marked as loaded so that they are not
 * asked for again. Changes made by the operator go the other way: the state is updated and
 * published first, and the command follows without waiting for an answer. The reading coroutines
 * may outlive the session, so after a wait they reach it only through a guarded pointer.
 */
#include "panels/geometry_session.h"

#include "core/ntcontrol_adjustments.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

namespace panels {

namespace geometry = core::ntcontrol::geometry;

GeometrySession::GeometrySession(core::ProjectorNode node, core::ProjectorLink link, QObject *parent)
    : AdjustmentSession(std::move(node), std::move(link), parent)
{
}

QCoro::Task<void> GeometrySession::readGeometryMode()
{
    // The session may be destroyed while the read is suspended; the QPointer then turns null and
    // the coroutine ends without touching members.
    QPointer self = this;
    // Built outside the co_await: a braced list there trips the compiler.
    QStringList queries;
    queries << geometryModeQuery();
    const auto replies = co_await read(std::move(queries));
    if (!self || !replies)
        co_return;
    const QString modeItem(geometry::mode);
    // Without a first reply the mode stays as it was; a reply with an unknown code gives off.
    if (const auto value = geometryReplyValue(replies->value(0).value, modeItem))
        self->m_state.mode = parseGeometryMode(*value);
    self->m_state.isLoading = false;
    // Published before the items are read, so the mode can be shown without waiting for them.
    self->publish();
    co_await self->switchGeometryMode(self->m_state.mode);
}

QCoro::Task<void> GeometrySession::switchGeometryMode(GeometryMode mode)
{
    if (m_state.isLoaded(mode))
        co_return;
    // Off has no items, so it counts as loaded without a query.
    if (mode == GeometryMode::off) {
        m_state.markLoaded(mode);
        co_return;
    }
    m_state.isLoadingMode = true;
    publish();
    QPointer self = this;
    // The parameter lives in the coroutine's frame, so the replies are stored under the mode they
    // were asked for, even if another was chosen meanwhile.
    const auto replies = co_await read(geometryItemQueries(mode));
    if (!self || !replies)
        co_return;
    const auto values = replyValues(*replies);
    auto &state = self->m_state;
    QStringList outOfRange;
    switch (mode) {
    case GeometryMode::keystone:
        state.keystone = applyKeystoneReadBack(values, &outOfRange);
        break;
    case GeometryMode::curved:
        state.curved = applyCurvedReadBack(values, &outOfRange);
        break;
    case GeometryMode::corner:
        state.corner = applyCornerReadBack(values, &outOfRange);
        break;
    case GeometryMode::off:
        break;
    }
    // Marked only once the values are stored: a read without replies leaves the mode unmarked, and
    // the next switch to it asks again.
    state.markLoaded(mode);
    state.isLoadingMode = false;
    self->publish();
    self->noteOutOfRange(outOfRange);
}

void GeometrySession::readAgain()
{
    // What was read while the login was refused are defaults: every mode is read anew.
    m_state = GeometryDialogState {};
    publish();
    // A QCoro task starts at the call and runs on after its Task object is dropped, so nothing
    // needs to keep it.
    auto reading = readGeometryMode();
    Q_UNUSED(reading);
}

void GeometrySession::chooseMode(GeometryMode mode)
{
    // Choosing the current mode again sends no command and starts no read.
    if (mode == m_state.mode)
        return;
    m_state.mode = mode;
    publish();
    // The mode command is issued before the item queries of a mode not loaded yet.
    send(geometryModeCommand(mode));
    auto reading = switchGeometryMode(mode);
    Q_UNUSED(reading);
}

void GeometrySession::moveItem(GeometryMode mode, const GeometryRow &row, double value)
{
    GeometryItems *items = itemsOf(mode);
    if (!items || isLocked(mode, row))
        return;
    // Rounded as the command will be, so the value shown is the value sent: 1.44 becomes 1.4 for a
    // decimal row and 1 for an integer row.
    const double shown
        = row.kind == GeometryRow::Kind::decimal ? std::round(value * 10.0) / 10.0 : std::round(value);
    items->set(QString(row.item), shown);
    publish();
}

void GeometrySession::endItem(GeometryMode mode, const GeometryRow &row)
{
    const GeometryItems *items = itemsOf(mode);
    if (!items || isLocked(mode, row))
        return;
    // The value comes from the state, so moveItem must have stored the final position before this
    // call.
    send(geometryRowCommand(row, items->value(QString(row.item))));
}

void GeometrySession::commitThrowRatio(GeometryMode mode, double ratio)
{
    // Keystone and curved keep separate ratios; for the other modes nothing is changed or sent.
    if (mode == GeometryMode::keystone)
        m_state.keystone.throwRatio = ratio;
    else if (mode == GeometryMode::curved)
        m_state.curved.throwRatio = ratio;
    else
        return;
    publish();
    send(throwRatioCommand(mode, ratio));
}

void GeometrySession::setKeepAspect(bool on)
{
    m_state.curved.GMCIA = on;
    publish();
    send(geometryItemCommand(QString(geometry::curvedKeepAspect), on ? 1 : 0));
}

void GeometrySession::setLinearityManual(bool manual)
{
    const QString item(geometry::linearityManual);
    // Switching to manual unlocks the six rows at once; switching back locks them but keeps their
    // values.
    m_state.corner.set(item, manual ? 1 : 0);
    publish();
    send(geometryItemCommand(item, manual ? 1 : 0));
}

QCoro::Task<void> GeometrySession::sendGeometryPairs(QList<GeometryPair> pairs)
{
    // The state is not touched: the canvas has already written these values through corner(). The
    // commands keep the order of the pairs.
    QStringList commands;
    for (const auto &[item, value] : pairs)
        commands << geometryItemCommand(item, value);
    return sendInOrder(std::move(commands));
}

QCoro::Task<void> GeometrySession::resetCornerGeometry()
{
    QStringList commands;
    // The offsets are zeroed when the function is called, not when its task is awaited, and
    // published together. Linearity and pincushion keep their values.
    for (QLatin1StringView item : cornerOffsetItems()) {
        m_state.corner.set(QString(item), 0);
        commands << geometryItemCommand(QString(item), 0);
    }
    publish();
    return sendInOrder(std::move(commands));
}

GeometryItems *GeometrySession::itemsOf(GeometryMode mode)
{
    // The pointer leads into m_state, so writing through it changes the state directly. Callers
    // must check for null, which off gives.
    switch (mode) {
    case GeometryMode::keystone:
        return &m_state.keystone.items;
    case GeometryMode::curved:
        return &m_state.curved.items;
    case GeometryMode::corner:
        return &m_state.corner.items;
    case GeometryMode::off:
        break;
    }
    return nullptr;
}

bool GeometrySession::isLocked(GeometryMode mode, const GeometryRow &row) const
{
    // Linearity and pincushion belong to the projector until the operator switches them to manual.
    if (mode != GeometryMode::corner || m_state.corner.linearityManual())
        return false;
    const auto &locked = cornerLinearityRows();
    // Rows are compared by item, so a copy of a row is recognised too. Corner offsets are not in
    // this table and stay unlocked.
    return std::any_of(locked.cbegin(), locked.cend(), [&row](const GeometryRow &r) { return r.item == row.item; });
}

} // namespace panels
