/*
 * Builds the lock settings as two stacked pages, one offering to switch the lock on and one for
 * changing it, and keeps them in step with the notifier's state. The notifier's changed signal
 * runs sync(), which picks the page and refreshes the values. Hotkey, address and PIN changes go
 * from a button to a dialog, from its chosen signal to an apply method, and from there to the
 * notifier and a notice. The widgets are made without text, and retranslate() fills them, so both
 * pages must exist before it or sync() runs.
 */
#include "admin/ui/app_lock_settings_panel.h"

#include "admin/app_lock_config.h"
#include "admin/app_lock_notifier.h"
#include "admin/ui/app_lock_dialogs.h"
#include "l10n/app_localizations.h"
#include "widgets/dialog_kit.h"
#include "widgets/icons.h"
#include "widgets/message_bar.h"
#include "widgets/theme_roles.h"
#include "widgets/toggle_switch.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace admin {

namespace {

// The caption stays empty until retranslate() sets it; the object name is the fixed handle that
// does not change with the language.
QPushButton *textButton(const QString &name, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(name);
    widgets::setButtonVariant(button, widgets::ButtonVariant::text);
    // Inside a dialog a push button is auto-default from the start, so Enter in a field could
    // press it. Turning that off keeps Enter from opening one of the choice dialogs.
    button->setAutoDefault(false);
    return button;
}

// A label at the start and the rest after a stretch.
QHBoxLayout *settingRow(QLabel *label, std::initializer_list<QWidget *> trailing)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(label);
    row->addStretch();
    for (QWidget *w : trailing)
        row->addWidget(w);
    return row;
}

// Small secondary text that wraps. The colour sits in the label's own style sheet, so a caller
// that needs more rules has to append to that sheet, as the danger box does, and one that needs a
// single line switches wrapping off again.
QLabel *faint(QWidget *parent, int size = 12)
{
    QLabel *label = widgets::makePlainLabel({}, parent, size);
    label->setWordWrap(true);
    label->setStyleSheet(u"color: %1;"_s.arg(widgets::ThemeRoles::of(parent).secondaryText.name()));
    return label;
}

} // namespace

// The order matters: the pages are built first, because the minutes field, the texts and the
// synced values all live in widgets that buildOffPage() and buildOnPage() create.
AppLockSettingsPanel::AppLockSettingsPanel(AppLockNotifier &lock, QWidget *parent)
    : QWidget(parent)
    , m_lock(lock)
{
    setObjectName(u"AppLockSettingsPanel"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_pages = new QStackedWidget(this);
    // The off page takes index 0 and the scrolled on page index 1; sync() selects them by these
    // numbers.
    m_pages->addWidget(buildOffPage());
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(buildOnPage());
    scroll->viewport()->setAutoFillBackground(false); // the dialog's own surface shows through
    // QScrollArea::setWidget() switches the fill on for the widget it takes, so this has to come
    // after that call.
    scroll->widget()->setAutoFillBackground(false);
    m_pages->addWidget(scroll);
    column->addWidget(m_pages);

    const auto &state = m_lock.state();
    // The minutes are filled in here and not in sync(), so a change to another setting does not
    // overwrite what is being typed. Without a state, or with an idle time of 0, the field starts
    // at 10, ready for the moment the switch is turned on.
    m_minutes->setText(QString::number(state && state->idleMinutes > 0 ? state->idleMinutes : fallbackIdleMinutes));
    connect(&m_lock, &AppLockNotifier::changed, this, &AppLockSettingsPanel::sync);
    retranslate();
    // Called once by hand, since the changed signal reports later changes and not the state the
    // lock is in now.
    sync();
}

QWidget *AppLockSettingsPanel::buildOffPage()
{
    auto *page = new QWidget(this);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 16, 0, 0);
    column->setSpacing(10);
    m_titles.append(widgets::makePlainLabel({}, page, 16, QFont::DemiBold));
    m_captions.append(faint(page));
    m_offLine = widgets::makePlainLabel({}, page, 13);
    m_enable = new QPushButton(page);
    m_enable->setObjectName(u"enableAppLock"_s);
    widgets::setButtonVariant(m_enable, widgets::ButtonVariant::filled);
    m_enable->setAutoDefault(false);
    m_enable->setIcon(widgets::tintedIcon(u"lock"_s, widgets::ThemeRoles::of(page).onPrimary, 16));
    connect(m_enable, &QPushButton::clicked, this, &AppLockSettingsPanel::openEnableDialog);
    // last() is the title and caption appended just above for this page; the lists later hold
    // those of the other page too, so that retranslate() can set both in one loop.
    for (QWidget *w : std::initializer_list<QWidget *> { m_titles.last(), m_captions.last(), m_offLine })
        column->addWidget(w);
    column->addWidget(m_enable, 0, Qt::AlignLeading);
    column->addStretch();
    return page;
}

