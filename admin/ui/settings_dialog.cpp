/*
 * Shows the stored settings in a tabbed form and takes them over on Save. The constructor builds
 * the pages from the current state, lets retranslate() fill in the texts, then lists the network
 * adapters on a worker thread and refills their drop-down when the list arrives. Choices in the
 * two drop-downs are held as drafts in m_languageCode and m_networkDevice, the other edits in
 * their widgets. save() goes in a fixed order: port checks, app lock minutes, one write of the
 * settings, polling, OSC server. A step that fails leaves the dialog open. Failure reasons are
 * kept as raw text so that a language change can word them again.
 */
#include "admin/ui/settings_dialog.h"

#include "admin/ui/app_lock_settings_panel.h"
#include "core/app_settings_notifier.h"
#include "core/osc_server_switch.h"
#include "core/projector_service.h"
#include "l10n/app_localizations.h"
#include "widgets/dialog_kit.h"
#include "widgets/theme_roles.h"
#include "widgets/toggle_switch.h"

#include <QComboBox>
#include <QCoro/QCoroFuture>
#include <QDir>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <array>
#include <optional>

using namespace Qt::StringLiterals;

namespace admin {

namespace {

// Both views point into string literals, which live as long as the program, so the table can be
// constexpr and owns nothing. A QString is made only where an entry is used.
struct LanguageChoice {
    QStringView code;
    QStringView label; // in its own language, the same in every interface language
};

// "system" comes first and is labelled from the catalogue.
constexpr std::array<LanguageChoice, 12> languages { {
    { u"zh", u"简体中文" },
    { u"zh-Hant", u"繁體中文" },
    { u"en", u"English" },
    { u"de", u"Deutsch" },
    { u"fr", u"Français" },
    { u"ja", u"日本語" },
    { u"ko", u"한국어" },
    { u"es", u"Español" },
    { u"it", u"Italiano" },
    { u"pt", u"Português (Brasil)" },
    { u"ru", u"Русский" },
    { u"ar", u"العربية" },
} };

const QString systemLanguage = u"system"_s;

// A whole decimal number above 0, else nothing.
std::optional<int> positiveNumber(const QString &text)
{
    // toInt() reports failure for empty text and for a number too large for int, so "" and
    // "99999999999" both give nothing, as does "0". "08000" gives 8000.
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value <= 0)
        return std::nullopt;
    return value;
}

// The interval typed, held to what the poll timer can wait: a longer one is taken as the
// longest. Nothing for an empty field or zero.
std::optional<int> pollInterval(const QString &text)
{
    // A field of zeros counts as not filled in: "000" gives nothing, and save() then keeps the
    // stored interval, while "007" goes on and gives 7.
    if (text.isEmpty() || std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c == u'0'; }))
        return std::nullopt;
    bool ok = false;
    const qulonglong value = text.toULongLong(&ok);
    // Only digits can be typed, so a failed conversion is a number too long for any integer.
    if (!ok || value > qulonglong(core::maxPollingIntervalSeconds))
        return core::maxPollingIntervalSeconds;
    // The zero test and the cap above leave a value from 1 to maxPollingIntervalSeconds, so
    // narrowing to int loses nothing.
    return int(value);
}

QLineEdit *digitsField(const QString &text, const QString &name, QWidget *parent)
{
    // The pattern also accepts an empty field, which save() reads as "keep the stored value". It
    // puts no limit on the size of the number; that is up to pollInterval() and checkPortField().
    // The validator is a child of the field and is deleted with it.
    auto *field = new QLineEdit(text, parent);
    field->setObjectName(name);
    field->setValidator(new QRegularExpressionValidator(QRegularExpression(u"\\d*"_s), field));
    return field;
}

QLabel *fieldLabel(const QString &name, QWidget *parent)
{
    // Made without text: retranslate() sets it, both at construction and after a change of
    // language. A new label therefore needs a line there too, or it stays blank.
    QLabel *label = widgets::makePlainLabel({}, parent);
    label->setObjectName(name);
    return label;
}

// A label above its field, with an optional error line below it.
QVBoxLayout *labelledField(QLabel *label, QWidget *field, QLabel *error = nullptr)
{
    // The layout has no parent yet and belongs to the caller until it is added to another layout.
    // A hidden error label takes up no room, so the column grows only when the error shows.
    auto *column = new QVBoxLayout;
    column->setSpacing(4);
    column->addWidget(label);
    column->addWidget(field);
    if (error)
        column->addWidget(error);
    return column;
}

} // namespace

