/*
 * Builds the popup that shows the product, its version and the state of the update check, and
 * keeps it in step with the update and settings notifiers. The constructor lays out mostly empty
 * labels; retranslate() fills them, at the end of construction and again on a language change, and
 * goes on to rebuildUpdate(). That one copies the notifiers' state into the widgets and has
 * fitHeight() size the panel. Clicks travel the other way: they only ask a notifier for something,
 * and its change signal brings the new state back.
 */
#include "admin/ui/about_panel.h"

#include "admin/ui/update_dialog.h"
#include "admin/ui/update_status_chip.h"
#include "admin/update/update_manifest.h"
#include "admin/update/update_notifier.h"
#include "core/app_settings_notifier.h"
#include "l10n/app_localizations.h"
#include "widgets/compact_icon_button.h"
#include "widgets/dialog_kit.h"
#include "widgets/theme_roles.h"
#include "widgets/toggle_switch.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QScreen>
#include <QScrollArea>
#include <QSvgRenderer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace admin {

namespace {

// A path or an address may be longer than the panel is wide: it may break after each separator.
QString breakableText(QString text)
{
    // U+200B is a space of no width: "a/b" becomes "a/", the invisible space and "b", and a label
    // with word wrap may start a new line there.
    for (const QString &separator : { u"/"_s, u"\\"_s })
        text.replace(separator, separator + QChar(0x200B));
    return text;
}

QPixmap appIcon(int side, qreal devicePixelRatio)
{
    // The pixmap is sized in device pixels and painted in logical ones: a side of 52 at a ratio of
    // 2 makes 104 by 104 pixels, while the painter still draws into 52 by 52. The ratio has to be
    // set before the painter opens.
    QPixmap pixmap(QSize(side, side) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    // A new pixmap holds undefined pixels, which would show wherever the drawing leaves gaps.
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(u":/about/kestrava.svg"_s);
    QPainter painter(&pixmap);
    renderer.render(&painter, QRectF(0, 0, side, side));
    return pixmap;
}

} // namespace

AboutPanel::AboutPanel(UpdateScreens screens, QWidget *parent)
    : widgets::FramelessPopup(parent)
    , m_screens(std::move(screens))
{
    setObjectName(u"aboutPanel"_s);
    setFixedWidth(panelWidth);
    const widgets::ThemeRoles roles = widgets::ThemeRoles::of(this);

    auto *column = new QVBoxLayout(this);
    const int frame = widgets::FramelessPopup::frameWidth;
    column->setContentsMargins(frame, frame, frame, frame);
    column->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(20, 12, 12, 12);
    m_title = widgets::makePlainLabel({}, this, 16, QFont::DemiBold);
    m_close = new widgets::CompactIconButton(
        u"close"_s, l10n::AppLocalizations::of(this).closeLabel(), [this] { close(); }, this);
    m_close->setObjectName(u"close"_s);
    header->addWidget(m_title);
    header->addStretch();
    header->addWidget(m_close);
    column->addLayout(header);
    column->addWidget(widgets::makeDivider(this));

    // Everything below the header scrolls when the screen is too short for it.
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // The body follows the width of the viewport, so its texts wrap there; with the horizontal bar
    // switched off, anything wider would be cut.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(u"QScrollArea { background: transparent; }"_s);
    scroll->viewport()->setAutoFillBackground(false);
    auto *body = new QWidget(scroll);
    body->setObjectName(u"aboutBody"_s);
    // The selector names the body alone. A rule without one would pass the transparent background
    // on to the widgets inside it.
    body->setStyleSheet(u"#aboutBody { background: transparent; }"_s);
    auto *content = new QVBoxLayout(body);
    content->setContentsMargins(20, 16, 20, 20);
    content->setSpacing(14);

    auto *identity = new QHBoxLayout;
    identity->setSpacing(14);
    auto *icon = new QLabel(body);
    icon->setPixmap(appIcon(iconSide, devicePixelRatioF()));
    icon->setFixedSize(iconSide, iconSide);
    identity->addWidget(icon, 0, Qt::AlignTop);
    auto *names = new QVBoxLayout;
    names->setSpacing(2);
    auto *nameRow = new QHBoxLayout;
    nameRow->setSpacing(8);
    QLabel *product = widgets::makePlainLabel({}, body, 20, QFont::Bold);
    product->setText(u"kestrava"_s);
    m_version = widgets::makePlainLabel({}, body, 14, QFont::DemiBold);
    m_version->setObjectName(u"version"_s);
    m_version->setText(currentAppVersion());
    m_version->setStyleSheet(u"color: %1;"_s.arg(roles.primary.name()));
    nameRow->addWidget(product, 0, Qt::AlignBaseline);
    nameRow->addWidget(m_version, 0, Qt::AlignBaseline);
    nameRow->addStretch();
    names->addLayout(nameRow);
    m_subtitle = widgets::makePlainLabel({}, body, 12);
    m_subtitle->setStyleSheet(u"color: %1;"_s.arg(roles.secondaryText.name()));
    names->addWidget(m_subtitle);
    identity->addLayout(names, 1);
    content->addLayout(identity);

    content->addWidget(widgets::makeDivider(body));
    m_description = widgets::makePlainLabel({}, body, 13);
    m_description->setObjectName(u"description"_s);
    m_description->setWordWrap(true);
    content->addWidget(m_description);
    content->addWidget(buildUpdateBox(body));
    content->addLayout(buildAutomaticRow(body));
    content->addStretch();

    scroll->setWidget(body);
    column->addWidget(scroll, 1);

    // Queued: a check started by this panel's own button reports back inside that click.
    connect(&m_screens.updates, &UpdateNotifier::changed, this, &AboutPanel::rebuildUpdate, Qt::QueuedConnection);
    // The setting may also be changed outside this panel; the switch then follows.
    connect(&m_screens.settings, &core::AppSettingsNotifier::changed, this, &AboutPanel::rebuildUpdate);
    m_header = header;
    m_body = body;
    const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    // On a screen with 1000 usable pixels the panel may grow to 880. Without a screen the limit
    // stays at QWIDGETSIZE_MAX and the natural height decides.
    if (screen)
        m_heightLimit = int(screen->availableGeometry().height() * maxHeightShare);
    // Comes last, because it runs through rebuildUpdate() into fitHeight(), which needs all the
    // labels, the header, the body and the height limit in place.
    retranslate();
}

void AboutPanel::fitHeight()
{
    if (!m_body)
        return;
    // Header, divider, body and the border, again whenever the body changes (a status on two
    // lines, the Update now button); the body scrolls only when the screen is shorter.
    // The layouts below take in what just changed before the body is measured.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // The panel's width without the border on its two sides: 460 - 2 = 458.
    const int bodyWidth = panelWidth - 2;
    // Wrapped texts make the height depend on the width, so the body is asked for its height at
    // the width it really gets; a plain size hint may assume another one.
    const int bodyHeight
        = m_body->hasHeightForWidth() ? m_body->heightForWidth(bodyWidth) : m_body->sizeHint().height();
    // The body's own minimum is taken at its narrowest, where the wrapped texts are taller than
    // at the panel's width; the scroll area would hold it to that and scroll.
    m_body->setMinimumHeight(bodyHeight);
    // A header of 48 and a body of 400 need 48 + 1 + 400 + 2 = 451. If the limit is 440, the panel
    // gets 440 and the body, held at its minimum of 400, scrolls.
    const int natural = m_header->sizeHint().height() + 1 + bodyHeight + 2;
    setFixedHeight(qMin(m_heightLimit, natural));
}

// Creates the widgets that retranslate() and rebuildUpdate() write to without a null check, so it
// has to run before either of them.
QWidget *AboutPanel::buildUpdateBox(QWidget *parent)
{
    const widgets::ThemeRoles roles = widgets::ThemeRoles::of(this);
    auto *box = new QFrame(parent);
    box->setObjectName(u"updateBox"_s);
    // The background needs the form with alpha, "#AARRGGBB": the plain name() leaves the alpha out
    // and would turn the 4 % tint into the solid colour.
    box->setStyleSheet(u"#updateBox { background: %1; border: 1px solid %2; border-radius: 10px; }"_s.arg(
        widgets::withOpacity(roles.primary, 0.04).name(QColor::HexArgb), roles.line.name()));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(6);
    auto *titleRow = new QHBoxLayout;
    m_updateTitle = widgets::makePlainLabel({}, box, 14, QFont::DemiBold);
    m_chip = new UpdateStatusChip(box);
    titleRow->addWidget(m_updateTitle, 1);
    titleRow->addWidget(m_chip);
    column->addLayout(titleRow);
    m_currentVersion = widgets::makePlainLabel({}, box, 12);
    m_currentVersion->setObjectName(u"currentVersion"_s);
    m_currentVersion->setStyleSheet(u"color: %1;"_s.arg(roles.secondaryText.name()));
    column->addWidget(m_currentVersion);
    // The reason is the system's or the service's own text (a path, a certificate error): shown as
    // it came, so that whoever set up the service or the trust can act on it.
    m_checkFailure = widgets::makePlainLabel({}, box, 11);
    m_checkFailure->setObjectName(u"checkFailureReason"_s);
    m_checkFailure->setWordWrap(true);
    m_checkFailure->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_checkFailure->setStyleSheet(u"color: %1;"_s.arg(roles.secondaryText.name()));
    m_checkFailure->setVisible(false);
    column->addWidget(m_checkFailure);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_check = new QPushButton(box);
    // Push buttons in a dialog are auto-default, so Enter pressed elsewhere in the panel could
    // start a check or open the update dialog.
    m_check->setAutoDefault(false);
    m_updateNow = new QPushButton(box);
    widgets::setButtonVariant(m_updateNow, widgets::ButtonVariant::filled);
    m_updateNow->setAutoDefault(false);
    buttons->addWidget(m_check);
    buttons->addWidget(m_updateNow);
    column->addLayout(buttons);
    // Nothing is taken from the call itself; progress and outcome arrive through the notifier's
    // changed signal.
    connect(m_check, &QPushButton::clicked, this, [this] { m_screens.updates.checkForUpdate(); });
    connect(m_updateNow, &QPushButton::clicked, this, [this] {
        // The panel is a popup that closes when the dialog takes the focus; the dialog goes over the
        // main window instead.
        UpdateDialog::openUpdate(parentWidget() ? parentWidget() : this, m_screens);
    });
    return box;
}

// The returned layout has no parent until the caller adds it to its own, while the widgets in it
// belong to `parent` from the start.
QLayout *AboutPanel::buildAutomaticRow(QWidget *parent)
{
    auto *row = new QHBoxLayout;
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_automaticTitle = widgets::makePlainLabel({}, parent, 13);
    m_automaticTitle->setWordWrap(true);
    m_automaticNote = widgets::makePlainLabel({}, parent, 11);
    m_automaticNote->setWordWrap(true);
    m_automaticNote->setStyleSheet(u"color: %1;"_s.arg(widgets::ThemeRoles::of(this).secondaryText.name()));
    texts->addWidget(m_automaticTitle);
    texts->addWidget(m_automaticNote);
    row->addLayout(texts, 1);
    m_automatic = new widgets::ToggleSwitch(parent);
    m_automatic->setObjectName(u"automaticUpdateSwitch"_s);
    row->addWidget(m_automatic, 0, Qt::AlignVCenter);
    connect(m_automatic, &QAbstractButton::toggled, this, [this](bool on) {
        // A switch that only comes to agree with the stored setting must not write it once more.
        if (on != m_screens.settings.state().autoUpdateCheck)
            m_screens.settings.setAutoUpdateCheck(on);
    });
    return row;
}

void AboutPanel::rebuildUpdate()
{
    const UpdateState &state = m_screens.updates.state();
    m_chip->show(state);
    // The reason is optional, and this flag guards its dereference below. A failure without a
    // reason shows no text here, and any other status clears the old reason and hides its label.
    const bool failed = state.status == UpdateCheckStatus::failed && state.checkError;
    m_checkFailure->setText(failed ? breakableText(*state.checkError) : QString());
    m_checkFailure->setVisible(failed);
    // One check at a time from this button: it comes back when the status leaves `checking`.
    m_check->setEnabled(state.status != UpdateCheckStatus::checking);
    // Shown while a release is held, also when its banner was put off.
    m_updateNow->setVisible(state.manifest.has_value());
    // setChecked() emits toggled when the value changes; blocked until the end of this method, a
    // refresh from the settings is not taken for the operator's click.
    const QSignalBlocker quiet(m_automatic);
    m_automatic->setChecked(m_screens.settings.state().autoUpdateCheck);
    // After the changes above, since the reason and the Update now button take up height only
    // while they are shown.
    fitHeight();
}

void AboutPanel::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_checkedOnOpen)
        return;
    // Set before the check is even scheduled, so that a panel hidden and shown again does not ask
    // for another one.
    m_checkedOnOpen = true;
    // After the first frame, and only while the panel is still open.
    QTimer::singleShot(0, this, [this] {
        // With `this` as its context the timer call is dropped when the panel is destroyed first;
        // the test covers a panel that is closed but still exists.
        if (isVisible())
            m_screens.updates.checkForUpdate();
    });
}

