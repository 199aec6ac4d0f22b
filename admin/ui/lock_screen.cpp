/*
 * Covers a window with a modal, frameless lock and takes a PIN or an e-mail address to lift it.
 * Input goes from a page to submitPin() or submitEmail(), which await AppLockNotifier::unlock()
 * and turn the outcome into a message, or into the choice page after a verified address. The
 * screen never closes itself: LockGate watches the notifier and takes it down once the state is
 * unlocked. Each text page has its own error and lockout line, and these are always written
 * together. Event filters keep the screen over its cover and above windows that open later.
 */
#include "admin/ui/lock_screen.h"

#include "admin/app_lock_config.h"
#include "admin/app_lock_notifier.h"
#include "l10n/app_localizations.h"
#include "widgets/dialog_kit.h"
#include "widgets/icons.h"
#include "widgets/theme_roles.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QVariantAnimation>

using namespace Qt::StringLiterals;

namespace admin {

namespace {

constexpr int iconSize = 40;

// A small turning arc in place of a button's text while a check runs.
class BusySpinner : public QWidget {
public:
    explicit BusySpinner(QWidget *parent)
        : QWidget(parent)
    {
        setFixedSize(18, 18);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        m_turn.setStartValue(0);
        m_turn.setEndValue(360);
        m_turn.setDuration(900);
        // Loops until stopped, one turn in 900 ms.
        m_turn.setLoopCount(-1);
        connect(&m_turn, &QVariantAnimation::valueChanged, this, [this] { update(); });
    }
    // Stopping the animation along with hiding it ends the repaints that each new value asks for.
    void setRunning(bool running)
    {
        setVisible(running);
        running ? m_turn.start() : m_turn.stop();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(palette().color(QPalette::ButtonText), 2, Qt::SolidLine, Qt::RoundCap));
        // The inset of 2 keeps the thick pen inside the square; the negated angle turns the arc
        // clockwise.
        painter.drawArc(QRectF(rect()).adjusted(2, 2, -2, -2), -m_turn.currentValue().toInt() * 16, 270 * 16);
    }

private:
    QVariantAnimation m_turn;
};

QPushButton *linkButton(const QString &name, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(name);
    widgets::setButtonVariant(button, widgets::ButtonVariant::text);
    button->setAutoDefault(false);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QPushButton *wideButton(const QString &name, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(name);
    widgets::setButtonVariant(button, widgets::ButtonVariant::filled);
    button->setAutoDefault(false);
    button->setMinimumHeight(40);
    auto *spinner = new BusySpinner(button);
    // setBusy() finds the spinner by this name and casts what it finds to BusySpinner, so no other
    // child of the button may carry it.
    spinner->setObjectName(u"spinner"_s);
    spinner->hide();
    auto *row = new QHBoxLayout(button);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(spinner, 0, Qt::AlignCenter);
    return button;
}

QLabel *centredLine(const QString &name, const QColor &color, QWidget *parent)
{
    QLabel *label = widgets::makePlainLabel({}, parent, 13);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setStyleSheet(u"color: %1;"_s.arg(color.name()));
    // Starts hidden; setError() and refreshLockout() show the line when they have a text for it.
    label->hide();
    return label;
}

// A button as tall as the title and line it holds.
class CardButton : public QPushButton {
public:
    using QPushButton::QPushButton;
    // The button's own text is empty, so its usual size would ignore the labels inside. The size
    // comes from the layout instead, and never falls below that of a normal button. All four
    // overrides use the layout unchecked, so it must be installed before a size is asked for.
    QSize sizeHint() const override { return layout()->sizeHint().expandedTo(QPushButton::sizeHint()); }
    QSize minimumSizeHint() const override { return layout()->minimumSize(); }
    bool hasHeightForWidth() const override { return layout()->hasHeightForWidth(); }
    int heightForWidth(int width) const override { return layout()->totalHeightForWidth(width); }
};

// A card that is one big button: a title and a line under it.
QPushButton *choiceCard(const QString &name, const QColor &accent, const QColor &text, QWidget *parent)
{
    auto *card = new CardButton(parent);
    card->setObjectName(name);
    card->setAutoDefault(false);
    card->setCursor(Qt::PointingHandCursor);
    // The name doubles as the selector in the style sheet, so it must be a plain identifier. The
    // thicker border marks the card under the mouse or the keyboard focus.
    card->setStyleSheet(u"QPushButton#%1 { text-align: left; border: 1px solid %2; border-radius: 12px;"
                        " background: %3; padding: 0; }"
                        " QPushButton#%1:hover, QPushButton#%1:focus { border-width: 2px; }"_s.arg(
                            name, accent.name(), widgets::withOpacity(accent, 0.08).name(QColor::HexArgb)));
    QSizePolicy policy = card->sizePolicy();
    policy.setHeightForWidth(true); // the line wraps and the card grows with it
    card->setSizePolicy(policy);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 12, 16, 14);
    column->setSpacing(4);
    QLabel *title = widgets::makePlainLabel({}, card, 14, QFont::DemiBold);
    title->setObjectName(u"title"_s);
    title->setStyleSheet(u"color: %1;"_s.arg(accent.name()));
    title->setWordWrap(true);
    QLabel *line = widgets::makePlainLabel({}, card, 12);
    line->setObjectName(u"line"_s);
    line->setWordWrap(true);
    line->setStyleSheet(u"color: %1;"_s.arg(text.name()));
    for (QLabel *label : { title, line }) {
        // The mouse passes through the labels, so the whole card reacts as one button.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        column->addWidget(label);
    }
    return card;
}

void setCardTexts(QPushButton *card, const QString &title, const QString &line)
{
    card->findChild<QLabel *>(u"title"_s)->setText(title);
    card->findChild<QLabel *>(u"line"_s)->setText(line);
    // The button has no text of its own for a screen reader to read, so the title stands in.
    card->setAccessibleName(title);
}

} // namespace

