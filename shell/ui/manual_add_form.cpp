/*
 * Collects one projector address, or the first and last address of a range, with a shared port and
 * login, and hands the resulting entries to the callbacks given at construction. The chosen mode
 * lives in m_isRange: setRange shows the matching address fields and submitManualAdd reads the
 * same flag to know which of them to check. A submit runs in a fixed order: check the fields,
 * bring the addresses to canonical form, compare them with m_existingIps, then call back. A failed
 * check ends it early and leaves the typed text in place.
 */
#include "shell/ui/manual_add_form.h"

#include "core/ipv4_address.h"
#include "l10n/app_localizations.h"
#include "shell/ui/dialog_parts.h"
#include "widgets/dialog_kit.h"
#include "widgets/message_bar.h"

#include <QApplication>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using core::DiscoveryStatus;
using core::ProjectorEntry;

namespace shell {

using namespace addprojector;

// The known addresses are brought to comparable form once, here, so that a submit can look an
// address up directly instead of converting the whole set.
ManualAddForm::ManualAddForm(QSet<QString> existingIps, std::function<void(const ProjectorEntry &)> onAddOne,
    EntriesCallback onAddMany, std::function<void()> onCancel, QWidget *parent)
    : QWidget(parent)
    , m_existingIps(comparableAddresses(existingIps))
    , m_onAddOne(std::move(onAddOne))
    , m_onAddMany(std::move(onAddMany))
    , m_mode(new QButtonGroup(this))
{
    const auto &texts = l10n::AppLocalizations::of(parent ? static_cast<QObject *>(parent) : this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = makeScrollArea(this);
    auto *content = new QWidget(scroll);
    scroll->setWidget(content);
    outer->addWidget(scroll);

    auto *column = new QVBoxLayout(content);
    // Little room below the note: the buttons keep their own distance, and the form must fit the
    // dialog's height in Arabic's taller lines too.
    column->setContentsMargins(24, 16, 24, 8);
    column->setSpacing(12);

    auto *segments = new QHBoxLayout;
    segments->setSpacing(0);
    // The round ends belong to the outer segments whichever way the row runs.
    const bool rtl = content->isRightToLeft();
    const QList<std::pair<QString, QString>> modes { { texts.singleProjector(), rtl ? u"last"_s : u"first"_s },
        { texts.ipRange(), rtl ? u"first"_s : u"last"_s } };
    for (int i = 0; i < modes.size(); ++i) {
        auto *segment = new QToolButton(content);
        segment->setText(widgets::escapedMnemonic(modes.at(i).first));
        segment->setCheckable(true);
        // As tall as the view switch, so that its round ends (half this height) are drawn.
        segment->setFixedHeight(30);
        segment->setProperty("segment", modes.at(i).second);
        segment->setObjectName(i == 0 ? u"singleMode"_s : u"rangeMode"_s);
        // The id is the mode: 0 is one address, 1 is a range. The idClicked handler and setRange
        // both depend on these numbers.
        m_mode->addButton(segment, i);
        segments->addWidget(segment);
    }
    m_mode->setExclusive(true);
    m_mode->button(0)->setChecked(true);
    segments->addStretch(1);
    column->addLayout(segments);
    // idClicked follows a click, not setChecked, so setRange can check the button itself without
    // being called again from here.
    connect(m_mode, &QButtonGroup::idClicked, this, [this](int id) { setRange(id == 1); });

    m_single = new FormField(u"ipAddress"_s, texts.ipAddress(), content);
    column->addWidget(m_single);

    m_rangeRow = new QWidget(content);
    m_start = new FormField(u"startIp"_s, texts.startIp(), m_rangeRow);
    m_end = new FormField(u"endIp"_s, texts.endIp(), m_rangeRow);
    auto *range = pairRow(m_start, m_end);
    range->setContentsMargins(0, 0, 0, 0);
    m_rangeRow->setLayout(range);
    m_rangeRow->hide();
    column->addWidget(m_rangeRow);

    m_port = makePortField(texts, content);
    column->addWidget(m_port);

    m_login = new FormField(u"username"_s, texts.username(), content);
    m_password = new FormField(u"password"_s, texts.password(), content);
    m_password->setPassword(true);
    column->addWidget(m_login);
    column->addWidget(m_password);
    column->addWidget(makeInfoLine(texts.projectorsUnprotectedModeNotRequire(), content));
    column->addStretch(1);

    // The button row goes into the outer layout, not the scrolled column, so it stays in view
    // while the fields scroll.
    auto *buttons = buttonRow();
    buttons->setContentsMargins(24, 8, 24, 16);
    auto *cancel = widgets::makeButton(texts.cancel(), widgets::ButtonVariant::text, this);
    cancel->setObjectName(u"cancel"_s);
    auto *add = widgets::makeButton(texts.add(), widgets::ButtonVariant::filled, this);
    add->setObjectName(u"add"_s);
    widgets::setConfirmingButton(add);
    buttons->addWidget(cancel);
    buttons->addWidget(add);
    outer->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, [onCancel = std::move(onCancel)] { onCancel(); });
    connect(add, &QPushButton::clicked, this, &ManualAddForm::submitManualAdd);
}

void ManualAddForm::setRange(bool range)
{
    // The caret in the address that goes away moves to the one that comes: left to itself it
    // would fall to the port field.
    QWidget *leaving = range ? static_cast<QWidget *>(m_single) : m_rangeRow;
    // Asked before anything is hidden, because hiding the focused field makes Qt move the focus
    // on. With no focused widget the answer is false and the focus is left alone.
    const bool typing = leaving->isAncestorOf(QApplication::focusWidget());
    m_isRange = range;
    m_mode->button(range ? 1 : 0)->setChecked(true);
    m_single->setVisible(!range);
    m_rangeRow->setVisible(range);
    if (typing)
        focusAddress();
}

void ManualAddForm::focusAddress()
{
    (m_isRange ? m_start : m_single)->edit()->setFocus();
}

void ManualAddForm::submitManualAdd()
{
    const auto &texts = l10n::AppLocalizations::of(this);
    bool valid = true;
    // An empty message means the field is valid, and setting it also clears an error from an
    // earlier submit. The result is gathered instead of returned at once, so one submit marks each
    // wrong field it checks.
    const auto check = [&](FormField *field, const QString &message) {
        field->setError(message);
        valid = valid && message.isEmpty();
    };
    // Fields of the hidden mode are not checked: text left in them from before a switch must not
    // block the submit.
    if (m_isRange) {
        check(m_start, validateProjectorIp(m_start->text(), texts));
        check(m_end, validateProjectorIp(m_end->text(), texts));
    } else {
        check(m_single, validateProjectorAddress(m_single->text(), texts));
    }
    check(m_port, validateProjectorPort(m_port->text(), texts));
    if (!valid)
        return;

    const int port = portOrDefault(m_port->text());
    const QString login = m_login->text();
    const QString password = m_password->text();
    // Entries of a range differ in their address alone; port, login and password are shared, and
    // each starts as offline.
    const auto entryFor = [&](const QString &ip) {
        return ProjectorEntry { ip, std::nullopt, port, login, password, DiscoveryStatus::offline };
    };

    if (!m_isRange) {
        // Checked above, so the canonical form exists.
        const QString ip = core::typedAddress(m_single->text()).value_or(m_single->text());
        // The lookup needs the comparable form because the set holds that form; the entry itself
        // carries the canonical address.
        if (m_existingIps.contains(core::comparableAddress(ip))) {
            widgets::showMessageBar(this, texts.ipAddressAlreadyExistsProject());
            return;
        }
        m_onAddOne(entryFor(ip));
        return;
    }

    // Octets compare as numbers, so "010" and "10" are the same subnet.
    const QStringList start = core::canonicalIpv4(m_start->text()).value_or(QString()).split(u'.');
    const QStringList end = core::canonicalIpv4(m_end->text()).value_or(QString()).split(u'.');
    const QString prefix = start.mid(0, 3).join(u'.');
    if (prefix != end.mid(0, 3).join(u'.')) {
        widgets::showMessageBar(this, texts.startEndIpMustSame());
        return;
    }
    const int first = start.value(3).toInt();
    const int last = end.value(3).toInt();
    // Equal ends are allowed and give a range of one address.
    if (last < first) {
        widgets::showMessageBar(this, texts.startIpMustLessEqual());
        return;
    }
    QList<ProjectorEntry> entries;
    int skipped = 0;
    // Both ends are included. If .11 is already known in a range from .10 to .12, entries are made
    // for .10 and .12 and skipped is 1.
    for (int host = first; host <= last; ++host) {
        const QString ip = prefix + u'.' + QString::number(host);
        if (m_existingIps.contains(ip))
            ++skipped;
        else
            entries.append(entryFor(ip));
    }
    if (skipped > 0)
        widgets::showMessageBar(this, texts.skippedDuplicateIPs(skipped));
    // The whole range goes out in one call. When each address was skipped, the message is the sole
    // result and the callback is not run.
    if (!entries.isEmpty())
        m_onAddMany(entries);
}

} // namespace shell