// Lays the rows out from top to bottom: status, idle switch, minutes, hotkey, address, PIN and the
// box that switches the lock off. It creates m_minutes, m_idleSwitch and the value labels that the
// constructor and sync() use without a null check.
QWidget *AppLockSettingsPanel::buildOnPage()
{
    const widgets::ThemeRoles roles = widgets::ThemeRoles::of(this);
    auto *page = new QWidget(this);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 16, 8, 8);
    column->setSpacing(10);
    m_titles.append(widgets::makePlainLabel({}, page, 16, QFont::DemiBold));
    m_captions.append(faint(page));
    column->addWidget(m_titles.last());
    column->addWidget(m_captions.last());

    m_statusLabel = widgets::makePlainLabel({}, page);
    m_statusValue = widgets::makePlainLabel({}, page, 0, QFont::DemiBold);
    m_statusValue->setObjectName(u"status"_s);
    m_statusValue->setStyleSheet(u"color: %1;"_s.arg(roles.primary.name()));
    column->addLayout(settingRow(m_statusLabel, { m_statusValue }));
    column->addWidget(widgets::makeDivider(page));

    m_idleLabel = widgets::makePlainLabel({}, page);
    m_idleSwitch = new widgets::ToggleSwitch(page);
    m_idleSwitch->setObjectName(u"idleSwitch"_s);
    connect(m_idleSwitch, &widgets::ToggleSwitch::clicked, this, [this](bool on) { applyIdleSwitch(on); });
    column->addLayout(settingRow(m_idleLabel, { m_idleSwitch }));

    // The row is a widget of its own and not a bare layout, so that sync() can hide the field, its
    // label and the hint with one call.
    m_timeoutRow = new QWidget(page);
    auto *timeout = new QHBoxLayout(m_timeoutRow);
    timeout->setContentsMargins(0, 0, 0, 0);
    timeout->setSpacing(8);
    m_timeoutLabel = widgets::makePlainLabel({}, m_timeoutRow);
    m_minutes = new QLineEdit(m_timeoutRow);
    m_minutes->setObjectName(u"idleMinutes"_s);
    m_minutes->setFixedWidth(56);
    m_minutes->setMaxLength(2);
    m_minutes->setAlignment(Qt::AlignCenter);
    // The validator limits the characters, not the range: 0 or 99 can be typed, and the apply
    // methods bring the number into range. An empty field counts as acceptable, so Enter still
    // reaches applyMinutesField(), which then has to cope with empty text.
    m_minutes->setValidator(new QRegularExpressionValidator(QRegularExpression(u"\\d{0,2}"_s), m_minutes));
    connect(m_minutes, &QLineEdit::returnPressed, this, &AppLockSettingsPanel::applyMinutesField);
    // Enter takes the minutes at once, as a lock setting is taken; it does not save the dialog.
    widgets::keepEnterInField(m_minutes);
    m_minutesWord = widgets::makePlainLabel({}, m_timeoutRow);
    m_rangeHint = faint(m_timeoutRow);
    // faint() makes wrapping labels; here the hint has to stay on one line beside the field.
    m_rangeHint->setWordWrap(false);
    timeout->addWidget(m_timeoutLabel);
    timeout->addStretch();
    for (QWidget *w : std::initializer_list<QWidget *> { m_minutes, m_minutesWord, m_rangeHint })
        timeout->addWidget(w);
    column->addWidget(m_timeoutRow);
    column->addWidget(widgets::makeDivider(page));

    m_hotkeyLabel = widgets::makePlainLabel({}, page);
    m_hotkeyValue = widgets::makePlainLabel({}, page, 0, QFont::DemiBold);
    m_hotkeyValue->setObjectName(u"hotkey"_s);
    m_hotkeyChange = textButton(u"changeHotkey"_s, page);
    connect(m_hotkeyChange, &QPushButton::clicked, this, &AppLockSettingsPanel::openHotkeyDialog);
    column->addLayout(settingRow(m_hotkeyLabel, { m_hotkeyValue, m_hotkeyChange }));

    m_emailLabel = widgets::makePlainLabel({}, page);
    m_emailValue = widgets::makePlainLabel({}, page, 0, QFont::DemiBold);
    m_emailValue->setObjectName(u"adminEmail"_s);
    m_emailChange = textButton(u"changeEmail"_s, page);
    connect(m_emailChange, &QPushButton::clicked, this, &AppLockSettingsPanel::openEmailDialog);
    column->addLayout(settingRow(m_emailLabel, { m_emailValue, m_emailChange }));
    m_emailCaption = faint(page);
    column->addWidget(m_emailCaption);

    m_pinLabel = widgets::makePlainLabel({}, page);
    m_pinChange = textButton(u"changePin"_s, page);
    connect(m_pinChange, &QPushButton::clicked, this, &AppLockSettingsPanel::openPinDialog);
    column->addLayout(settingRow(m_pinLabel, { m_pinChange }));

    auto *danger = new QFrame(page);
    danger->setObjectName(u"dangerBox"_s);
    // The name in the selector keeps the border and fill to this frame. QLabel is a QFrame too, so
    // a bare QFrame rule would draw a box around the labels inside. The fill is written with
    // HexArgb because the plain colour name would drop its alpha.
    danger->setStyleSheet(u"QFrame#dangerBox { background: %1; border: 1px solid %2; border-radius: 10px; }"_s.arg(
        widgets::withOpacity(roles.error, 0.08).name(QColor::HexArgb), roles.error.name()));
    auto *dangerColumn = new QVBoxLayout(danger);
    dangerColumn->setContentsMargins(14, 12, 14, 12);
    dangerColumn->setSpacing(6);
    m_dangerTitle = widgets::makePlainLabel({}, danger, 14, QFont::DemiBold);
    m_dangerTitle->setStyleSheet(u"color: %1; background: transparent; border: none;"_s.arg(roles.error.name()));
    m_dangerLine = faint(danger);
    // setStyleSheet() replaces the whole sheet, so the new rules are added to the one from
    // faint(), which holds the text colour.
    m_dangerLine->setStyleSheet(m_dangerLine->styleSheet() + u" background: transparent; border: none;"_s);
    m_disable = new QPushButton(danger);
    m_disable->setObjectName(u"disableAppLock"_s);
    m_disable->setAutoDefault(false);
    // %1 stands for both the text and the border colour and is filled by one argument; %2 is the
    // same colour, mostly transparent, for hovering.
    m_disable->setStyleSheet(u"QPushButton { color: %1; background: transparent; border: 1px solid %1;"
                             " border-radius: 6px; padding: 5px 14px; font-weight: 600; }"
                             " QPushButton:hover { background: %2; }"_s.arg(roles.error.name(),
                                 widgets::withOpacity(roles.error, 0.12).name(QColor::HexArgb)));
    connect(m_disable, &QPushButton::clicked, this, &AppLockSettingsPanel::switchOff);
    dangerColumn->addWidget(m_dangerTitle);
    dangerColumn->addWidget(m_dangerLine);
    dangerColumn->addWidget(m_disable, 0, Qt::AlignLeading);
    column->addSpacing(6);
    column->addWidget(danger);
    column->addStretch();
    return page;
}

