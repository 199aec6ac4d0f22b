/*
 * Asks for one projector's address, login and password, and hands them over only when the address
 * passes. The constructor fills the fields from the node and save() checks them, showing a problem
 * under the address field and leaving the dialog open. ask() wraps this in a modal call and turns
 * the callback into a return value.
 */
#include "shell/ui/edit_projector_dialog.h"

#include "core/ipv4_address.h"
#include "l10n/app_localizations.h"
#include "shell/ui/dialog_parts.h"
#include "widgets/dialog_kit.h"
#include "widgets/outside_click.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace shell {

EditProjectorDialog::EditProjectorDialog(const core::ProjectorNode &node, const QSet<QString> &otherIps,
    std::function<void(const ProjectorConnection &)> onSave, QWidget *parent)
    : QDialog(parent)
    , m_onSave(std::move(onSave))
    , m_storedAddress(node.ipAddress)
{
    // Both sides of the duplicate check go through comparableAddress, here and in save(), so two
    // spellings of one address can meet.
    for (const QString &ip : otherIps)
        m_otherIps.insert(core::comparableAddress(ip));
    setObjectName(u"EditProjectorDialog"_s);
    setModal(true);
    setFixedWidth(width);
    const auto &texts = l10n::AppLocalizations::of(this);
    setWindowTitle(texts.editProjector());

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(12);
    column->addWidget(widgets::makeHeading(texts.editProjector(), this));
    column->addWidget(widgets::makeDivider(this));
    m_address = new FormField(u"ipAddress"_s, texts.ipAddress(), this);
    m_login = new FormField(u"username"_s, texts.username(), this);
    m_password = new FormField(u"password"_s, texts.password(), this);
    m_password->setPassword(true);
    m_address->edit()->setText(node.ipAddress);
    m_login->edit()->setText(node.login);
    m_password->edit()->setText(node.password);
    for (FormField *field : { m_address, m_login, m_password })
        column->addWidget(field);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    auto *cancel = widgets::makeButton(texts.cancel(), widgets::ButtonVariant::text, this);
    cancel->setObjectName(u"cancel"_s);
    auto *saveButton = widgets::makeButton(texts.save(), widgets::ButtonVariant::filled, this);
    saveButton->setObjectName(u"save"_s);
    widgets::setConfirmingButton(saveButton);
    buttons->addWidget(cancel);
    buttons->addWidget(saveButton);
    column->addSpacing(4);
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(saveButton, &QPushButton::clicked, this, &EditProjectorDialog::save);
    m_address->edit()->setFocus();
    widgets::makeFixedSize(this);
}

void EditProjectorDialog::save()
{
    const auto &texts = l10n::AppLocalizations::of(this);
    const QString typed = m_address->text();
    // Empty when the text is no address. A stored host name left untouched is still accepted
    // below, while the same name with one letter changed gets the format error.
    auto address = core::typedAddress(typed);
    // What the project file held (a host name, say) is what the link dials: left as it is, it
    // stays, so the credentials can be corrected.
    if (!address && !typed.isEmpty() && typed == m_storedAddress)
        address = typed;
    QString error;
    // The order matters: the duplicate check dereferences `address`, which has a value only once
    // the two tests before it have failed.
    if (typed.isEmpty())
        error = texts.ipAddressIsRequired();
    else if (!address)
        error = texts.invalidIpAddressFormat();
    else if (m_otherIps.contains(core::comparableAddress(*address)))
        error = texts.ipAddressAlreadyUse();
    // Set even when empty, so that a message from an earlier attempt disappears.
    m_address->setError(error);
    if (!error.isEmpty())
        return;
    // The callback may destroy this dialog, and accept() must not run on a dead object. `m_onSave`
    // itself is called unchecked, so it has to be set.
    QPointer self = this;
    m_onSave({ *address, m_login->text(), m_password->text() });
    if (self)
        accept();
}

std::optional<ProjectorConnection> EditProjectorDialog::ask(
    QWidget *parent, const core::ProjectorNode &node, const QSet<QString> &otherIps)
{
    // Only a successful save() writes the result; cancelling or dismissing leaves it empty. exec()
    // blocks until the dialog closes, so the callback's reference to this local stays valid.
    std::optional<ProjectorConnection> result;
    EditProjectorDialog dialog(
        node, otherIps, [&result](const ProjectorConnection &c) { result = c; }, parent);
    widgets::closeOnOutsideClick(&dialog, widgets::OutsideClick::keepsEdits);
    dialog.exec();
    return result;
}

} // namespace shell