LockScreen::LockScreen(AppLockNotifier &lock, QWidget *cover)
    : QWidget(cover, Qt::Window | Qt::FramelessWindowHint)
    , m_lock(lock)
    , m_cover(cover)
{
    setObjectName(u"LockScreen"_s);
    // Blocks input to the application's other windows, not just to the cover.
    setWindowModality(Qt::ApplicationModal);
    // Closing must not delete the screen: LockGate owns its lifetime and deletes it after hiding
    // it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    const widgets::ThemeRoles roles = widgets::ThemeRoles::of(this);

    auto *outer = new QVBoxLayout(this);
    outer->addStretch();
    auto *panel = new QFrame(this);
    panel->setObjectName(u"lockPanel"_s);
    panel->setFixedWidth(panelWidth);
    panel->setStyleSheet(u"QFrame#lockPanel { background: %1; border: 1px solid %2; border-radius: 16px; }"_s.arg(
        roles.surface.name(), roles.outline.name()));
    // Centred between stretches rather than by alignment: an aligned item is asked for its
    // height at the full width of the window, too short for the wrapped texts at the panel's.
    auto *centre = new QHBoxLayout;
    centre->addStretch();
    centre->addWidget(panel);
    centre->addStretch();
    outer->addLayout(centre);
    outer->addStretch();

    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(28, 28, 28, 24);
    column->setSpacing(10);
    auto *icon = new QLabel(panel);
    icon->setPixmap(widgets::iconPixmap(u"lock"_s, roles.primary, iconSize, devicePixelRatioF()));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    m_title = widgets::makePlainLabel({}, panel, 20, QFont::Bold);
    m_title->setAlignment(Qt::AlignCenter);
    column->addWidget(m_title);
    m_subtitle = widgets::makePlainLabel({}, panel, 13);
    m_subtitle->setAlignment(Qt::AlignCenter);
    m_subtitle->setWordWrap(true);
    m_subtitle->setStyleSheet(u"color: %1;"_s.arg(roles.secondaryText.name()));
    column->addWidget(m_subtitle);
    column->addSpacing(8);

    m_pages = new QStackedWidget(panel);
    // The order must match the numeric values of Mode, because mode() and showMode() convert
    // between the page index and the enum directly.
    m_pages->addWidget(buildPinPage());
    m_pages->addWidget(buildAddressPage());
    m_pages->addWidget(buildChoicePage());
    column->addWidget(m_pages);

    m_countdown.setInterval(countdownPeriod);
    connect(&m_countdown, &QTimer::timeout, this, &LockScreen::refreshLockout);
    // Runs for the whole life of the screen, so a countdown appears, counts down and vanishes
    // without anyone starting it.
    m_countdown.start();
    connect(&m_lock, &AppLockNotifier::changed, this, &LockScreen::refreshLockout);

    // An open menu holds the keyboard and mouse; it closes before the lock takes them.
    for (int i = 0; i < 16 && QApplication::activePopupWidget(); ++i)
        QApplication::activePopupWidget()->close();
    // Any window that opens while locked (a message from a background task) must not end up
    // above the lock.
    m_shows = platform::subscribeAppEvents({ QEvent::Show }, [this](QObject *watched, QEvent *) {
        windowShown(watched);
        return false;
    });
    if (m_cover) {
        m_cover->installEventFilter(this);
        // The first picture has to be taken here, since followCover() renews it only once the lock
        // is visible.
        m_backdrop = m_cover->grab();
    }
    // These calls write to widgets on every page, so they come after all three pages are built.
    followCover();
    retranslate();
    showMode(Mode::pin);
    refreshLockout();
}

