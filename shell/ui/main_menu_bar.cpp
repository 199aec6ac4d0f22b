#include "shell/ui/main_menu_bar.h"

#include "core/app_settings_notifier.h"
#include "core/workspace_notifier.h"
#include "l10n/app_localizations.h"
#include "shell/shell_actions.h"
#include "shell/ui/theme_picker.h"
#include "shell/theme.h"
#include "widgets/count_badge.h"
#include "widgets/key_hint_menu.h"
#include "widgets/theme_roles.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include <algorithm>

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
    QAction *action = menu->addAction(plain(label));
    if (!hint.isEmpty())
        widgets::KeyHintMenu::setKeyHint(action, hint);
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

widgets::CountBadge unreadBadge(int count)
{
    return { QString::number(count), QColor(MainMenuBar::badgeColor), Qt::white };
}

QFont badgeFont(QFont font)
{
    font.setPixelSize(MainMenuBar::badgePixelSize);
    font.setBold(true);
    return font;
}

// The unread badge. Neither the menu bar nor a menu has a place for it after a label, so it lies
// over room left for it by blanks at the label's end, and lets clicks through.
class CountBadgeWidget : public QWidget {
public:
    explicit CountBadgeWidget(QWidget *parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFont(badgeFont(font()));
        hide();
    }
    void setCount(int count)
    {
        m_badge = unreadBadge(count);
        const QSizeF s = m_badge.size(font());
        setFixedSize(qCeil(s.width()), qCeil(s.height()));
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        m_badge.paint(painter, font(), 0, height() / 2.0);
    }

private:
    widgets::CountBadge m_badge;
};

// Blanks that make room for the badge after a label.
QString roomForBadge(const QFont &font, int badgeWidth)
{
    const QFontMetrics metrics(font);
    const int room = MainMenuBar::badgeGap + badgeWidth;
    return QString(qCeil(qreal(room) / qMax(1, metrics.horizontalAdvance(u' '))) + 1, QChar::Nbsp);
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
    // The bar lays its items out at the width it has whenever it is measured, and those that do not
    // fit go to a menu of their own. It is first measured before the window gives it its width: at
    // the width of the screen they all fit, and no such menu is filled and laid out for nothing.
    if (const QScreen *screen = this->screen())
        m_bar->resize(screen->availableGeometry().width(), m_bar->height());
    // The bar takes the free width itself: a menu bar sized to its hint loses its items in a
    // right-to-left window.
    m_bar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    const auto addMenu = [this] {
        auto *menu = new widgets::KeyHintMenu(hintedMenuWidth, m_bar);
        m_bar->addMenu(menu);
        return menu;
    };
    m_file = addMenu();
    m_recent = new widgets::KeyHintMenu(hintedMenuWidth, m_file);
    m_edit = addMenu();
    m_view = addMenu();
    m_help = addMenu();
    if (m_screens.about) {
        m_about = m_bar->addAction(QString());
        connect(m_about, &QAction::triggered, this, [this] { m_screens.about(window()); });
    }
    m_titleBadge = new CountBadgeWidget(m_bar);
    m_bar->installEventFilter(this);
    m_itemBadge = new CountBadgeWidget(m_help);
    m_help->installEventFilter(this);
    for (QMenu *menu : { m_file, m_recent, m_edit, m_view, m_help }) {
        // A menu is sized, and lays out its items, each time it opens. The resize Qt keeps for it
        // until then would lay out every item before the window's first paint, as soon as
        // anything renders a widget of the window (a drop shadow does).
        menu->setAttribute(Qt::WA_PendingResizeEvent, false);
    }
    row->addWidget(m_bar, 1, Qt::AlignVCenter);
    // The lock stands right after the menus. It is placed by hand over the bar's free width: a
    // menu bar sized to its hint in a layout loses its items in a right-to-left window.
    if (m_screens.lockButton) {
        m_lockButton = m_screens.lockButton(this);
        placeLockButton();
    }
    row->addSpacing(8);
    m_themePicker = new ThemePicker(this);
    row->addWidget(m_themePicker, 0, Qt::AlignVCenter);

    core::AppSettingsNotifier &settings = m_actions.settings();
    connect(m_themePicker, &ThemePicker::variantChosen, &settings,
        [&settings](int variant) { settings.setThemeVariant(core::AppThemeVariant(variant)); });
    connect(&settings, &core::AppSettingsNotifier::changed, this, &MainMenuBar::rebuild);
    connect(&m_actions.project(), &ProjectStore::changed, this, &MainMenuBar::fillRecent);
    // Only Undo and Redo depend on the workspace, through its history.
    connect(&m_actions.workspace(), &core::WorkspaceNotifier::historyChanged, this, &MainMenuBar::fillEdit);
    if (m_screens.feedbackState.watch)
        m_screens.feedbackState.watch(this, [this] { fillHelp(); });
    applyMargins();
    rebuild();
}