SettingsDialog::SettingsDialog(Stores stores, QWidget *parent)
    : QDialog(parent)
    , m_settings(stores.settings)
    , m_projectors(stores.projectors)
    , m_osc(stores.osc)
    , m_listAdapters(std::move(stores.listAdapters))
{
    // This makes the dialog block the whole application if it is shown with show(); open(), which
    // openPreferences() uses, narrows that to the parent window.
    setModal(true);
    setFixedSize(dialogSide, dialogSide);
    const core::AppSettings &settings = m_settings.state();
    // These drafts must be set before the pages are built, because the pages pick their selected
    // entries from them. They can also hold a value that no drop-down entry has, which the widgets
    // alone could not.
    m_languageCode = settings.localeCode;
    m_networkDevice = settings.oscNetworkDevice;

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(16);
    m_title = widgets::makePlainLabel({}, this, 22, QFont::DemiBold);
    column->addWidget(m_title);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(u"tabs"_s);
    m_tabs->setDocumentMode(true);
    m_tabs->setStyleSheet(u"QTabBar::tab { font-weight: 600; padding: 6px 16px; }"_s);
    // The order of the tabs is relied on elsewhere: save() jumps to index 1 to show an OSC error,
    // and retranslate() names the tabs by index. The lock page comes last because it is optional,
    // so its absence shifts no other tab.
    m_tabs->addTab(buildGeneralPage(), QString());
    m_tabs->addTab(buildOscPage(), QString());
    if (stores.appLock) {
        m_appLockPanel = new AppLockSettingsPanel(*stores.appLock, this);
        m_tabs->addTab(m_appLockPanel, QString());
    }
    column->addWidget(m_tabs, 1);

    // Why the last Save did not take.
    m_saveError = widgets::makePlainLabel({}, this);
    m_saveError->setObjectName(u"saveError"_s);
    m_saveError->setWordWrap(true);
    m_saveError->setStyleSheet(
        u"color: %1; font-size: 11px;"_s.arg(widgets::ThemeRoles::of(this).error.name()));
    m_saveError->hide();
    column->addWidget(m_saveError);
    column->addWidget(widgets::makeDivider(this));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_cancel = new QPushButton(this);
    m_cancel->setObjectName(u"cancel"_s);
    widgets::setButtonVariant(m_cancel, widgets::ButtonVariant::text);
    m_save = new QPushButton(this);
    m_save->setObjectName(u"save"_s);
    widgets::setButtonVariant(m_save, widgets::ButtonVariant::filled);
    // Push buttons in a dialog are auto-default from the start, so Enter could press Cancel while
    // it has the focus. Both are switched off, and Save is then marked as the confirming button.
    m_cancel->setAutoDefault(false);
    m_save->setAutoDefault(false);
    widgets::setConfirmingButton(m_save);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_save);
    column->addLayout(buttons);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The result is not needed here: save() closes the dialog itself through accept(), or leaves
    // it open with the reason shown.
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });

    // Comes after both pages are built, since it writes to widgets on each of them.
    retranslate();
    // The task is dropped on purpose: a QCoro task starts at once and runs on without its handle.
    // It comes last because, with no adapter lister, it runs to its end within this call and
    // already refills the drop-down.
    loadNetworkAdapters();
}

QWidget *SettingsDialog::buildGeneralPage()
{
    auto *page = new QWidget(this);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 16, 0, 0);
    column->setSpacing(16);

    m_intervalLabel = fieldLabel(u"intervalLabel"_s, page);
    m_interval = digitsField(QString::number(m_settings.state().pollingIntervalSeconds), u"interval"_s, page);
    auto *intervalRow = new QHBoxLayout;
    intervalRow->setSpacing(6);
    m_interval->setFixedWidth(intervalFieldWidth);
    intervalRow->addWidget(m_interval);
    m_intervalUnit = fieldLabel(u"intervalUnit"_s, page);
    intervalRow->addWidget(m_intervalUnit);
    m_intervalRange = fieldLabel(u"intervalRange"_s, page);
    intervalRow->addWidget(m_intervalRange);
    intervalRow->addStretch();
    auto *interval = new QVBoxLayout;
    interval->setSpacing(4);
    interval->addWidget(m_intervalLabel);
    interval->addLayout(intervalRow);
    column->addLayout(interval);

    m_languageLabel = fieldLabel(u"languageLabel"_s, page);
    m_language = new QComboBox(page);
    m_language->setObjectName(u"language"_s);
    // The label stays empty until retranslate() sets the text of item 0, so this entry has to
    // remain the first.
    m_language->addItem(QString(), systemLanguage);
    for (const LanguageChoice &choice : languages)
        m_language->addItem(choice.label.toString(), choice.code.toString());
    // A stored code that is not in the table gives index -1, which shows no selection.
    // m_languageCode still holds that code, so Save writes it back unchanged unless another
    // language is chosen.
    m_language->setCurrentIndex(m_language->findData(m_languageCode));
    // activated is sent only for a choice made by the user, not for setCurrentIndex(), so filling
    // the box cannot overwrite the draft. The choice takes effect on Save.
    connect(m_language, &QComboBox::activated, this, [this](int index) {
        const QVariant code = m_language->itemData(index);
        if (code.isValid())
            m_languageCode = code.toString();
    });
    column->addLayout(labelledField(m_languageLabel, m_language));
    column->addStretch();
    return page;
}

