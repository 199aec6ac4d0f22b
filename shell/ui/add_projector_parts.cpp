/*
 * Checks what is typed into the add-projector fields and builds the small layouts and the port
 * field used around them. The validators return an empty string for acceptable text, so their
 * result can serve directly as the field's message. The layouts are returned without a parent, and
 * the caller has to place them in a widget or another layout, which then owns them.
 */
#include "shell/ui/add_projector_parts.h"

#include "core/ipv4_address.h"
#include "core/projector_node.h"
#include "l10n/app_localizations.h"
#include "shell/ui/dialog_parts.h"

#include <QHBoxLayout>
#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace shell {

QString validateProjectorIp(const QString &text, const l10n::AppLocalizations &texts)
{
    if (text.isEmpty())
        return texts.ipAddressIsRequired();
    if (!core::matchesIpv4Pattern(text))
        return texts.invalidIpAddressFormat();
    return {};
}

QString validateProjectorAddress(const QString &text, const l10n::AppLocalizations &texts)
{
    if (text.isEmpty())
        return texts.ipAddressIsRequired();
    if (!core::typedAddress(text))
        return texts.invalidIpAddressFormat();
    return {};
}

QString validateProjectorPort(const QString &text, const l10n::AppLocalizations &texts)
{
    if (text.isEmpty())
        return texts.portIsRequired();
    bool ok = false;
    // `ok` turns false for letters and for numbers too large for an int, so both end in the range
    // message. Both limits are themselves accepted.
    const int port = text.toInt(&ok, 10);
    if (ok && port >= core::ProjectorNode::minPort && port <= core::ProjectorNode::maxPort)
        return {};
    return texts.invalidPortRange();
}

namespace addprojector {

// Spellings that compare as the same address collapse into one, so the result can be smaller than
// the input.
QSet<QString> comparableAddresses(const QSet<QString> &addresses)
{
    QSet<QString> result;
    for (const QString &address : addresses)
        result.insert(core::comparableAddress(address));
    return result;
}

int portOrDefault(const QString &text)
{
    bool ok = false;
    const int port = text.toInt(&ok, 10);
    // toInt returns 0 on failure, hence the test of `ok`. The range is not checked: 70000 comes
    // back as 70000, so validate the text first.
    return ok ? port : core::ProjectorNode::defaultPort;
}

QHBoxLayout *buttonRow()
{
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    row->addStretch(1);
    return row;
}

QHBoxLayout *pairRow(QWidget *left, QWidget *right, int leftStretch, int rightStretch)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(fieldGap);
    // Top alignment keeps the two fields level when one grows taller than the other.
    row->addWidget(left, leftStretch, Qt::AlignTop);
    row->addWidget(right, rightStretch, Qt::AlignTop);
    return row;
}

FormField *makePortField(const l10n::AppLocalizations &texts, QWidget *parent)
{
    auto *field = new FormField(u"port"_s, texts.port(), parent);
    field->setDigitsOnly();
    field->edit()->setText(QString::number(core::ProjectorNode::defaultPort));
    return field;
}

} // namespace addprojector

} // namespace shell