void AboutPanel::openAbout(QWidget *parent, const UpdateScreens &screens)
{
    // Each opening makes a new panel whose m_checkedOnOpen is false, which is why each opening
    // checks again.
    showCentredOver(new AboutPanel(screens, parent), parent);
}

void AboutPanel::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QDialog::changeEvent(event);
}

void AboutPanel::retranslate()
{
    const l10n::AppLocalizations &messages = l10n::AppLocalizations::of(this);
    setWindowTitle(messages.about());
    m_title->setText(messages.about());
    m_subtitle->setText(messages.projectorManagementSoftware());
    m_description->setText(messages.aboutDescription());
    m_updateTitle->setText(messages.softwareUpdate());
    m_currentVersion->setText(messages.currentVersion(currentAppVersion()));
    // A push button reads "&" as the mark of its shortcut letter, hence the escaping for button
    // texts.
    m_check->setText(widgets::escapedMnemonic(messages.checkForUpdates()));
    m_updateNow->setText(widgets::escapedMnemonic(messages.updateNow()));
    m_automaticTitle->setText(messages.automaticallyCheckForUpdates());
    m_automaticNote->setText(messages.manualChecksStillAvailableAbout());
    // Texts in another language may wrap onto more or fewer lines, so the height has to be taken
    // anew, which this does at its end.
    rebuildUpdate();
}

} // namespace admin