void MainMenuBar::applyMargins()
{
    // 8 px before the menus and 10 px after the theme picker, whichever way the row runs.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    layout()->setContentsMargins(rtl ? 10 : 8, 0, rtl ? 8 : 10, bottomLine);
}

void MainMenuBar::fitItemsToTheBar()
{
    // A menu bar folds away every item taller than itself, and some scripts (Arabic) stand
    // taller than the bar allows with the theme's padding: the padding gives way, not the menus.
    // Measured as the bar lays its items out now, less the padding they have now.
    int tallest = 0;
    for (QAction *item : m_bar->actions()) {
        if (item->isVisible())
            tallest = std::max(tallest, m_bar->actionGeometry(item).height() - 2 * m_itemPadding);
    }
    const int themePadding = ThemeMetrics {}.menuBarItemPaddingY;
    const int padding = std::clamp((barHeight - bottomLine - tallest) / 2, 0, themePadding);
    if (padding == m_itemPadding)
        return;
    m_itemPadding = padding;
    m_bar->setStyleSheet(padding == themePadding
            ? QString()
            : u"QMenuBar::item { padding-top: %1px; padding-bottom: %1px; }"_s.arg(padding));
}

void MainMenuBar::rebuild()
{
    const auto &messages = l10n::AppLocalizations::of(this);
    m_file->setTitle(plain(messages.file()));
    m_edit->setTitle(plain(messages.edit()));
    m_view->setTitle(plain(messages.view()));
    m_recent->setTitle(plain(messages.openRecent()));
    if (m_about)
        m_about->setText(plain(messages.about()));
    fillFile();
    fillEdit();
    fillView();
    fillHelp();
    fitItemsLater();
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
    const FeedbackMenuState &feedback = m_screens.feedbackState;
    QAction *title = m_help->menuAction();
    m_myFeedbackItem = nullptr;
    const int unread = feedback.unreadReplies ? qMax(0, feedback.unreadReplies()) : 0;
    if (feedback.available && feedback.available()) {
        add(m_screens.feedback, messages.feedback());
        if (m_screens.myFeedback) {
            const ShellScreens::Opener opener = m_screens.myFeedback;
            QString label = messages.myFeedbackLabel();
            if (unread > 0) {
                static_cast<CountBadgeWidget *>(m_itemBadge)->setCount(unread);
                label += roomForBadge(m_help->font(), m_itemBadge->width());
            }
            m_myFeedbackItem
                = addItem(m_help, label, QString(), [this, opener] { opener(window()); });
        }
    }
    m_unreadBadge = unread;
    QString titleText = plain(messages.help());
    if (unread > 0) {
        static_cast<CountBadgeWidget *>(m_titleBadge)->setCount(unread);
        titleText += roomForBadge(m_bar->font(), m_titleBadge->width());
    }
    title->setText(titleText);
    QTimer::singleShot(0, this, &MainMenuBar::placeTitleBadge);
    placeItemBadge();
    // A menu with nothing in it is not offered at all.
    title->setVisible(!m_help->isEmpty());
}

