/*
 * Provides the modal dialogs of the application lock: one that switches it on with a first PIN,
 * and three that ask for a new PIN, an address or a hotkey letter. The first does the storing
 * itself: submit() compares its fields, awaits the lock and closes only when the PIN was stored.
 * The others share a frame and store nothing; they send their result as text through the chosen
 * signal and then accept, so whoever opens one has to be connected before the operator confirms.
 * Cancelling sends nothing.
 */
#include "admin/ui/app_lock_dialogs.h"

#include "admin/app_lock_notifier.h"
#include "l10n/app_localizations.h"
#include "widgets/dialog_kit.h"
#include "widgets/icons.h"
#include "widgets/theme_roles.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace admin {

namespace {

// The object name stays the same in every language, unlike the text, which the caller sets.
QPushButton *dialogButton(const QString &name, widgets::ButtonVariant variant, QWidget *parent)
{
    auto *button = widgets::makeButton({}, variant, parent);
    button->setObjectName(name);
    return button;
}

// Cancel and Confirm at the end of a row.
QHBoxLayout *buttonRow(QPushButton *cancel, QPushButton *confirm)
{
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(cancel);
    row->addWidget(confirm);
    return row;
}

} // namespace

QLineEdit *pinField(const QString &name, QWidget *parent, const QString &hint)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setEchoMode(QLineEdit::Password);
    field->setMaxLength(3);
    // Lets every step of typing through: an empty field, "1" and "12" are as acceptable as "123".
    // Whether a PIN is complete is therefore not settled by the field.
    field->setValidator(new QRegularExpressionValidator(QRegularExpression(u"\\d{0,3}"_s), field));
    field->setAlignment(Qt::AlignCenter);
    field->setMinimumHeight(44);
    field->setContextMenuPolicy(Qt::NoContextMenu);
    field->setPlaceholderText(hint);
    QFont big = field->font();
    big.setPixelSize(22);
    big.setLetterSpacing(QFont::AbsoluteSpacing, 10);
    // The hint is drawn in the field's font: large, spaced dots would cut it and pull its letters
    // apart, so the field keeps the inherited font while it shows the hint.
    const auto fitFont = [field, big] {
        // A QFont() with nothing set returns the field to the inherited font. With a hint, an
        // empty field shows it in that font and the first digit switches to the large one; without
        // a hint the field is large throughout.
        field->setFont(field->text().isEmpty() && !field->placeholderText().isEmpty() ? QFont() : big);
    };
    QObject::connect(field, &QLineEdit::textChanged, field, fitFont);
    // No text has changed yet, so the first font has to be chosen by hand.
    fitFont();
    return field;
}

EnableLockDialog::EnableLockDialog(AppLockNotifier &lock, QWidget *parent)
    : QDialog(parent)
    , m_lock(lock)
{
    setModal(true);
    const widgets::ThemeRoles roles = widgets::ThemeRoles::of(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(8);

    auto *heading = new QHBoxLayout;
    auto *icon = new QLabel(this);
    icon->setPixmap(widgets::iconPixmap(u"lock"_s, roles.primary, 22, devicePixelRatioF()));
    heading->addWidget(icon);
    m_title = widgets::makePlainLabel({}, this, 18, QFont::DemiBold);
    heading->addWidget(m_title, 1);
    column->addLayout(heading);
    column->addSpacing(8);

    auto *content = new QWidget(this);
    content->setFixedWidth(contentWidth);
    auto *fields = new QVBoxLayout(content);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setSpacing(6);
    m_pinLabel = widgets::makePlainLabel({}, content, 12);
    m_pin = pinField(u"pin"_s, content);
    m_confirmLabel = widgets::makePlainLabel({}, content, 12);
    m_confirm = pinField(u"confirmPin"_s, content);
    m_note = widgets::makePlainLabel({}, content, 12);
    m_note->setWordWrap(true);
    m_note->setStyleSheet(u"color: %1;"_s.arg(roles.secondaryText.name()));
    m_error = widgets::makePlainLabel({}, content, 12);
    m_error->setObjectName(u"error"_s);
    m_error->setWordWrap(true);
    m_error->setStyleSheet(u"color: %1;"_s.arg(roles.error.name()));
    m_error->hide();
    for (QWidget *w : std::initializer_list<QWidget *> { m_pinLabel, m_pin, m_confirmLabel, m_confirm, m_note, m_error })
        fields->addWidget(w);
    column->addWidget(content);
    column->addSpacing(8);

    m_cancel = dialogButton(u"cancel"_s, widgets::ButtonVariant::text, this);
    m_ok = dialogButton(u"confirm"_s, widgets::ButtonVariant::filled, this);
    widgets::setConfirmingButton(m_ok);
    column->addLayout(buttonRow(m_cancel, m_ok));
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ok, &QPushButton::clicked, this, [this] { submit(); });
    // textEdited comes from the operator's typing and not from setText(), so a complaint
    // disappears as soon as either field is corrected.
    for (QLineEdit *field : { m_pin, m_confirm })
        connect(field, &QLineEdit::textEdited, this, [this] { setError({}); });
    retranslate();
    m_pin->setFocus();
    widgets::makeFixedSize(this);
}