LockScreen::~LockScreen()
{
    if (m_cover)
        m_cover->removeEventFilter(this);
}

// Builds the first page and adds the first entries to m_errors and m_lockouts, which errorText()
// and lockoutText() read. Building another text page before it would change which labels they look
// at.
QWidget *LockScreen::buildPinPage()
{
    const widgets::ThemeRoles roles = widgets::ThemeRoles::of(this);
    auto *page = new QWidget(this);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    m_pin = new QLineEdit(page);
    m_pin->setObjectName(u"pin"_s);
    m_pin->setEchoMode(QLineEdit::Password);
    m_pin->setMaxLength(3);
    // Zero to three digits, so that partial input such as "12" counts as acceptable. QLineEdit
    // sends returnPressed only for acceptable input, and submitPin() needs it to show the message
    // about the length.
    m_pin->setValidator(new QRegularExpressionValidator(QRegularExpression(u"\\d{0,3}"_s), m_pin));
    m_pin->setAlignment(Qt::AlignCenter);
    m_pin->setMinimumHeight(52);
    QFont big = m_pin->font();
    big.setPixelSize(28);
    big.setLetterSpacing(QFont::AbsoluteSpacing, 12);
    m_pin->setFont(big);
    m_pin->setContextMenuPolicy(Qt::NoContextMenu);
    m_eye = m_pin->addAction(widgets::tintedIcon(u"eye"_s, roles.secondaryText, 18), QLineEdit::TrailingPosition);
    m_eye->setObjectName(u"showDigits"_s);
    connect(m_eye, &QAction::triggered, this, [this] {
        m_hideDigits = !m_hideDigits;
        m_pin->setEchoMode(m_hideDigits ? QLineEdit::Password : QLineEdit::Normal);
        // The click on the eye must not cost the operator the cursor in the field.
        m_pin->setFocus();
    });
    // textChanged also fires when the code clears the field, unlike textEdited; submitPin() has to
    // allow for that.
    connect(m_pin, &QLineEdit::textChanged, this, &LockScreen::pinEdited);
    connect(m_pin, &QLineEdit::returnPressed, this, [this] { submitPin(); });
    column->addWidget(m_pin);

    m_errors.append(centredLine(u"pinError"_s, roles.error, page));
    m_lockouts.append(centredLine(u"pinLockout"_s, QColor(widgets::status::orange), page));
    column->addWidget(m_errors.last());
    column->addWidget(m_lockouts.last());

    m_verify = wideButton(u"verify"_s, page);
    connect(m_verify, &QPushButton::clicked, this, [this] { submitPin(); });
    column->addWidget(m_verify);
    m_toAddress = linkButton(u"toAddress"_s, page);
    connect(m_toAddress, &QPushButton::clicked, this, [this] { showMode(Mode::address); });
    column->addWidget(m_toAddress, 0, Qt::AlignHCenter);
    return page;
}

