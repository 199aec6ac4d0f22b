/*
 * Makes projectors and a store for canvas tests, and reads the selection back as ids.
 */
#include "tests/support/canvas_fixture.h"

using namespace Qt::StringLiterals;

namespace testing {

core::ProjectorNode canvasNode(const QString &id, double x, double y, const QString &name)
{
    core::ProjectorNode node;
    node.id = id;
    node.name = name.isEmpty() ? u"Projector "_s + id : name;
    // The last part runs from 20 to 219, so it is a valid host number; two ids may share an
    // address.
    node.ipAddress = u"127.0.0."_s + QString::number(qHash(id) % 200 + 20);
    node.x = x;
    node.y = y;
    return node;
}

WorkspaceFixture::WorkspaceFixture()
    : scope(l10n::AppLocale { u"en"_s, {}, {} })
{
}

QStringList WorkspaceFixture::selectedIds() const
{
    QStringList ids;
    for (const auto &node : store.state()) {
        if (node.isSelected)
            ids.append(node.id);
    }
    return ids;
}

} // namespace testing
