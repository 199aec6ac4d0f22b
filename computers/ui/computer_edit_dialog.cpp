/*
 * Builds one modal form for both adding and editing a computer; the two factories differ in the
 * mode flag, the known addresses and the starting values. Saving sends the raw field texts through
 * checkComputerForm, shows the outcome at each field and stops there if anything failed. Otherwise
 * the save callback gets the checked values and the dialog is accepted. Cancelling rejects the
 * dialog without calling the callback.
 */
#include "computers/ui/computer_edit_dialog.h"

#include "l10n/app_localizations.h"
#include "widgets/dialog_kit.h"
#include "widgets/form_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace computers {

// The dialog is returned without being shown. A parent, when given, owns it; otherwise the caller
// does.
ComputerEditDialog *ComputerEditDialog::forAdding(QSet<QString> existingIps, SaveCallback onSave, QWidget *parent)
{
    return new ComputerEditDialog(true, std::move(existingIps), {}, std::move(onSave), parent);
}

ComputerEditDialog *ComputerEditDialog::forEditing(const ComputerFormValues &initial, SaveCallback onSave, QWidget *parent)
{
    // The set of known addresses stays empty, so the computer's own address cannot count as a
    // duplicate of itself.
    return new ComputerEditDialog(false, {}, initial, std::move(onSave), parent);
}

ComputerEditDialog::ComputerEditDialog(
    bool adding, QSet<QString> existingIps, const ComputerFormValues &initial, SaveCallback onSave, QWidget *parent)
    : QDialog(parent)
    , m_adding(adding)
    , m_existingIps(std::move(existingIps))
    , m_onSave(std::move(onSave))
{
    setObjectName(u"ComputerEditDialog"_s);
    setModal(true);
    setFixedWidth(width);
    // The texts are looked up through the parent when there is one; a dialog without a parent asks
    // for itself.
    const auto &texts = l10n::AppLocalizations::of(parent ? static_cast<QObject *>(parent) : this);
    const QString title = adding ? texts.addComputerLabel() : texts.editComputer();
    setWindowTitle(title);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(12);
    column->addWidget(widgets::makeHeading(title, this));
    column->addWidget(widgets::makeDivider(this));
    m_name = new widgets::FormField(u"name"_s, texts.name(), this);
    m_name->edit()->setPlaceholderText(texts.computerNameHint());
    m_ip = new widgets::FormField(u"ipAddress"_s, texts.ipAddress(), this);
    m_ip->edit()->setPlaceholderText(texts.ipAddressHint());
    m_mac = new widgets::FormField(u"macAddress"_s, texts.macAddress(), this);
    m_mac->edit()->setPlaceholderText(texts.macAddressHint());
    m_name->edit()->setText(initial.name);
    m_ip->edit()->setText(initial.ipAddress);
    m_mac->edit()->setText(initial.macAddress);
    for (widgets::FormField *field : { m_name, m_ip, m_mac })
        column->addWidget(field);

    auto *notesBox = new QWidget(this);
    auto *notesColumn = new QVBoxLayout(notesBox);
    notesColumn->setContentsMargins(0, 0, 0, 0);
    notesColumn->setSpacing(4);
    notesColumn->addWidget(widgets::makePlainLabel(texts.notesOptional(), notesBox));
    m_notes = new QPlainTextEdit(notesBox);
    m_notes->setObjectName(u"notes"_s);
    // Tab moves on to the next control instead of entering a tab character in the notes.
    m_notes->setTabChangesFocus(true);
    m_notes->setPlainText(initial.notes);
    const QFontMetrics metrics(m_notes->font());
    // The frame and the document margin count on both sides. With a line spacing of 17, a frame of
    // 1 and a margin of 4, the height is 4 * 17 + 2 + 8 = 78 pixels.
    const int frame = 2 * m_notes->frameWidth() + int(m_notes->document()->documentMargin() * 2);
    m_notes->setFixedHeight(metrics.lineSpacing() * notesLines + frame);
    notesColumn->addWidget(m_notes);
    column->addWidget(notesBox);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    auto *cancel = widgets::makeButton(texts.cancel(), widgets::ButtonVariant::text, this);
    cancel->setObjectName(u"cancel"_s);
    auto *save = widgets::makeButton(adding ? texts.add() : texts.save(), widgets::ButtonVariant::filled, this);
    save->setObjectName(u"save"_s);
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    column->addSpacing(4);
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(save, &QPushButton::clicked, this, &ComputerEditDialog::saveComputerForm);
    widgets::setConfirmingButton(save);
    widgets::makeFixedSize(this);
    m_name->edit()->setFocus();
}

void ComputerEditDialog::saveComputerForm()
{
    const auto &texts = l10n::AppLocalizations::of(this);
    const ComputerFormCheck check = checkComputerForm(
        { m_name->text(), m_ip->text(), m_mac->text(), m_notes->toPlainText() }, m_adding, m_existingIps);
    // Each attempt sets all three fields, with an empty text for a good one. The operator sees
    // every problem at once, and a corrected field loses its old message.
    m_name->setError(check.name == NameCheck::empty ? texts.pleaseEnterAName() : QString());
    switch (check.ip) {
    case IpCheck::ok:
        m_ip->setError({});
        break;
    case IpCheck::empty:
        m_ip->setError(texts.enterIpAddress());
        break;
    case IpCheck::invalid:
        m_ip->setError(texts.invalidIpAddress());
        break;
    case IpCheck::duplicate:
        m_ip->setError(texts.ipAddressAlreadyExists());
        break;
    }
    switch (check.mac) {
    case MacCheck::ok:
        m_mac->setError({});
        break;
    case MacCheck::empty:
        m_mac->setError(texts.enterMacAddress());
        break;
    case MacCheck::invalid:
        m_mac->setError(texts.invalidMacAddress());
        break;
    }
    if (!check.ok())
        return;
    // The callback is outside code and may destroy this dialog, for example together with its
    // parent. The guarded pointer then turns null and accept() is not called on a dead object.
    QPointer self = this;
    if (m_onSave)
        m_onSave(check.values);
    if (self)
        accept();
}

} // namespace computers