// Copies the notifier's state into the widgets. It leaves the minutes field alone, and the field's
// text is read again when the switch, Enter or a save asks for it.
void AppLockSettingsPanel::sync()
{
    const auto &state = m_lock.state();
    const bool on = state && state->enabled;
    m_pages->setCurrentIndex(on ? 1 : 0);
    // This return also guards the lines below: past it the state is known to hold a value, so it
    // can be dereferenced.
    if (!on)
        return;
    // An idle time of 0 means that idle locking is off, so there is no separate flag: 0 clears the
    // switch and hides the minutes row, 1 or more sets it and shows the row.
    m_idleSwitch->setChecked(state->idleMinutes >= 1);
    m_timeoutRow->setVisible(state->idleMinutes >= 1);
    m_hotkeyValue->setText(state->hotkeyLabel);
    m_emailValue->setText(state->emailMasked.isEmpty() ? u"—"_s : state->emailMasked);
}

// Sets the fixed texts of both pages, including the hidden one, so that a later page change needs
// no translation. The hotkey and the masked address come from the state and are left to sync().
void AppLockSettingsPanel::retranslate()
{
    const l10n::AppLocalizations &m = l10n::AppLocalizations::of(this);
    for (QLabel *title : std::as_const(m_titles))
        title->setText(m.appLock());
    for (QLabel *caption : std::as_const(m_captions))
        caption->setText(m.protectsUiUnauthorizedUseLocking());
    m_offLine->setText(m.set3DigitPinEnable());
    m_enable->setText(m.enableAppLock());
    m_statusLabel->setText(m.statusAlt());
    m_statusValue->setText(m.enabledLabel());
    m_idleLabel->setText(m.idleAutoLock());
    m_timeoutLabel->setText(m.timeout());
    m_minutesWord->setText(m.minutes());
    m_rangeHint->setText(m.range1To60());
    m_hotkeyLabel->setText(m.globalHotkeyLock());
    m_hotkeyChange->setText(m.change());
    m_emailLabel->setText(m.adminEmail());
    m_emailChange->setText(m.change());
    m_emailCaption->setText(m.usedEmergencyUnlockCredential());
    m_pinLabel->setText(m.operatorPin());
    m_pinChange->setText(m.changePinLabel());
    m_dangerTitle->setText(m.disableAppLock());
    m_dangerLine->setText(m.deletesOperatorPinDisablesLock());
    m_disable->setText(m.disableAppLock());
}