QWidget *LockScreen::buildAddressPage()
{
    const widgets::ThemeRoles roles = widgets::ThemeRoles::of(this);
    auto *page = new QWidget(this);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    m_addressLabel = widgets::makePlainLabel({}, page, 12);
    column->addWidget(m_addressLabel);
    m_address = new QLineEdit(page);
    m_address->setObjectName(u"address"_s);
    m_address->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    m_address->setMinimumHeight(40);
    // Reacts to typing only, so clearing the field from code leaves a message alone.
    connect(m_address, &QLineEdit::textEdited, this, [this] { setError({}); });
    connect(m_address, &QLineEdit::returnPressed, this, [this] { submitEmail(); });
    column->addWidget(m_address);
    m_verifyUnlock = wideButton(u"verifyUnlock"_s, page);
    connect(m_verifyUnlock, &QPushButton::clicked, this, [this] { submitEmail(); });
    column->addWidget(m_verifyUnlock);

    m_errors.append(centredLine(u"addressError"_s, roles.error, page));
    m_lockouts.append(centredLine(u"addressLockout"_s, QColor(widgets::status::orange), page));
    column->addWidget(m_errors.last());
    column->addWidget(m_lockouts.last());

    m_toPin = linkButton(u"toPin"_s, page);
    connect(m_toPin, &QPushButton::clicked, this, [this] { showMode(Mode::pin); });
    column->addWidget(m_toPin, 0, Qt::AlignHCenter);
    return page;
}

QWidget *LockScreen::buildChoicePage()
{
    const widgets::ThemeRoles roles = widgets::ThemeRoles::of(this);
    auto *page = new QWidget(this);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto *heading = new QHBoxLayout;
    heading->setSpacing(8);
    auto *check = new QLabel(page);
    check->setPixmap(widgets::iconPixmap(u"check"_s, roles.primary, 22, devicePixelRatioF()));
    heading->addStretch();
    heading->addWidget(check);
    m_verified = widgets::makePlainLabel({}, page, 15, QFont::Bold);
    heading->addWidget(m_verified);
    heading->addStretch();
    column->addLayout(heading);
    m_choose = widgets::makePlainLabel({}, page, 13);
    m_choose->setAlignment(Qt::AlignCenter);
    column->addWidget(m_choose);

    // Both cards only tell the notifier what was chosen; the screen stays until the lock state
    // changes.
    m_sessionCard = choiceCard(u"thisSessionOnly"_s, roles.primary, roles.onSurface, page);
    connect(m_sessionCard, &QPushButton::clicked, this, [this] { m_lock.unlockForSession(); });
    column->addWidget(m_sessionCard);
    m_disableCard = choiceCard(u"disableLock"_s, roles.error, roles.onSurface, page);
    connect(m_disableCard, &QPushButton::clicked, this, [this] { m_lock.disableLockByEmail(); });
    column->addWidget(m_disableCard);
    m_cancel = linkButton(u"cancelChoice"_s, page);
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        // The address is dropped, so going back means entering and verifying it again.
        m_address->clear();
        showMode(Mode::address);
    });
    column->addWidget(m_cancel, 0, Qt::AlignHCenter);
    return page;
}

