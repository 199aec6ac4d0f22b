#include "shell/ui/main_menu_bar.h"

#include "core/app_settings_notifier.h"
#include "core/workspace_notifier.h"
#include "l10n/app_localizations.h"
#include "shell/shell_actions.h"
#include "shell/ui/theme_picker.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>

using namespace Qt::StringLiterals;

namespace shell {

namespace {

constexpr int hintedMenuWidth = 220;

// Menu texts are plain: an "&" in a translation or a file name is shown, not a mnemonic.
QString plain(QString text)
{
    return text.replace(u'&', u"&&"_s);
}

// The key hint is a label only; the keys themselves are bound by the shell and the canvas.
QAction *addItem(QMenu *menu, const QString &label, const QString &hint, std::function<void()> run)
{
    QAction *action = menu->addAction(hint.isEmpty() ? plain(label) : plain(label) + u'\t' + hint);
    QObject::connect(action, &QAction::triggered, menu, [run = std::move(run)] { run(); });
    return action;
}

QAction *addCheckItem(QMenu *menu, const QString &label, const QString &hint, bool checked, std::function<void()> run)
{
    QAction *action = addItem(menu, label, hint, std::move(run));
    action->setCheckable(true);
    action->setChecked(checked);
    return action;
}

} // namespace

MainMenuBar::MainMenuBar(ShellActions &actions, ShellScreens screens, QWidget *parent)
    : QWidget(parent)
    , m_actions(actions)
    , m_screens(std::move(screens))
{
    setObjectName(u"MainMenuBar"_s);
    setAttribute(Qt::WA_StyledBackground);
    setFixedHeight(barHeight);
    auto *row = new QHBoxLayout(this);
    row->setSpacing(0);

    m_bar = new QMenuBar(this);
    m_bar->setNativeMenuBar(false);
    // The bar takes the free width itself: a menu bar sized to its hint loses its items in a
    // right-to-left window.
    m_bar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_file = m_bar->addMenu(QString());
    m_recent = new QMenu(m_file);
    m_edit = m_bar->addMenu(QString());
    m_view = m_bar->addMenu(QString());
    m_help = m_bar->addMenu(QString());
    if (m_screens.about) {
        m_about = m_bar->addAction(QString());
        connect(m_about, &QAction::triggered, this, [this] { m_screens.about(window()); });
    }
    for (QMenu *menu : { m_file, m_recent, m_edit, m_view, m_help })
        menu->setMinimumWidth(hintedMenuWidth);
    row->addWidget(m_bar, 1, Qt::AlignVCenter);
    if (m_screens.lockButton) {
        row->addWidget(m_screens.lockButton(this), 0, Qt::AlignVCenter);
        row->addSpacing(8);
    }
    m_themePicker = new ThemePicker(this);
    row->addWidget(m_themePicker, 0, Qt::AlignVCenter);

    core::AppSettingsNotifier &settings = m_actions.settings();
    connect(m_themePicker, &ThemePicker::variantChosen, &settings,
        [&settings](int variant) { settings.setThemeVariant(core::AppThemeVariant(variant)); });
    connect(&settings, &core::AppSettingsNotifier::changed, this, &MainMenuBar::rebuild);
    connect(&m_actions.project(), &ProjectStore::changed, this, &MainMenuBar::fillRecent);
    // Only Undo and Redo depend on the workspace, through its history.
    connect(&m_actions.workspace(), &core::WorkspaceNotifier::historyChanged, this, &MainMenuBar::fillEdit);
    applyMargins();
    rebuild();
}

void MainMenuBar::applyMargins()
{
    // 8 px before the menus and 10 px after the theme picker, whichever way the row runs.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    layout()->setContentsMargins(rtl ? 10 : 8, 0, rtl ? 8 : 10, 1);
}

void MainMenuBar::rebuild()
{
    const auto &messages = l10n::AppLocalizations::of(this);
    m_file->setTitle(plain(messages.file()));
    m_edit->setTitle(plain(messages.edit()));
    m_view->setTitle(plain(messages.view()));
    m_help->setTitle(plain(messages.help()));
    m_recent->setTitle(plain(messages.openRecent()));
    if (m_about)
        m_about->setText(plain(messages.about()));
    fillFile();
    fillEdit();
    fillView();
    fillHelp();
    m_themePicker->setCurrentVariant(int(m_actions.settings().state().themeVariant));
    m_themePicker->setVariantNames({ messages.deepBlue(), messages.deepTeal(), messages.indigoNight(),
        messages.champagneGold(), messages.obsidianBlack() });
}

void MainMenuBar::fillFile()
{
    const auto &messages = l10n::AppLocalizations::of(this);
    ShellActions &a = m_actions;
    m_file->clear();
    addItem(m_file, messages.newProjectLabel(), u"Ctrl+N"_s, [&a] { a.newProjectAction(); });
    addItem(m_file, messages.openProjectLabel(), u"Ctrl+O"_s, [&a] { a.openProjectAction(); });
    m_file->addMenu(m_recent);
    fillRecent();
    m_file->addSeparator();
    addItem(m_file, messages.saveLabel(), u"Ctrl+S"_s, [&a] { a.save(); });
    addItem(m_file, messages.saveAs(), u"Ctrl+Shift+S"_s, [&a] { a.saveAs(); });
    m_file->addSeparator();
    addItem(m_file, messages.exit(), u"Ctrl+Q"_s, [&a] { a.quitAction(); });
}

void MainMenuBar::fillRecent()
{
    const auto &messages = l10n::AppLocalizations::of(this);
    ShellActions &a = m_actions;
    m_recent->clear();
    const QStringList recent = a.project().recentProjects();
    if (recent.isEmpty()) {
        m_recent->addAction(plain(messages.noRecentProjects()))->setEnabled(false);
        return;
    }
    const QFontMetrics metrics(m_recent->font());
    for (const QString &path : recent) {
        const QString name = metrics.elidedText(projectFileName(path), Qt::ElideRight, 320);
        QAction *item = addItem(m_recent, name, QString(), [&a, path] { a.openRecentProjectAction(path); });
        item->setToolTip(path);
    }
    m_recent->addSeparator();
    addItem(m_recent, messages.clearRecent(), QString(), [&a] { a.clearRecentProjects(); });
}

void MainMenuBar::fillEdit()
{
    const auto &messages = l10n::AppLocalizations::of(this);
    ShellActions &a = m_actions;
    core::WorkspaceNotifier &workspace = a.workspace();
    const auto open = [this](const ShellScreens::Opener &opener) { return [this, opener] { opener(window()); }; };
    m_edit->clear();
    addItem(m_edit, messages.undoLabel(), u"Ctrl+Z"_s, [&workspace] {
        workspace.undo();
    })->setEnabled(workspace.canUndo());
    addItem(m_edit, messages.redoLabel(), u"Ctrl+Y"_s, [&workspace] {
        workspace.redo();
    })->setEnabled(workspace.canRedo());
    m_edit->addSeparator();
    addItem(m_edit, messages.refreshAlt(), u"F5"_s, [&a] { a.refreshStatus(); });
    if (m_screens.manageGroups)
        addItem(m_edit, messages.manageGroups(), QString(), open(m_screens.manageGroups));
    if (m_screens.scheduledTasks)
        addItem(m_edit, messages.scheduledTasks(), QString(), open(m_screens.scheduledTasks));
    if (m_screens.preferences)
        addItem(m_edit, messages.preferences(), QString(), open(m_screens.preferences));
}

void MainMenuBar::fillView()
{
    const auto &messages = l10n::AppLocalizations::of(this);
    ShellActions &a = m_actions;
    const core::AppSettings &settings = a.settings().state();
    m_view->clear();
    const auto viewItem = [&](const QString &label, const QString &hint, core::WorkspaceView view) {
        addCheckItem(m_view, label, hint, settings.workspaceView == view, [&a, view] { a.showView(view); });
    };
    viewItem(messages.controls(), u"Ctrl+1"_s, core::WorkspaceView::controls);
    viewItem(messages.monitoring(), u"Ctrl+2"_s, core::WorkspaceView::monitoring);
    viewItem(messages.computerManagement(), u"Ctrl+3"_s, core::WorkspaceView::computerManager);
    m_view->addSeparator();
    const bool showLogs = settings.showLogs;
    addCheckItem(m_view, messages.showLogs(), QString(), showLogs, [&a, showLogs] { a.setShowLogs(!showLogs); });
}

void MainMenuBar::fillHelp()
{
    const auto &messages = l10n::AppLocalizations::of(this);
    m_help->clear();
    const auto add = [&](const ShellScreens::Opener &opener, const QString &label) {
        if (opener)
            addItem(m_help, label, QString(), [this, opener] { opener(window()); });
    };
    add(m_screens.keyboardShortcuts, messages.keyboardShortcuts());
    add(m_screens.oscReference, messages.oscReference());
    add(m_screens.userGuide, messages.userGuide());
    add(m_screens.feedback, messages.feedback());
    add(m_screens.myFeedback, messages.myFeedbackLabel());
    // A menu with nothing in it is not offered at all.
    m_help->menuAction()->setVisible(!m_help->isEmpty());
}

void MainMenuBar::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        rebuild();
    else if (event->type() == QEvent::LayoutDirectionChange)
        applyMargins();
    QWidget::changeEvent(event);
}

} // namespace shell