void MainMenuBar::placeItemBadge()
{
    const QRect item = m_myFeedbackItem ? m_help->actionGeometry(m_myFeedbackItem) : QRect();
    if (m_unreadBadge <= 0 || item.isEmpty()) {
        m_itemBadge->hide();
        return;
    }
    // After the label, in the room its trailing blanks leave.
    const QFontMetrics metrics(m_help->font());
    const int labelWidth = metrics.horizontalAdvance(l10n::AppLocalizations::of(this).myFeedbackLabel());
    const int start = 10 + labelWidth + badgeGap; // the item's leading padding, then the label
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int x = rtl ? item.right() - start - m_itemBadge->width() : item.left() + start;
    m_itemBadge->move(x, item.center().y() - m_itemBadge->height() / 2 + 1);
    m_itemBadge->show();
    m_itemBadge->raise();
}

void MainMenuBar::placeTitleBadge()
{
    QAction *title = m_help->menuAction();
    const QRect item = m_bar->actionGeometry(title);
    if (m_unreadBadge <= 0 || !title->isVisible() || item.isEmpty()) {
        m_titleBadge->hide();
        return;
    }
    // At the title's end, inside the item's padding, whichever way the row runs.
    const int inset = 10;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int x = rtl ? item.left() + inset : item.right() - inset - m_titleBadge->width();
    m_titleBadge->move(x, item.center().y() - m_titleBadge->height() / 2 + 1);
    m_titleBadge->show();
    m_titleBadge->raise();
}

void MainMenuBar::placeLockButton()
{
    if (!m_lockButton)
        return;
    // After the last item the bar shows, with the gap the items keep, whichever way the row runs.
    QRect items;
    for (QAction *item : m_bar->actions()) {
        const QRect place = m_bar->actionGeometry(item);
        if (item->isVisible() && !place.isEmpty())
            items |= place;
    }
    const QSize size = m_lockButton->sizeHint().expandedTo(m_lockButton->minimumSize());
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int gap = 8;
    const QPoint barOrigin = m_bar->mapTo(this, QPoint(0, 0));
    int x = 0;
    if (items.isEmpty())
        x = rtl ? barOrigin.x() + m_bar->width() - size.width() : barOrigin.x();
    else
        x = barOrigin.x() + (rtl ? items.left() - gap - size.width() : items.right() + 1 + gap);
    const int y = (height() - bottomLine - size.height()) / 2;
    m_lockButton->setGeometry(QRect(QPoint(x, y), size));
    m_lockButton->raise();
}

void MainMenuBar::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        rebuild();
    else if (event->type() == QEvent::LayoutDirectionChange)
        applyMargins();
    QWidget::changeEvent(event);
}

bool MainMenuBar::eventFilter(QObject *watched, QEvent *event)
{
    // The bar measures its items only once the theme's style sheet has reached it.
    if (watched == m_bar
        && (event->type() == QEvent::Polish || event->type() == QEvent::FontChange
            || event->type() == QEvent::StyleChange))
        fitItemsLater();
    if (watched == m_bar
        && (event->type() == QEvent::Resize || event->type() == QEvent::Move || event->type() == QEvent::LayoutRequest
            || event->type() == QEvent::ActionChanged || event->type() == QEvent::LayoutDirectionChange)) {
        QTimer::singleShot(0, this, &MainMenuBar::placeTitleBadge);
        QTimer::singleShot(0, this, &MainMenuBar::placeLockButton);
    }
    if (watched == m_help && (event->type() == QEvent::Show || event->type() == QEvent::Resize))
        placeItemBadge();
    return QWidget::eventFilter(watched, event);
}

void MainMenuBar::fitItemsLater()
{
    if (m_fitPending)
        return;
    m_fitPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_fitPending = false;
            fitItemsToTheBar();
        },
        Qt::QueuedConnection);
}

} // namespace shell