void LockScreen::retranslate()
{
    const l10n::AppLocalizations &m = l10n::AppLocalizations::of(this);
    setWindowTitle(m.appLocked());
    m_title->setText(m.appLocked());
    // The address and choice pages share one subtitle.
    m_subtitle->setText(mode() == Mode::pin ? m.enter3DigitPinUnlock() : m.enterBoundAdminEmailVerify());
    // The text is left out while a check runs, because the spinner sits in the middle of the
    // button.
    m_verify->setText(m_busy ? QString() : m.verify());
    m_toAddress->setText(m.unlockWithAdminEmail());
    m_addressLabel->setText(m.adminEmail());
    m_address->setPlaceholderText(u"admin@example.com"_s);
    m_verifyUnlock->setText(m_busy ? QString() : widgets::escapedMnemonic(m.verifyUnlock()));
    m_toPin->setText(m.usePinInstead());
    m_verified->setText(m.emailVerified());
    m_choose->setText(m.chooseHowUnlockTime());
    setCardTexts(m_sessionCard, m.thisSessionOnly(), m.keepLockOperatorPinUnlock());
    setCardTexts(m_disableCard, m.clearOperatorPinDisableLock(), m.appLockTurnedOperatorsEnter());
    m_cancel->setText(m.cancel());
    m_eye->setToolTip(QString());
    // The countdown is a translated text too, so it is written again with the rest.
    refreshLockout();
}

LockScreen::Mode LockScreen::mode() const
{
    return Mode(m_pages->currentIndex());
}

void LockScreen::showMode(Mode mode)
{
    // The panel takes the height of the page shown, not of the tallest one.
    for (int i = 0; i < m_pages->count(); ++i)
        m_pages->widget(i)->setSizePolicy(QSizePolicy::Preferred,
            i == int(mode) ? QSizePolicy::Preferred : QSizePolicy::Ignored);
    // The page changes before retranslate() runs, since the subtitle depends on mode().
    m_pages->setCurrentIndex(int(mode));
    setError({});
    retranslate();
    if (mode == Mode::pin)
        m_pin->setFocus();
    else if (mode == Mode::address)
        m_address->setFocus();
    else
        m_sessionCard->setFocus();
}

QString LockScreen::errorText() const
{
    // isHidden() looks at the label's own flag, so the answer holds even if its page is not in
    // front or the window is not shown, where isVisible() would be false. Every error line has the
    // same text, so the first one will do.
    return m_errors.first()->isHidden() ? QString() : m_errors.first()->text();
}

QString LockScreen::lockoutText() const
{
    return m_lockouts.first()->isHidden() ? QString() : m_lockouts.first()->text();
}

void LockScreen::setError(const QString &text)
{
    for (QLabel *line : std::as_const(m_errors)) {
        line->setText(text);
        // An empty text hides the line, so it takes no room in the panel.
        line->setVisible(!text.isEmpty());
    }
}

// Switches both pages into or out of the waiting state. The disabled buttons stop clicks, while
// the m_busy check in the submit methods stops Enter, as the text fields stay usable. m_busy is
// set first because retranslate() reads it to choose the button texts.
void LockScreen::setBusy(bool busy)
{
    m_busy = busy;
    for (QPushButton *button : { m_verify, m_verifyUnlock }) {
        button->setEnabled(!busy);
        // BusySpinner has no Q_OBJECT, so it is looked up as a QWidget by name and then cast.
        static_cast<BusySpinner *>(button->findChild<QWidget *>(u"spinner"_s))->setRunning(busy);
    }
    retranslate();
}

// Called by the timer, by changes of the lock and after each attempt. Zero seconds or less hides
// the lines; 12 seconds left shows the waiting text with 12 on both pages.
void LockScreen::refreshLockout()
{
    const int seconds = m_lock.lockoutSecondsLeft();
    const QString text = seconds > 0 ? l10n::AppLocalizations::of(this).tryAgainInSeconds(seconds) : QString();
    for (QLabel *line : std::as_const(m_lockouts)) {
        line->setText(text);
        line->setVisible(!text.isEmpty());
    }
}

