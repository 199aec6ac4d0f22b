/*
 * Builds two rows of header buttons from the openers in ShellScreens and the calls in
 * ShellActions. The constructors create the buttons bare, in their order on screen, and
 * retranslate() then gives them text and tinted icons; it runs again on a change of language or
 * palette. A screen without an opener gets no button, so its pointer stays null and setButton()
 * passes over it. The refresh buttons look after their own text and icon.
 */
#include "shell/ui/toolbars.h"

#include "l10n/app_localizations.h"
#include "shell/local_shutdown.h"
#include "shell/shell_actions.h"
#include "shell/ui/shutdown_confirmation.h"
#include "shell/ui/toolbar_refresh_button.h"
#include "widgets/confirm_dialog.h"
#include "widgets/dialog_kit.h"
#include "widgets/icons.h"
#include "widgets/theme_roles.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace shell {

namespace {

constexpr int buttonGap = 8;
constexpr int iconSide = 18;

QHBoxLayout *toolbarRow(QWidget *toolbar)
{
    auto *row = new QHBoxLayout(toolbar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(buttonGap);
    return row;
}

// A toolbar button whose screen exists; none when the screen has no opener.
QPushButton *screenButton(
    QWidget *toolbar, QHBoxLayout *row, const ShellScreens::Opener &open, widgets::ButtonVariant variant)
{
    if (!open)
        return nullptr;
    auto *button = new QPushButton(toolbar);
    widgets::setButtonVariant(button, variant);
    button->setIconSize(QSize(iconSide, iconSide));
    button->setCursor(Qt::PointingHandCursor);
    // The opener is copied into the connection, so it does not depend on the ShellScreens object
    // living on. The window is asked for at the click, since the toolbar may be put into another
    // window after it is built.
    QObject::connect(button, &QPushButton::clicked, toolbar, [toolbar, open] { open(toolbar->window()); });
    row->addWidget(button);
    return button;
}

void setButton(QPushButton *button, const QString &text, const QString &icon, const QColor &color)
{
    if (!button)
        return;
    widgets::setButtonText(button, text);
    button->setIcon(widgets::tintedIcon(icon, color, iconSide));
}

} // namespace

ProjectorToolbar::ProjectorToolbar(ShellActions &actions, const ShellScreens &screens, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"ProjectorToolbar"_s);
    auto *row = toolbarRow(this);
    m_addProjector = screenButton(this, row, screens.addProjector, widgets::ButtonVariant::filled);
    m_manageGroups = screenButton(this, row, screens.manageGroups, widgets::ButtonVariant::outlined);
    // Holds a reference to the actions, which must therefore outlive this button.
    m_refresh = new ToolbarRefreshButton([&actions] { return actions.refreshStatus(); }, this);
    row->addWidget(m_refresh);
    m_scheduledTasks = screenButton(this, row, screens.scheduledTasks, widgets::ButtonVariant::outlined);
    // Takes up the spare width, so the buttons stay together at the leading edge.
    row->addStretch(1);
    retranslate();
}

void ProjectorToolbar::retranslate()
{
    const auto &messages = l10n::AppLocalizations::of(this);
    const widgets::ThemeRoles roles = widgets::ThemeRoles::of(this);
    // The icon colour follows the button's fill: onPrimary on the filled button, onSurface on the
    // outlined ones.
    setButton(m_addProjector, messages.addProjector(), u"add"_s, roles.onPrimary);
    setButton(m_manageGroups, messages.manageGroups(), u"groups"_s, roles.onSurface);
    setButton(m_scheduledTasks, messages.scheduledTasks(), u"schedule"_s, roles.onSurface);
}

void ProjectorToolbar::changeEvent(QEvent *event)
{
    // A palette change counts too, because the icons are pixmaps tinted with theme colours and
    // would keep the old ones.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        retranslate();
    QWidget::changeEvent(event);
}

ComputerToolbar::ComputerToolbar(ShellActions &actions, const ShellScreens &screens, QWidget *parent)
    : QWidget(parent)
    , m_actions(actions)
{
    setObjectName(u"ComputerToolbar"_s);
    auto *row = toolbarRow(this);
    m_scan = screenButton(this, row, screens.scanComputers, widgets::ButtonVariant::filled);
    m_addComputer = screenButton(this, row, screens.addComputer, widgets::ButtonVariant::outlined);
    // Unlike in the projector toolbar, this button depends on an optional function; without it
    // m_refresh stays null.
    if (screens.refreshComputers) {
        m_refresh = new ToolbarRefreshButton(screens.refreshComputers, this);
        row->addWidget(m_refresh);
    }
    m_shutDown = new QPushButton(this);
    widgets::setButtonVariant(m_shutDown, widgets::ButtonVariant::danger);
    m_shutDown->setIconSize(QSize(iconSide, iconSide));
    m_shutDown->setCursor(Qt::PointingHandCursor);
    connect(m_shutDown, &QPushButton::clicked, this, &ComputerToolbar::confirmShutdown);
    row->addWidget(m_shutDown);
    row->addStretch(1);
    retranslate();
}

void ComputerToolbar::confirmShutdown()
{
    // The dialog is opened without blocking, so this method returns before the user has answered.
    // WA_DeleteOnClose frees the dialog afterwards, and the work hangs on accepted(); a rejected
    // dialog does nothing more.
    widgets::ConfirmDialog *dialog = newShutdownConfirmation(window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    ShellActions *actions = &m_actions;
    // The actions object is the context and the only capture, so the answer still works if this
    // toolbar is gone by then, and the connection ends if the actions go first. The shutdown is
    // handed over as a function and is not run here.
    connect(dialog, &QDialog::accepted, actions, [actions] {
        // Leaving the program drops the project like a close does: ask first.
        actions->shutDownThisPcAction([] { return shutdownThisPc(); });
    });
    dialog->open();
}

void ComputerToolbar::retranslate()
{
    const auto &messages = l10n::AppLocalizations::of(this);
    const widgets::ThemeRoles roles = widgets::ThemeRoles::of(this);
    setButton(m_scan, messages.scanLan(), u"search"_s, roles.onPrimary);
    setButton(m_addComputer, messages.addComputerLabel(), u"add"_s, roles.onSurface);
    setButton(m_shutDown, messages.shutDownPc(), u"power_off"_s, roles.onError);
}

void ComputerToolbar::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        retranslate();
    QWidget::changeEvent(event);
}

} // namespace shell