// Runs within the click as far as the co_await and goes on from there once the lock has answered.
// The click handler drops the returned task, so the outcome shows in the dialog alone: it closes,
// or it gives the reason.
QCoro::Task<void> EnableLockDialog::submit()
{
    if (m_busy)
        co_return;
    const l10n::AppLocalizations &m = l10n::AppLocalizations::of(this);
    static const QRegularExpression threeDigits(u"^\\d{3}$"_s);
    const QString pin = m_pin->text();
    // Here the PIN must be whole: "12" passes the field's validator and is turned away at this
    // point.
    if (!threeDigits.match(pin).hasMatch()) {
        setError(m.pinMust3Digits());
        co_return;
    }
    if (m_confirm->text() != pin) {
        setError(m.pinsDoNotMatch());
        co_return;
    }
    // Has to come before the wait, during which the event loop runs on and a second confirmation
    // could arrive.
    setBusy(true);
    setError({});
    // The dialog may be destroyed during the wait. After it, no member may be touched until this
    // pointer has been tested.
    QPointer self = this;
    bool stored = false;
    // An exception leaves `stored` false and so counts as a failed save; the dialog becomes usable
    // again instead of staying busy.
    try {
        stored = co_await m_lock.enableLock(pin);
    } catch (...) {
    }
    if (!self)
        co_return;
    setBusy(false);
    // For the message the localisations are fetched again rather than taken from `m`, since the
    // language may have changed during the wait.
    if (stored)
        accept();
    else
        setError(l10n::AppLocalizations::of(this).logLockSettingsNotSaved(m_lock.lastSaveError()));
}

QString EnableLockDialog::errorText() const
{
    // isHidden() looks at the label's own state. isVisible() would also be false while the dialog
    // itself is not on screen, and an error already set would be missed.
    return m_error->isHidden() ? QString() : m_error->text();
}

void EnableLockDialog::setError(const QString &text)
{
    m_error->setText(text);
    // An empty text is how callers clear the error; hiding the label also closes its gap in the
    // column.
    m_error->setVisible(!text.isEmpty());
}

void EnableLockDialog::setBusy(bool busy)
{
    // The flag stops submit() itself, however it is reached; the disabled buttons show the
    // operator that the dialog is waiting.
    m_busy = busy;
    m_cancel->setEnabled(!busy);
    m_ok->setEnabled(!busy);
}

void EnableLockDialog::retranslate()
{
    const l10n::AppLocalizations &m = l10n::AppLocalizations::of(this);
    setWindowTitle(m.enableAppLock());
    m_title->setText(m.enableAppLock());
    m_pinLabel->setText(m.set3DigitPin());
    m_confirmLabel->setText(m.confirmPin());
    m_note->setText(m.type3DigitsKeyboardInput());
    m_cancel->setText(m.cancel());
    m_ok->setText(m.confirm());
}

void EnableLockDialog::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QDialog::changeEvent(event);
}

// Called first by the derived constructors, which put their fields into the returned column; the
// order of adding is the order on screen, so addButtons() follows the fields. A margin of 16 gives
// 16 at the sides and 12 at the top.
QVBoxLayout *LockChoiceDialog::frame(const QString &title, int margin)
{
    setModal(true);
    setWindowTitle(title);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(margin, margin - 4, margin, 12);
    column->setSpacing(10);
    QLabel *heading = widgets::makePlainLabel({}, this, 17, QFont::DemiBold);
    heading->setObjectName(u"heading"_s);
    // The dialogs are narrow: a long title (the hotkey's, in German) takes a second line.
    heading->setWordWrap(true);
    heading->setText(title);
    column->addWidget(heading);
    return column;
}