void LockScreen::pinEdited(const QString &text)
{
    setError({});
    if (text.size() != 3) {
        // An incomplete PIN drops the earlier check, so an answer for "123" cannot be used after
        // the text has changed.
        m_precheckText.clear();
        m_precheck.reset();
        return;
    }
    // Checked while the operator reaches for Enter, so the answer is usually there first.
    m_precheckText = text;
    m_precheck.emplace(m_lock.store().verifyPin(text));
}

// Checks the three digits, uses the answer of the check that pinEdited() started if it was for the
// same text, and lets the notifier decide. Typing "123" starts the check; Enter then awaits that
// same task and hands its result to unlock(). Without a matching check, unlock() gets an empty
// optional.
QCoro::Task<void> LockScreen::submitPin()
{
    if (m_busy)
        co_return;
    const l10n::AppLocalizations &m = l10n::AppLocalizations::of(this);
    const QString text = m_pin->text();
    if (text.size() != 3) {
        setError(m.pinMust3Digits());
        co_return;
    }
    // The screen can be deleted while the coroutine is suspended, so every co_await is followed by
    // a look at this pointer before a member is used.
    QPointer self = this;
    setBusy(true);
    // Stands if unlock() throws: a failed attempt is reported as a wrong PIN and never as a
    // success.
    UnlockOutcome outcome = UnlockOutcome::wrongPin;
    try {
        std::optional<bool> preVerified;
        if (m_precheck && m_precheckText == text) {
            // Moved into a local because the field can still be edited during the wait, and
            // pinEdited() would then reset or replace the member.
            QCoro::Task<bool> check = std::move(*m_precheck);
            m_precheck.reset();
            try {
                preVerified = co_await std::move(check);
            } catch (...) {
                preVerified = false; // a check that failed counts as no match
            }
            if (!self)
                co_return;
        }
        outcome = co_await m_lock.unlock(text, preVerified);
    } catch (...) {
    }
    if (!self)
        co_return;
    setBusy(false);
    m_precheckText.clear();
    m_precheck.reset();
    // Clearing a filled field runs pinEdited(), which wipes the error line, so it has to come
    // before the switch sets a new message.
    m_pin->clear();
    switch (outcome) {
    case UnlockOutcome::success:
    case UnlockOutcome::emailVerified:
        setError({});
        break;
    case UnlockOutcome::wrongPin: {
        const auto &state = m_lock.state();
        // Read again after the wait, as the attempt may have changed the state. If the limit were
        // 5 and 2 failures were counted, 3 would be left; a count above the limit gives 0, and a
        // missing state counts as no failures.
        const int left = std::max(0, AppLockNotifier::failuresBeforeLockout - (state ? state->failedAttempts : 0));
        setError(m.attemptsLeft(left));
        break;
    }
    case UnlockOutcome::lockedOut:
    case UnlockOutcome::disabled:
    case UnlockOutcome::wrongEmail:
        setError(m.incorrectPin());
        break;
    }
    refreshLockout();
    m_pin->setFocus();
}

// Works like submitPin() but without an early check, and a verified address does not lift the lock
// yet: it opens the page where the operator chooses how.
QCoro::Task<void> LockScreen::submitEmail()
{
    if (m_busy)
        co_return;
    const l10n::AppLocalizations &m = l10n::AppLocalizations::of(this);
    const QString text = m_address->text().trimmed();
    // A malformed address is turned down here and never reaches unlock().
    if (!looksLikeEmail(text)) {
        setError(m.enterValidEmailAddress());
        co_return;
    }
    QPointer self = this;
    setBusy(true);
    // Stands if unlock() throws, so the operator sees the address refused.
    UnlockOutcome outcome = UnlockOutcome::wrongEmail;
    try {
        outcome = co_await m_lock.unlock(text);
    } catch (...) {
    }
    if (!self)
        co_return;
    setBusy(false);
    switch (outcome) {
    case UnlockOutcome::emailVerified:
        showMode(Mode::choice);
        break;
    case UnlockOutcome::wrongEmail:
        setError(m.incorrectEmail());
        m_address->setFocus();
        break;
    case UnlockOutcome::lockedOut:
        setError({}); // the lockout line says it
        break;
    default:
        break;
    }
    refreshLockout();
}