void AppLockSettingsPanel::notify(const QString &text)
{
    widgets::showMessageBar(this, text);
}

// The common end of the changes that report success with a notice. The minutes use
// notifyNotSaved() directly, as a stored idle time gives no notice.
void AppLockSettingsPanel::notifyStored(bool stored, const QString &success)
{
    if (stored)
        notify(success);
    else
        notifyNotSaved();
}

// The reason is read from the notifier at this moment, so call this right after the change that
// failed, before another one can replace it.
void AppLockSettingsPanel::notifyNotSaved()
{
    notify(l10n::AppLocalizations::of(this).logLockSettingsNotSaved(m_lock.lastSaveError()));
}

// Switching off stores 0 but keeps the typed number in the field, so switching on again takes it
// up. Switching on turns an empty field into 10 and a typed 0 into 1, and writes the number used
// back into the field.
void AppLockSettingsPanel::applyIdleSwitch(bool on)
{
    int minutes = 0;
    if (on) {
        bool number = false;
        minutes = m_minutes->text().toInt(&number);
        minutes = std::clamp(number ? minutes : fallbackIdleMinutes, 1, AppLockNotifier::longestIdleMinutes);
        m_minutes->setText(QString::number(minutes));
    }
    if (!m_lock.setIdleMinutes(minutes))
        notifyNotSaved();
}

// An empty field is not an error: nothing is sent and the result is true, so a caller that waits
// for success can go on. A typed 0 becomes 1, and a number above the longest idle time becomes
// that limit.
bool AppLockSettingsPanel::applyMinutesField()
{
    bool number = false;
    const int typed = m_minutes->text().toInt(&number);
    if (!number)
        return true;
    const int minutes = std::clamp(typed, 1, AppLockNotifier::longestIdleMinutes);
    // Written before the save, so the field shows the number that was tried even when storing it
    // fails.
    m_minutes->setText(QString::number(minutes));
    if (m_lock.setIdleMinutes(minutes))
        return true;
    notifyNotSaved();
    return false;
}