void LockChoiceDialog::addButtons(QVBoxLayout *column, std::function<QString()> result)
{
    const l10n::AppLocalizations &m = l10n::AppLocalizations::of(this);
    QPushButton *cancel = dialogButton(u"cancel"_s, widgets::ButtonVariant::text, this);
    QPushButton *confirm = dialogButton(u"confirm"_s, widgets::ButtonVariant::filled, this);
    widgets::setConfirmingButton(confirm);
    cancel->setText(m.cancel());
    confirm->setText(m.confirm());
    column->addLayout(buttonRow(cancel, confirm));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // `result` is called at the click and not now, so it reads what the fields hold at that
    // moment. The widgets it captures are children of the dialog and live as long as the button
    // does.
    connect(confirm, &QPushButton::clicked, this, [this, result = std::move(result)] { choose(result()); });
}

void LockChoiceDialog::choose(const QString &result)
{
    // Sent before the dialog closes, so a directly connected listener has the result by the time
    // accept() reports the end.
    Q_EMIT chosen(result);
    accept();
}

PinSetupDialog::PinSetupDialog(QWidget *parent)
    : LockChoiceDialog(parent)
{
    const l10n::AppLocalizations &m = l10n::AppLocalizations::of(this);
    QVBoxLayout *column = frame(m.newPin());
    QLineEdit *first = pinField(u"pin"_s, this);
    QLineEdit *second = pinField(u"confirmPin"_s, this, m.confirmNewPin());
    column->addWidget(first);
    column->addWidget(second);
    // "123" and "124" send mismatchMarker in place of a PIN, and the dialog closes all the same:
    // telling the operator is left to the receiver. Equal entries go out as they are, two empty
    // ones included.
    addButtons(column, [first, second] { return first->text() == second->text() ? first->text() : mismatchMarker; });
    setFixedWidth(320);
    first->setFocus();
    widgets::makeFixedSize(this);
}

AdminEmailDialog::AdminEmailDialog(QWidget *parent)
    : LockChoiceDialog(parent)
{
    QVBoxLayout *column = frame(l10n::AppLocalizations::of(this).newEmail());
    auto *field = new QLineEdit(this);
    field->setObjectName(u"address"_s);
    // Hints for an on-screen keyboard, not a filter: the text goes out as it was entered.
    field->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    field->setPlaceholderText(u"admin@example.com"_s);
    field->setMinimumHeight(36);
    column->addWidget(field);
    addButtons(column, [field] { return field->text(); });
    setFixedWidth(360);
    field->setFocus();
    widgets::makeFixedSize(this);
}

// Has no Cancel and Confirm: a click on a row is the choice and closes the dialog, and closing it
// any other way sends nothing.
HotkeyChoiceDialog::HotkeyChoiceDialog(QChar current, QWidget *parent)
    : LockChoiceDialog(parent)
{
    const widgets::ThemeRoles roles = widgets::ThemeRoles::of(this);
    QVBoxLayout *column = frame(l10n::AppLocalizations::of(this).globalHotkeyLock(), 16);
    column->setSpacing(4);
    for (const QChar letter : { u'L', u'K', u'J' }) {
        auto *row = new QPushButton(u"Ctrl + Alt + "_s + letter, this);
        row->setObjectName(u"hotkey"_s + letter);
        widgets::setButtonVariant(row, widgets::ButtonVariant::text);
        // Otherwise Enter could choose a letter that the operator never clicked.
        row->setAutoDefault(false);
        row->setStyleSheet(u"text-align: left; padding: 8px 12px;"_s);
        row->setLayoutDirection(Qt::LeftToRight); // a key combination reads the same everywhere
        // Each row gets the tick, drawn transparent unless its letter is the current one, so that
        // the texts line up. If `current` is none of the three, no tick is seen.
        row->setIcon(widgets::tintedIcon(u"check"_s, letter == current ? roles.primary : QColor(Qt::transparent), 16));
        // Sends the letter alone: the row "Ctrl + Alt + K" gives "K".
        connect(row, &QPushButton::clicked, this, [this, letter] { choose(QString(letter)); });
        column->addWidget(row);
    }
    setFixedWidth(280);
    widgets::makeFixedSize(this);
}

} // namespace admin