QWidget *SettingsDialog::buildOscPage()
{
    const core::AppSettings &settings = m_settings.state();
    auto *page = new QWidget(this);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 16, 0, 0);
    column->setSpacing(16);

    const QColor error = widgets::ThemeRoles::of(this).error;
    // Captures by reference, so it may be used only while this function runs. The labels start
    // hidden and get their text from retranslate().
    const auto errorLabel = [&](const QString &name) {
        QLabel *label = fieldLabel(name, page);
        label->setStyleSheet(u"color: %1; font-size: 11px;"_s.arg(error.name()));
        label->hide();
        return label;
    };

    auto *switchRow = new QHBoxLayout;
    m_oscLabel = fieldLabel(u"oscLabel"_s, page);
    m_oscSwitch = new widgets::ToggleSwitch(page);
    m_oscSwitch->setObjectName(u"oscSwitch"_s);
    m_oscSwitch->setChecked(settings.oscActive);
    switchRow->addWidget(m_oscLabel);
    switchRow->addStretch();
    switchRow->addWidget(m_oscSwitch);
    // Why a server that the switch says is on does not listen.
    m_oscError = errorLabel(u"oscError"_s);
    m_oscError->setWordWrap(true);
    auto *switchColumn = new QVBoxLayout;
    switchColumn->setSpacing(4);
    switchColumn->addLayout(switchRow);
    switchColumn->addWidget(m_oscError);
    column->addLayout(switchColumn);
    // A stored "on" whose server failed to start shows its reason as soon as the dialog opens.
    // With the switch stored off, an old failure is not brought up.
    showOscFailure(settings.oscActive ? m_osc.startFailure() : QString());

    m_deviceLabel = fieldLabel(u"deviceLabel"_s, page);
    m_device = new QComboBox(page);
    m_device->setObjectName(u"networkDevice"_s);
    // The address is read from the item's data, because the visible text also contains the
    // adapter's name.
    connect(m_device, &QComboBox::activated, this, [this](int index) {
        const QVariant address = m_device->itemData(index);
        if (address.isValid())
            m_networkDevice = address.toString();
    });
    column->addLayout(labelledField(m_deviceLabel, m_device));

    m_receivePortLabel = fieldLabel(u"receivePortLabel"_s, page);
    m_receivePort = digitsField(QString::number(settings.oscReceivePort), u"receivePort"_s, page);
    m_receivePortError = errorLabel(u"receivePortError"_s);
    m_sendIpLabel = fieldLabel(u"sendIpLabel"_s, page);
    m_sendIp = new QLineEdit(settings.oscSendIp, page);
    m_sendIp->setObjectName(u"sendIp"_s);
    m_sendPortLabel = fieldLabel(u"sendPortLabel"_s, page);
    m_sendPort = digitsField(QString::number(settings.oscSendPort), u"sendPort"_s, page);
    m_sendPortError = errorLabel(u"sendPortError"_s);
    // Connected after the stored port was put in, so the first check comes with the first edit.
    // From then on the error appears and goes away as the user types.
    connect(
        m_receivePort, &QLineEdit::textChanged, this, [this] { checkPortField(m_receivePort, m_receivePortError); });
    connect(m_sendPort, &QLineEdit::textChanged, this, [this] { checkPortField(m_sendPort, m_sendPortError); });

    auto *fields = new QHBoxLayout;
    fields->setSpacing(12);
    for (QVBoxLayout *field : { labelledField(m_receivePortLabel, m_receivePort, m_receivePortError),
             labelledField(m_sendIpLabel, m_sendIp), labelledField(m_sendPortLabel, m_sendPort, m_sendPortError) }) {
        // The stretch keeps label and field at the top when an error line makes a neighbouring
        // column taller. The equal factor of 1 shares the width among the three columns.
        field->addStretch();
        fields->addLayout(field, 1);
    }
    column->addLayout(fields);
    column->addStretch();

    // No adapters are known yet, so this adds just the "any" entry. loadNetworkAdapters() calls it
    // again with the list.
    rebuildDeviceChoices();
    return page;
}