// Decides whether the typed text amounts to a change, and leaves the storing and the failure
// notice to applyMinutesField(). With 10 stored, a typed 25 is passed on, while an empty field or
// another 10 causes no save.
bool AppLockSettingsPanel::applyTypedMinutes()
{
    const auto &state = m_lock.state();
    if (!state || !state->enabled || state->idleMinutes < 1)
        return true; // no minutes field is shown
    bool number = false;
    const int typed = m_minutes->text().toInt(&number);
    // The comparison uses the number after clamping: with 1 stored, a typed 0 also counts as 1, so
    // nothing is saved and the field goes back to 1.
    if (!number || std::clamp(typed, 1, AppLockNotifier::longestIdleMinutes) == state->idleMinutes) {
        m_minutes->setText(QString::number(state->idleMinutes));
        return true;
    }
    return applyMinutesField();
}

void AppLockSettingsPanel::applyHotkey(const QString &letter)
{
    notifyStored(m_lock.setLockHotkey(letter), l10n::AppLocalizations::of(this).saved());
}

// Blanks around the address are cut off before the check, and the trimmed form is what gets
// stored. An address that fails the check ends in a notice, and the notifier is not called.
void AppLockSettingsPanel::applyAdminEmail(const QString &typed)
{
    const l10n::AppLocalizations &m = l10n::AppLocalizations::of(this);
    const QString address = typed.trimmed();
    if (!looksLikeEmail(address)) {
        notify(m.enterValidEmailAddress());
        return;
    }
    // The change finishes later, when the panel may already be gone, so the callback holds a
    // guarded pointer. It looks the texts up again, which gives the notice the language in use at
    // that time.
    QPointer self = this;
    QCoro::connect(m_lock.changeAdminEmail(address), this, [self](bool stored) {
        if (self)
            self->notifyStored(stored, l10n::AppLocalizations::of(self).emailUpdated());
    });
}

void AppLockSettingsPanel::applyPin(const QString &result)
{
    const l10n::AppLocalizations &m = l10n::AppLocalizations::of(this);
    static const QRegularExpression threeDigits(u"^\\d{3}$"_s);
    // The marker is tested first: it is not three digits either, so the next check would report a
    // wrong length instead of two PINs that differ.
    if (result == PinSetupDialog::mismatchMarker) {
        notify(m.pinsDoNotMatch());
        return;
    }
    if (!threeDigits.match(result).hasMatch()) {
        notify(m.pinMust3Digits());
        return;
    }
    // As with the address, the result arrives later and the panel may have been closed by then.
    QPointer self = this;
    QCoro::connect(m_lock.changePin(result), this, [self](bool stored) {
        if (self)
            self->notifyStored(stored, l10n::AppLocalizations::of(self).pinUpdated());
    });
}

// Runs as soon as the button is clicked and asks nothing first. The page is not changed here;
// sync() does that when the notifier reports the change.
void AppLockSettingsPanel::switchOff()
{
    notifyStored(m_lock.disableLock(), l10n::AppLocalizations::of(this).saved());
}

// This dialog gets the notifier itself and carries out the change in its own submit(), so no
// result is connected here. open() returns at once, which is why the dialog lives on the heap and
// deletes itself on closing.
void AppLockSettingsPanel::openEnableDialog()
{
    auto *dialog = new EnableLockDialog(m_lock, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void AppLockSettingsPanel::openHotkeyDialog()
{
    const QChar letter = m_lock.lockHotkey().letter();
    // Without a letter in the current hotkey the dialog starts with L marked.
    auto *dialog = new HotkeyChoiceDialog(letter.isNull() ? u'L' : letter, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &LockChoiceDialog::chosen, this, &AppLockSettingsPanel::applyHotkey);
    dialog->open();
}

void AppLockSettingsPanel::openEmailDialog()
{
    auto *dialog = new AdminEmailDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &LockChoiceDialog::chosen, this, &AppLockSettingsPanel::applyAdminEmail);
    dialog->open();
}

void AppLockSettingsPanel::openPinDialog()
{
    auto *dialog = new PinSetupDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // A cancelled dialog closes without chosen, so applyPin() does not run and the old PIN stays.
    connect(dialog, &LockChoiceDialog::chosen, this, &AppLockSettingsPanel::applyPin);
    dialog->open();
}

void AppLockSettingsPanel::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

} // namespace admin