void LockScreen::followCover()
{
    if (!m_cover)
        return;
    // Global coordinates, because the lock is a window of its own and not placed relative to its
    // parent.
    const QRect area(m_cover->mapToGlobal(QPoint(0, 0)), m_cover->size());
    // A mere move keeps the old picture; a change of size, say from 800 by 600 to 1024 by 768,
    // needs a new one. The comparison has to come before setGeometry() makes the sizes equal.
    if (area.size() != size() && isVisible())
        m_backdrop = m_cover->grab();
    setGeometry(area);
}

void LockScreen::takeFocus()
{
    raise();
    activateWindow();
    // On the choice page no field is focused, so the card that showMode() picked keeps its place.
    if (mode() == Mode::pin)
        m_pin->setFocus(Qt::ActiveWindowFocusReason);
    else if (mode() == Mode::address)
        m_address->setFocus(Qt::ActiveWindowFocusReason);
}

// A window shown after the lock would come first in the application's modal order and take
// the input; showing the lock again puts it back on top.
void LockScreen::comeBackOnTop()
{
    // Reset before the early return, or a hidden screen would leave the flag set and later windows
    // would go unanswered.
    m_reassertQueued = false;
    if (!isVisible())
        return;
    hide();
    show();
    takeFocus();
}

void LockScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    followCover();
    // Runs on the next turn of the event loop, when the showing is done and the window can be
    // raised and activated.
    QTimer::singleShot(0, this, [self = QPointer(this)] {
        if (self)
            self->takeFocus();
    });
    // Sent on every show, including the one in comeBackOnTop(), so a listener may hear it several
    // times during one lock.
    Q_EMIT shown();
}

void LockScreen::closeEvent(QCloseEvent *event)
{
    // The window manager's close (Alt+F4) does not take the lock away; only an unlock does.
    event->ignore();
}

bool LockScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_cover) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowStateChange:
            followCover();
            break;
        default:
            break;
        }
    }
    // The filter only watches; the cover still handles its own events.
    return false;
}

// Runs for Show events across the application and picks out the windows that could cover the lock.
// The cover, child widgets, popups, tooltips and the lock's own parts are passed over. The widget
// type is tested first because the cast relies on it.
void LockScreen::windowShown(QObject *watched)
{
    if (watched == m_cover || !watched->isWidgetType())
        return;
    auto *widget = static_cast<QWidget *>(watched);
    const Qt::WindowType type = widget->windowType();
    const bool ownWindow = widget == this || isAncestorOf(widget);
    if (widget->isWindow() && !ownWindow && type != Qt::Popup && type != Qt::ToolTip && !m_reassertQueued
        && isVisible()) {
        // Several windows opening in one go lead to a single return to the top. The call is queued
        // so that the new window finishes its own show first.
        m_reassertQueued = true;
        QMetaObject::invokeMethod(this, &LockScreen::comeBackOnTop, Qt::QueuedConnection);
    }
}

void LockScreen::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    // The application stays faintly visible behind the lock.
    if (!m_backdrop.isNull())
        painter.drawPixmap(rect(), m_backdrop);
    // Turns the share into an alpha from 0 to 255: an opacity of 0.5 gives 127.5, cut to 127.
    painter.fillRect(rect(), QColor(0, 0, 0, int(backdropOpacity * 255)));
}

void LockScreen::changeEvent(QEvent *event)
{
    // Only the language is followed. The colours are read when the screen is built, and LockGate
    // builds a new one for each lock.
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

} // namespace admin