void SettingsDialog::openPreferences(QWidget *parent, core::AppSettingsNotifier &settings,
    core::ProjectorService &projectors, core::OscServerSwitch &osc, AppLockNotifier &appLock)
{
    auto *dialog
        = new SettingsDialog(Stores { settings, projectors, osc, core::listAdapterAddresses, &appLock }, parent);
    // Nobody keeps a pointer to the dialog: it deletes itself when accepted, rejected or closed.
    // open() returns at once, so the stores passed in must outlive the dialog, not just this call.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->QDialog::open();
}

QStringList SettingsDialog::languageCodes()
{
    // Same order as the entries of the language drop-down, "system" first and then the table, so
    // an index in one fits the other.
    QStringList codes { systemLanguage };
    for (const LanguageChoice &choice : languages)
        codes.append(choice.code.toString());
    return codes;
}

bool SettingsDialog::save()
{
    // Both fields are checked so that each shows its own error.
    const bool receivePortOk = checkPortField(m_receivePort, m_receivePortError);
    const bool sendPortOk = checkPortField(m_sendPort, m_sendPortError);
    if (!receivePortOk || !sendPortOk) {
        m_tabs->setCurrentIndex(1);
        return false;
    }

    // The lock keeps its own file; minutes typed without Enter are not lost to Save.
    if (m_appLockPanel && !m_appLockPanel->applyTypedMinutes()) {
        m_tabs->setCurrentWidget(m_appLockPanel);
        return false;
    }

    // Starts from the state as it is now, not as it was when the dialog opened, so settings that
    // this form does not edit keep their latest values. The OSC switch is left out of the copy; it
    // is handled further down through m_osc.
    core::AppSettings next = m_settings.state();
    const auto interval = pollInterval(m_interval->text());
    if (interval)
        next = next.withPollingIntervalSeconds(*interval);
    next = next.withLocaleCode(m_languageCode).withOscNetworkDevice(m_networkDevice);
    if (const auto port = positiveNumber(m_receivePort->text()))
        next = next.withOscReceivePort(*port);
    next = next.withOscSendIp(m_sendIp->text().trimmed());
    if (const auto port = positiveNumber(m_sendPort->text()))
        next = next.withOscSendPort(*port);
    // One write for the whole page: when the file does not take it, nothing is applied and the
    // dialog stays open with the operator's edits and the reason.
    if (!m_settings.saveSettings(next)) {
        showSaveFailure(m_settings.lastWriteError());
        return false;
    }
    showSaveFailure({});
    // Skipped when the field was empty or zero, which leaves the running poll timer alone. It
    // comes after the write, so an interval that could not be stored is not used either.
    if (interval)
        m_projectors.restartPolling(*interval);

    if (m_oscSwitch->isChecked()) {
        // Compared with whether the server listens: a switch stored on over a server that could
        // not bind starts it again. A running server moves to a changed port or address now, so
        // that cues sent there are not lost.
        if (m_osc.isRunning())
            m_osc.applyOscSettings();
        else
            m_osc.startOscServer();
        // Asked again after either call, since a start or a move to another port can leave the
        // server stopped. The settings are already stored by then, so pressing Save again makes a
        // new attempt to start.
        if (!m_osc.isRunning()) {
            // Everything else is applied; the operator sees why next to the switch.
            showOscFailure(m_osc.startFailure());
            m_tabs->setCurrentIndex(1);
            return false;
        }
    } else if (m_settings.state().oscActive || m_osc.isRunning()) {
        // Reached with the switch off while the stored setting or the server itself is still on.
        // When both are off already, nothing is called.
        m_osc.stopOscServer();
    }
    accept();
    return true;
}

void SettingsDialog::showSaveFailure(const QString &reason)
{
    // The bare reason is kept, not the finished sentence, so that retranslate() can pass it back
    // in and get the sentence in the new language. An empty reason clears and hides the line.
    m_saveFailure = reason;
    m_saveError->setText(reason.isEmpty() ? QString()
                                          : l10n::AppLocalizations::of(this).logFileNotSaved(
                                                QDir::toNativeSeparators(m_settings.filePath()), reason));
    m_saveError->setVisible(!reason.isEmpty());
}

void SettingsDialog::showOscFailure(const QString &reason)
{
    m_oscFailure = reason;
    m_oscError->setText(
        reason.isEmpty() ? QString() : l10n::AppLocalizations::of(this).logOscStartFailed(reason));
    m_oscError->setVisible(!reason.isEmpty());
}

bool SettingsDialog::checkPortField(QLineEdit *field, QLabel *error)
{
    // An empty field keeps the stored port; anything typed must be a port the socket can take.
    const QString text = field->text();
    // Stays true for an empty field. toInt() then sets it to false for a number too large for int,
    // before the range is looked at. The function only shows or hides the error; its wording comes
    // from retranslate().
    bool ok = true;
    if (!text.isEmpty()) {
        const int port = text.toInt(&ok);
        ok = ok && port >= minPort && port <= maxPort;
    }
    error->setVisible(!ok);
    return ok;
}

void SettingsDialog::rebuildDeviceChoices()
{
    const l10n::AppLocalizations &messages = l10n::AppLocalizations::of(this);
    // Clearing loses the selection, and a combo box selects the first entry added to it by itself,
    // so the selection is set again from m_networkDevice at the end. None of this sends activated,
    // so the draft is not touched.
    m_device->clear();
    m_device->addItem(messages.anyAdapter(), QString());
    for (const core::NetworkAdapter &adapter : std::as_const(m_adapters)) {
        // An adapter without an IPv4 address is left out of the choices.
        if (!adapter.ipv4.isEmpty())
            m_device->addItem(adapter.name + u"  "_s + adapter.address().text(), adapter.address().text());
    }
    // A stored adapter that is gone shows no selection and stays stored unless another is chosen.
    m_device->setCurrentIndex(m_device->findData(m_networkDevice));
}

QCoro::Task<void> SettingsDialog::loadNetworkAdapters()
{
    // The dialog may be closed and deleted while the listing runs. The coroutine still resumes
    // then, and this pointer, null by that time, tells it not to touch any member.
    QPointer self = this;
    QList<core::NetworkAdapter> adapters;
    if (m_listAdapters) {
        // Some systems take their time enumerating adapters; the dialog stays responsive.
        QFuture<QList<core::NetworkAdapter>> listing = QtConcurrent::run([list = m_listAdapters] {
            // Runs on a pool thread and uses its own copy of the lister, so it does not depend on
            // the dialog still being there. An exception would otherwise be passed on to the
            // coroutine when it takes the result.
            try {
                return list();
            } catch (...) {
                return QList<core::NetworkAdapter> {}; // the drop-down keeps only the "any" entry
            }
        });
        // Execution continues on the dialog's own thread, so the widgets may be used again below.
        adapters = co_await std::move(listing);
    }
    if (!self)
        co_return;
    // A device chosen while the listing ran is kept, because the refill selects by
    // m_networkDevice.
    m_adapters = std::move(adapters);
    rebuildDeviceChoices();
}

void SettingsDialog::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QDialog::changeEvent(event);
}

void SettingsDialog::retranslate()
{
    // Runs at construction and on each language change, so it must give the same result when
    // repeated. It sets texts only and leaves the user's edits and selections as they are.
    const l10n::AppLocalizations &messages = l10n::AppLocalizations::of(this);
    setWindowTitle(messages.preferences());
    m_title->setText(messages.preferencesAlt());
    m_tabs->setTabText(0, messages.general());
    m_tabs->setTabText(1, u"OSC"_s);
    // The third tab exists only when an app lock was passed to the constructor.
    if (m_tabs->count() > 2)
        m_tabs->setTabText(2, messages.appLock());
    m_intervalLabel->setText(messages.updateInterval());
    m_intervalUnit->setText(messages.secondsUnit());
    m_intervalRange->setText(messages.pollIntervalRange(core::maxPollingIntervalSeconds));
    m_languageLabel->setText(messages.language());
    m_language->setItemText(0, messages.followSystem());
    m_oscLabel->setText(messages.oscEnabled());
    // Words the kept reasons again in the current language; with no reason the lines stay hidden.
    showOscFailure(m_oscFailure);
    showSaveFailure(m_saveFailure);
    m_deviceLabel->setText(messages.networkAdapter());
    // Item 0 is the only translated entry; the others show an adapter's name and address, so the
    // list need not be rebuilt.
    m_device->setItemText(0, messages.anyAdapter());
    m_receivePortLabel->setText(messages.receivePort());
    m_sendIpLabel->setText(messages.sendIp());
    m_sendPortLabel->setText(messages.sendPort());
    m_receivePortError->setText(messages.invalidPortRange());
    m_sendPortError->setText(messages.invalidPortRange());
    m_cancel->setText(messages.cancel());
    m_save->setText(messages.save());
}

} // namespace admin
