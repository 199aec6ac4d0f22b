// Every screen, dialog, menu, drop-down list, tooltip and notice of the program, with content, in
// every language and every theme, on a 1280x720 screen, and in a sample of them on the screens and
// window sizes operators have (a laptop at 125 % and 150 %, a window made small): it fails on a
// text that does not fit, siblings that overlap, a text too faint against its background, a widget
// reaching outside what holds it, or a window outside the screen's available area.
//
// The program is built by its own start-up, on simulated projectors and a simulated web service
// (see the rig). KESTRAVA_LAYOUT_LANGUAGES and KESTRAVA_LAYOUT_THEMES (comma-separated) pick some
// languages and themes, so that the run can be split; KESTRAVA_LAYOUT_SHOTS=<folder> keeps a
// picture of each screen looked at, KESTRAVA_LAYOUT_TRACE prints each with the time it took.
// KESTRAVA_LAYOUT_SCREEN=<width>x<height> gives the screen in device pixels (with QT_SCALE_FACTOR
// for a display scale), KESTRAVA_LAYOUT_WINDOW=<width>x<height> the size the operator gave the
// main window.

#include "admin/admin_providers.h"
#include "admin/app_lock_notifier.h"
#include "admin/ui/lock_screen.h"
#include "admin/ui/my_feedback_dialog.h"
#include "admin/update/update_notifier.h"
#include "automation/osc_reference.h"
#include "automation/ui/custom_commands_panel.h"
#include "automation/ui/schedule_editor_dialog.h"
#include "automation/ui/schedule_fields.h"
#include "automation/ui/scheduled_tasks_panel.h"
#include "computers/ui/computer_manager_view.h"
#include "computers/ui/computer_table.h"
#include "core/app_settings_notifier.h"
#include "core/projector_service.h"
#include "core/providers.h"
#include "core/workspace_notifier.h"
#include "l10n/app_localizations.h"
#include "panels/color_adjust_session.h"
#include "panels/ui/color_adjust_dialog.h"
#include "panels/ui/geometry_dialog.h"
#include "panels/ui/light_output_dialog.h"
#include "shell/ui/edit_projector_dialog.h"
#include "shell/ui/group_bar.h"
#include "shell/ui/main_menu_bar.h"
#include "shell/ui/projector_canvas.h"
#include "shell/ui/tutorial_dialog.h"
#include "tests/layout/tst_ui_layout_check_rig.h"
#include "tests/support/layout_check.h"
#include "widgets/compact_icon_button.h"
#include "widgets/compacting_bar.h"
#include "widgets/hover_tooltip.h"
#include "widgets/message_bar.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QGraphicsEffect>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;
using layoutcheck::LongNames;

namespace {

using Finding = testing::LayoutFinding;
using Kind = Finding::Kind;

const QStringList allLanguages { u"en"_s, u"de"_s, u"fr"_s, u"es"_s, u"it"_s, u"pt"_s, u"ru"_s, u"ja"_s, u"ko"_s,
    u"zh"_s, u"zh-Hant"_s, u"ar"_s };

const QList<std::pair<QString, core::AppThemeVariant>> allThemes {
    { u"black"_s, core::AppThemeVariant::black },
    { u"champagne"_s, core::AppThemeVariant::champagne },
    { u"blue"_s, core::AppThemeVariant::blue },
    { u"teal"_s, core::AppThemeVariant::teal },
    { u"indigo"_s, core::AppThemeVariant::indigo },
};

// How long a screen may take to appear or settle on a loaded machine; conditions end the wait
// as soon as they hold.
constexpr int patience = 30000;

// A size given as "<width>x<height>" in `variable`, or `fallback`.
QSize sizeFromEnvironment(const char *variable, QSize fallback)
{
    const QStringList parts = qEnvironmentVariable(variable).split(u'x');
    if (parts.size() != 2)
        return fallback;
    bool wide = false;
    bool high = false;
    const QSize size(parts[0].toInt(&wide), parts[1].toInt(&high));
    return wide && high && !size.isEmpty() ? size : fallback;
}

// The screen in device pixels; the display scale (QT_SCALE_FACTOR) makes it smaller in points.
QSize screenPixels()
{
    return sizeFromEnvironment("KESTRAVA_LAYOUT_SCREEN", QSize(1280, 720));
}

// What the check finds and is known. `screen`, `widget` and `measure` are regular expressions
// matched against the screen's name, the widget's description and the measure; `languages` and
// `themes` empty mean all.
struct Known {
    QString screen;
    Kind kind;
    QString widget;
    QString measure;
    QStringList languages;
    QStringList themes;
    QString reason;
};

const QList<Known> knownByDesign {
    { u"computers"_s, Kind::contrast, u"#powerOn"_s, u"2\\.[78]:1"_s, {}, {},
        u"white on the status green (#4caf50, 2.8:1): the colours the product is known by"_s },
    { u"scan LAN: results.*"_s, Kind::contrast, u"#latency"_s, u"2\\.[78]:1 \\(text #ffffff on #4caf50\\)"_s, {}, {},
        u"a found computer's answer time, white on the same status green"_s },
    { u"geometry \\d: tooltip .*"_s, Kind::outside, u"^QWidget$"_s, u"px above of panels::GeometryDialog"_s, {}, {},
        u"the bubble always stands above its control, also over the top edge of the window that holds it"_s },
};

struct Seen {
    QString screen;
    QString language;
    QString theme;
    Finding finding;
};

bool matches(const Known &known, const Seen &seen)
{
    return known.kind == seen.finding.kind && QRegularExpression(u"^(?:"_s + known.screen + u")$"_s).match(seen.screen).hasMatch()
        && QRegularExpression(known.widget).match(seen.finding.widget).hasMatch()
        && QRegularExpression(known.measure).match(seen.finding.measure).hasMatch()
        && (known.languages.isEmpty() || known.languages.contains(seen.language))
        && (known.themes.isEmpty() || known.themes.contains(seen.theme));
}

// Menus, tooltips and drop-down lists: looked at by their owners. Dialogs that close on a click
// outside are popups too, and are looked at as windows.
bool isPopup(const QWidget *w)
{
    return qobject_cast<const QMenu *>(w) || w->windowType() == Qt::ToolTip || w->inherits("QTipLabel")
        || w->inherits("QComboBoxPrivateContainer");
}

// The shown windows that are not popups.
QWidgetList shownWindows()
{
    QWidgetList shown;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && !isPopup(w))
            shown << w;
    }
    return shown;
}

// The widgets found now, each let go if it is destroyed while the others are looked at (a view
// rebuilds its parts when a store changes).
template<typename T> QList<QPointer<T>> guarded(const QList<T *> &found)
{
    return QList<QPointer<T>>(found.cbegin(), found.cend());
}

// The file handed to the system's browser, in place of a browser.
class PageCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public Q_SLOTS:
    void open(const QUrl &url) { opened << url; }
};

} // namespace

class TestLayoutCheck : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void checkSeesEachFault_data();
    void checkSeesEachFault();
    void everyScreenLooksRight_data();
    void everyScreenLooksRight();

private:
    // Shows the window that `trigger` opens (it may run a dialog's own loop), hands it to
    // `inspect` once it has settled, then closes it when it is still open.
    void whenShown(const QString &what, const std::function<void()> &trigger,
        const std::function<void(QWidget *)> &inspect);
    void settle(QWidget *window);
    void look(const QString &screen, QWidget *window);
    // Looks at `window`, then at each page of its tabs scrolled through, then at its drop-down lists.
    void explore(const QString &screen, QWidget *window);
    void scrollThrough(const QString &screen, QWidget *window, QWidget *within);
    void lookAtDropDowns(const QString &screen, QWidget *window);
    void lookAtMenu(const QString &screen, QMenu *menu, const QPoint &at);
    void lookAtTooltips(const QString &screen, QWidget *window);
    void lookAtContextMenu(const QString &screen, QLineEdit *field);
    void apply(const QString &language, core::AppThemeVariant theme);
    void clickNamed(QWidget *root, const QString &name);
    void clickText(QWidget *root, const QString &text);
    void trigger(int menu, const QString &text);
    QMenu *barMenu(int menu);

    // The parts of the program, in the order an operator meets them.
    void views();
    void groupBarOverflow();
    void controlPanel();
    void menus();
    void projectorDialogs();
    void adjustmentDialogs();
    void automationScreens();
    void preferences();
    void helpScreens();
    void updateStages();
    void computerScreens();
    void fileDialogs();
    void notices();
    void lockScreen();

    std::unique_ptr<layoutcheck::Rig> m_rig;
    PageCatcher m_pages;
    QString m_language;
    QString m_theme;
    QStringList m_failures;
    QSet<int> m_usedKnown;
};

void TestLayoutCheck::initTestCase()
{
    // The screen in points is its pixels over the scale, rounded.
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QSizeF pixels = QSizeF(screen->geometry().size()) * screen->devicePixelRatio();
    QVERIFY2(std::abs(pixels.width() - screenPixels().width()) < screen->devicePixelRatio()
            && std::abs(pixels.height() - screenPixels().height()) < screen->devicePixelRatio(),
        qPrintable(u"screen of %1x%2 points at %3"_s.arg(screen->geometry().width())
                       .arg(screen->geometry().height())
                       .arg(screen->devicePixelRatio())));
    // Pages the program opens in the browser come here.
    QDesktopServices::setUrlHandler(u"file"_s, &m_pages, "open");
    m_rig = std::make_unique<layoutcheck::Rig>();
    QTRY_VERIFY_WITH_TIMEOUT(m_rig->window().isVisible(), patience);
    QVERIFY(QTest::qWaitForWindowExposed(&m_rig->window()));
    // The window as small as the operator made it.
    if (const QSize window = sizeFromEnvironment("KESTRAVA_LAYOUT_WINDOW", {}); window.isValid()) {
        m_rig->window().resize(window);
        QTRY_COMPARE_WITH_TIMEOUT(m_rig->window().size(), window, patience);
    }
    m_rig->fill();
    m_rig->scan();
}

void TestLayoutCheck::cleanupTestCase()
{
    // Known findings that no run saw any more: the row can go.
    const QList<Known> all = knownByDesign;
    for (int i = 0; i < all.size(); ++i) {
        if (!m_usedKnown.contains(i))
            qInfo("not seen in this run: %s %s %s", qPrintable(all[i].screen), qPrintable(testing::kindName(all[i].kind)),
                qPrintable(all[i].widget));
    }
    m_rig.reset();
    QDesktopServices::unsetUrlHandler(u"file"_s);
}

void TestLayoutCheck::settle(QWidget *window)
{
    if (!window->isWindow() || !isPopup(window))
        QVERIFY(QTest::qWaitForWindowExposed(window->window()));
    // Content that is fetched (values from a projector, tickets from the service) shows a
    // spinner until it is there.
    const auto busy = [window] {
        for (QWidget *w : window->findChildren<QWidget *>()) {
            if (w->inherits("widgets::BusySpinner") && w->isVisible())
                return true;
        }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(!busy(), patience);
    // A change of theme fades the old look out over the new one.
    const auto fading = [window] {
        for (auto *overlay : window->findChildren<QLabel *>(Qt::FindDirectChildrenOnly)) {
            if (overlay->testAttribute(Qt::WA_TransparentForMouseEvents) && overlay->graphicsEffect())
                return true;
        }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(!fading(), patience);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

void TestLayoutCheck::whenShown(
    const QString &what, const std::function<void()> &trigger, const std::function<void(QWidget *)> &inspect)
{
    const QWidgetList before = shownWindows();
    bool seen = false;
    QTimer poll;
    poll.setInterval(5);
    connect(&poll, &QTimer::timeout, this, [&] {
        QWidget *shown = nullptr;
        for (QWidget *w : shownWindows()) {
            if (!before.contains(w))
                shown = w;
        }
        if (!shown)
            return;
        poll.stop();
        seen = true;
        const QPointer<QWidget> guard = shown;
        settle(shown);
        if (guard)
            inspect(shown);
        if (!guard || !guard->isVisible())
            return;
        if (auto *dialog = qobject_cast<QDialog *>(guard.data()))
            dialog->reject();
        else
            guard->close();
    });
    poll.start();
    trigger();
    if (!QTest::qWaitFor([&] { return seen; }, patience))
        m_failures << u"%1 [%2, %3]: did not open"_s.arg(what, m_language, m_theme);
}

void TestLayoutCheck::look(const QString &screen, QWidget *window)
{
    static QElapsedTimer trace;
    if (!trace.isValid())
        trace.start();
    if (qEnvironmentVariableIsSet("KESTRAVA_LAYOUT_TRACE"))
        qInfo("%6lld ms %s", trace.restart(), qPrintable(screen));
    // For whoever wants to see what was looked at.
    const QString shots = qEnvironmentVariable("KESTRAVA_LAYOUT_SHOTS");
    if (!shots.isEmpty())
        window->grab().save(u"%1/%2-%3-%4.png"_s.arg(shots, QString(screen).replace(u'/', u'-'), m_language, m_theme)
                                .replace(u' ', u'_'));
    testing::LayoutCheckOptions options;
    options.screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Qt's size grip sits in the corner over whatever is there.
    options.floating << u"QSizeGrip"_s;
    const QList<Known> all = knownByDesign;
    for (const Finding &finding : testing::checkLayout(window, options)) {
        const Seen seen { screen, m_language, m_theme, finding };
        bool known = false;
        for (int i = 0; i < all.size(); ++i) {
            if (matches(all[i], seen)) {
                known = true;
                m_usedKnown.insert(i);
            }
        }
        if (!known)
            m_failures << u"%1 [%2, %3]: %4"_s.arg(screen, m_language, m_theme, finding.line());
    }
}

void TestLayoutCheck::explore(const QString &screen, QWidget *window)
{
    look(screen, window);
    scrollThrough(screen, window, window);
    for (const QPointer<QTabBar> &bar : guarded(window->findChildren<QTabBar *>())) {
        if (!bar || !bar->isVisible() || bar->count() < 2)
            continue;
        const QPointer<QTabBar> &guard = bar;
        const int start = bar->currentIndex();
        for (int tab = 0; guard && tab < bar->count(); ++tab) {
            if (tab == start || !bar->isTabEnabled(tab) || !bar->isTabVisible(tab))
                continue;
            bar->setCurrentIndex(tab);
            settle(window);
            const QString page = u"%1: tab %2"_s.arg(screen).arg(tab + 1);
            look(page, window);
            scrollThrough(page, window, window);
            lookAtDropDowns(page, window);
        }
        if (guard) {
            bar->setCurrentIndex(start);
            settle(window);
        }
    }
    lookAtDropDowns(screen, window);
}

void TestLayoutCheck::scrollThrough(const QString &screen, QWidget *window, QWidget *within)
{
    for (const QPointer<QScrollArea> &area : guarded(within->findChildren<QScrollArea *>())) {
        if (!area || !area->isVisible() || area->verticalScrollBar()->maximum() == 0)
            continue;
        for (int at = area->verticalScrollBar()->pageStep();; at += std::max(1, area->verticalScrollBar()->pageStep())) {
            QScrollBar *bar = area->verticalScrollBar();
            bar->setValue(std::min(at, bar->maximum()));
            settle(window);
            look(screen, window);
            if (!area || at >= area->verticalScrollBar()->maximum())
                break;
        }
        if (area)
            area->verticalScrollBar()->setValue(0);
    }
}

void TestLayoutCheck::lookAtDropDowns(const QString &screen, QWidget *window)
{
    for (const QPointer<QComboBox> &combo : guarded(window->findChildren<QComboBox *>())) {
        if (!combo || !combo->isVisible() || !combo->isEnabled() || combo->count() == 0)
            continue;
        combo->showPopup();
        QWidget *popup = combo->view()->window();
        QTRY_VERIFY_WITH_TIMEOUT(popup->isVisible(), patience);
        settle(popup);
        const QString name = combo->objectName().isEmpty() ? combo->currentText() : combo->objectName();
        look(u"%1: drop-down %2"_s.arg(screen, name.left(30)), popup);
        if (!combo)
            continue;
        combo->hidePopup();
        QTRY_VERIFY_WITH_TIMEOUT(!popup->isVisible(), patience);
    }
}

void TestLayoutCheck::lookAtMenu(const QString &screen, QMenu *menu, const QPoint &at)
{
    menu->popup(at);
    QTRY_VERIFY_WITH_TIMEOUT(menu->isVisible(), patience);
    settle(menu);
    look(screen, menu);
    // Each submenu where the key that opens it puts it (to the left in a right-to-left language).
    for (QAction *action : menu->actions()) {
        QMenu *sub = action->menu();
        if (!sub || !action->isVisible() || !action->isEnabled())
            continue;
        const QString name = screen + u": "_s + action->text().remove(u'&').section(u'\t', 0, 0);
        menu->setActiveAction(action);
        QTest::keyClick(menu, menu->isRightToLeft() ? Qt::Key_Left : Qt::Key_Right);
        QTRY_VERIFY_WITH_TIMEOUT(sub->isVisible(), patience);
        settle(sub);
        look(name, sub);
        sub->hide();
        QTRY_VERIFY_WITH_TIMEOUT(!sub->isVisible(), patience);
    }
    menu->hide();
    QTRY_VERIFY_WITH_TIMEOUT(!menu->isVisible(), patience);
}

void TestLayoutCheck::lookAtTooltips(const QString &screen, QWidget *window)
{
    // Qt's own tooltips, as the pointer resting on the widget would show them.
    for (const QPointer<QWidget> &widget : guarded(window->findChildren<QWidget *>())) {
        if (!widget || !widget->isVisible() || widget->toolTip().isEmpty() || widget->visibleRegion().isEmpty())
            continue;
        QToolTip::showText(widget->mapToGlobal(widget->rect().center()), widget->toolTip(), widget);
        QWidget *tip = nullptr;
        // The widget may go (a view rebuilt), and its tooltip with it.
        QTRY_VERIFY_WITH_TIMEOUT([&] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (w->inherits("QTipLabel") && w->isVisible())
                    tip = w;
            }
            return tip != nullptr || !widget;
        }(), patience);
        if (!tip || !widget) {
            QToolTip::hideText();
            continue;
        }
        const QPointer<QWidget> shownTip = tip;
        look(u"%1: tooltip %2"_s.arg(screen, widget ? widget->toolTip().left(30) : QString()), tip);
        QToolTip::hideText();
        QTRY_VERIFY_WITH_TIMEOUT(!shownTip || !shownTip->isVisible(), patience);
    }
    // The program's own bubbles.
    for (const QPointer<widgets::HoverTooltip> &hover : guarded(window->findChildren<widgets::HoverTooltip *>())) {
        // Only where the pointer can rest: not scrolled out of sight.
        if (!hover || !hover->isVisible() || hover->message().isEmpty() || hover->visibleRegion().isEmpty())
            continue;
        hover->showHoverTooltip();
        QTRY_VERIFY_WITH_TIMEOUT(!hover || (hover->bubble() && hover->bubble()->isVisible()), patience);
        if (!hover)
            continue;
        look(u"%1: tooltip %2"_s.arg(screen, hover->message().left(30)), hover->bubble());
        if (hover)
            hover->hideHoverTooltip();
    }
}

void TestLayoutCheck::lookAtContextMenu(const QString &screen, QLineEdit *field)
{
    if (!field)
        return;
    std::unique_ptr<QMenu> menu(field->createStandardContextMenu());
    lookAtMenu(screen + u": text menu"_s, menu.get(), field->mapToGlobal(field->rect().center()));
}

void TestLayoutCheck::apply(const QString &language, core::AppThemeVariant theme)
{
    core::AppSettingsNotifier &settings = m_rig->providers().appSettingsProvider();
    settings.setLocaleCode(language);
    settings.setThemeVariant(theme);
    QTRY_COMPARE(QGuiApplication::layoutDirection(), language == u"ar"_s ? Qt::RightToLeft : Qt::LeftToRight);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

void TestLayoutCheck::clickNamed(QWidget *root, const QString &name)
{
    QWidget *target = root->findChild<QWidget *>(name);
    if (!target) {
        m_failures << u"no button %1 in %2"_s.arg(name, testing::describe(root));
        return;
    }
    // An icon button of our own holds the button that takes the click.
    auto *button = qobject_cast<QAbstractButton *>(target);
    if (!button)
        button = target->findChild<QAbstractButton *>();
    if (button)
        button->click();
    else
        QTest::mouseClick(target, Qt::LeftButton);
}

void TestLayoutCheck::clickText(QWidget *root, const QString &text)
{
    // A button that shows its icon alone when room is short keeps its text for its tooltip.
    for (QAbstractButton *button : root->findChildren<QAbstractButton *>()) {
        if (button->isVisible() && widgets::fullButtonText(button).remove(u'&') == QString(text).remove(u'&')) {
            button->click();
            return;
        }
    }
    m_failures << u"no button \"%1\" in %2"_s.arg(text, testing::describe(root));
}

QMenu *TestLayoutCheck::barMenu(int menu)
{
    return m_rig->window().findChild<QMenuBar *>()->actions().at(menu)->menu();
}

void TestLayoutCheck::trigger(int menu, const QString &text)
{
    QMenuBar *bar = m_rig->window().findChild<QMenuBar *>();
    QAction *item = bar->actions().at(menu);
    if (!text.isEmpty()) {
        item = nullptr;
        for (QAction *action : bar->actions().at(menu)->menu()->actions()) {
            // A count badge may follow the text.
            if (action->text().section(u'\t', 0, 0).remove(u'&').trimmed() == QString(text).remove(u'&'))
                item = action;
        }
    }
    if (!item) {
        m_failures << u"no menu item \"%1\""_s.arg(text);
        return;
    }
    item->trigger();
}

enum class Fault { none, cutLabel, lowLabel, elided, cutButton, overlap, faint, outside, largeWindow, sideScroll, faintRow };

void TestLayoutCheck::checkSeesEachFault_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QString>("expected"); // the kind found, empty for none
    QTest::newRow("all fits") << Fault::none << QString();
    QTest::newRow("label narrower than its text") << Fault::cutLabel << u"cut"_s;
    QTest::newRow("wrapped label lower than its lines") << Fault::lowLabel << u"cut"_s;
    QTest::newRow("label cut with an ellipsis") << Fault::elided << QString();
    QTest::newRow("button narrower than its text") << Fault::cutButton << u"cut"_s;
    QTest::newRow("siblings overlap") << Fault::overlap << u"overlap"_s;
    QTest::newRow("text faint on its background") << Fault::faint << u"contrast"_s;
    QTest::newRow("widget reaches outside its parent") << Fault::outside << u"outside"_s;
    QTest::newRow("window taller than the screen") << Fault::largeWindow << u"outside"_s;
    QTest::newRow("page wider than its scroll area") << Fault::sideScroll << u"outside"_s;
    QTest::newRow("list row faint on the list") << Fault::faintRow << u"contrast"_s;
}

// Each kind of fault, made on purpose in a small window, is found and named.
void TestLayoutCheck::checkSeesEachFault()
{
    QFETCH(Fault, fault);
    QFETCH(QString, expected);
    apply(u"en"_s, core::AppThemeVariant::black);
    QWidget window;
    window.setWindowTitle(u"sample"_s);
    auto *layout = new QVBoxLayout(&window);
    auto *label = new QLabel(u"Projector names are long"_s, &window);
    label->setObjectName(u"sample"_s);
    auto *button = new QPushButton(u"Apply to every projector"_s, &window);
    layout->addWidget(label);
    layout->addWidget(button);
    layout->addStretch();
    window.resize(400, 200);
    switch (fault) {
    case Fault::none:
        break;
    case Fault::cutLabel:
        label->setFixedWidth(60);
        break;
    case Fault::lowLabel:
        label->setWordWrap(true);
        label->setFixedSize(60, label->fontMetrics().height());
        break;
    case Fault::elided: {
        label->setFixedWidth(60);
        label->setText(label->fontMetrics().elidedText(label->text(), Qt::ElideRight, 60));
        break;
    }
    case Fault::cutButton:
        button->setFixedWidth(50);
        break;
    case Fault::overlap: {
        auto *floating = new QLabel(u"Over it"_s, &window);
        floating->move(0, 0);
        floating->resize(200, 60);
        break;
    }
    case Fault::faint:
        label->setStyleSheet(u"color: #1a1a1a;"_s);
        break;
    case Fault::outside: {
        auto *wide = new QLabel(u"Wide"_s, &window);
        wide->setGeometry(300, 150, 200, 30);
        break;
    }
    case Fault::largeWindow:
        window.resize(400, 700);
        break;
    case Fault::sideScroll: {
        // A form page that follows the area's width, with a field wider than the area.
        auto *area = new QScrollArea(&window);
        area->setWidgetResizable(true);
        auto *page = new QWidget;
        auto *column = new QVBoxLayout(page);
        auto *wide = new QLabel(u"Wide"_s, page);
        wide->setMinimumWidth(600);
        column->addWidget(wide);
        area->setWidget(page);
        layout->addWidget(area);
        break;
    }
    case Fault::faintRow: {
        auto *list = new QListWidget(&window);
        list->addItem(u"Stage left"_s);
        list->item(0)->setForeground(QColor(0x1a1a1a));
        layout->addWidget(list);
        break;
    }
    }
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    settle(&window);
    testing::LayoutCheckOptions options;
    options.screen = QRect(0, 0, 1280, 720);
    QStringList found;
    QStringList lines;
    for (const Finding &finding : testing::checkLayout(&window, options)) {
        found << testing::kindName(finding.kind);
        lines << finding.line();
    }
    found.removeDuplicates();
    QCOMPARE(found.join(u','), expected);
    // The finding names the widget and what it measured.
    if (fault == Fault::cutLabel)
        QVERIFY2(lines.first().contains(u"QLabel#sample \"Projector names are long\": needs"_s), qPrintable(lines.first()));
}

void TestLayoutCheck::everyScreenLooksRight_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("theme");
    QStringList languages = allLanguages;
    if (const QString chosen = qEnvironmentVariable("KESTRAVA_LAYOUT_LANGUAGES"); !chosen.isEmpty())
        languages = chosen.split(u',', Qt::SkipEmptyParts);
    const QStringList chosenThemes = qEnvironmentVariable("KESTRAVA_LAYOUT_THEMES").split(u',', Qt::SkipEmptyParts);
    for (const QString &language : std::as_const(languages)) {
        for (const auto &[name, variant] : allThemes) {
            if (chosenThemes.isEmpty() || chosenThemes.contains(name))
                QTest::addRow("%s/%s", qPrintable(language), qPrintable(name)) << language << int(variant);
        }
    }
}

void TestLayoutCheck::everyScreenLooksRight()
{
    QFETCH(QString, language);
    QFETCH(int, theme);
    m_language = language;
    for (const auto &[name, variant] : allThemes) {
        if (int(variant) == theme)
            m_theme = name;
    }
    m_failures.clear();
    apply(language, core::AppThemeVariant(theme));

    views();
    groupBarOverflow();
    controlPanel();
    menus();
    projectorDialogs();
    adjustmentDialogs();
    automationScreens();
    preferences();
    helpScreens();
    updateStages();
    computerScreens();
    fileDialogs();
    notices();
    lockScreen();

    m_failures.removeDuplicates();
    for (const QString &failure : std::as_const(m_failures))
        qInfo("%s", qPrintable(failure));
    QVERIFY2(m_failures.isEmpty(), qPrintable(u"%1 finding(s), listed above"_s.arg(m_failures.size())));
}

void TestLayoutCheck::views()
{
    QWidget *window = &m_rig->window();
    core::AppSettingsNotifier &settings = m_rig->providers().appSettingsProvider();
    // The three views, then the event log open below the first, with an entry of each type.
    const QList<std::pair<QString, core::WorkspaceView>> views { { u"controls"_s, core::WorkspaceView::controls },
        { u"monitoring"_s, core::WorkspaceView::monitoring },
        { u"computers"_s, core::WorkspaceView::computerManager } };
    for (const auto &[name, view] : views) {
        settings.setWorkspaceView(view);
        settle(window);
        look(name, window);
        lookAtTooltips(name, window);
    }
    settings.setWorkspaceView(core::WorkspaceView::controls);
    settings.setShowLogs(true);
    settle(window);
    look(u"controls with the event log"_s, window);
    auto *log = window->findChild<QWidget *>(u"EventLogPanel"_s);
    QVERIFY(log);
    scrollThrough(u"controls with the event log"_s, window, log);
    lookAtDropDowns(u"event log"_s, log);
    settings.setShowLogs(false);
    settle(window);
}

void TestLayoutCheck::groupBarOverflow()
{
    QWidget *window = &m_rig->window();
    core::WorkspaceNotifier &workspace = m_rig->providers().workspaceProvider();
    // More groups than the bar shows: the rest are "+N", and its list holds every one.
    const QList<core::ProjectorGroup> groups = workspace.groups();
    QList<core::ProjectorGroup> many = groups;
    for (int i = 1; i <= 24; ++i) {
        const QString name = i % 3 == 0 ? u"Truss %1, %2"_s.arg(i).arg(LongNames::group) : u"Truss %1"_s.arg(i);
        many << core::ProjectorGroup { u"extra%1"_s.arg(i), name, 0xff2196f3u, u"/group/truss-%1"_s.arg(i) };
    }
    workspace.setGroups(many);
    settle(window);
    look(u"group bar with +N"_s, window);
    auto *flow = window->findChild<shell::ChipFlow *>();
    QVERIFY(flow);
    QTRY_VERIFY_WITH_TIMEOUT(flow->overflowChip() && flow->overflowChip()->isVisible(), patience);
    whenShown(u"group bar: +N list"_s, [&] { flow->overflowChip()->openPopup(); },
        [&](QWidget *popup) { explore(u"group bar: +N list"_s, popup); });
    workspace.setGroups(groups);
    settle(window);
}

void TestLayoutCheck::controlPanel()
{
    QWidget *window = &m_rig->window();
    const auto &t = l10n::AppLocalizations::of(qApp);
    // Each tab of the control panel, every section open, scrolled through.
    auto *panel = window->findChild<QWidget *>(u"ProjectorControlPanel"_s);
    QVERIFY(panel);
    QTabBar *panelTabs = panel->findChild<QTabBar *>();
    QVERIFY(panelTabs);
    for (int tab = 0; tab < panelTabs->count(); ++tab) {
        panelTabs->setCurrentIndex(tab);
        settle(window);
        // A closed section shows its header alone.
        for (const QPointer<QWidget> &header : guarded(panel->findChildren<QWidget *>(u"sectionHeader"_s))) {
            if (!header || !header->isVisible())
                continue;
            bool open = false;
            for (QWidget *part : header->parentWidget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
                open = open || (part != header && part->isVisible());
            if (!open)
                QTest::mouseClick(header, Qt::LeftButton);
        }
        settle(window);
        const QString screen = u"controls panel tab %1"_s.arg(tab + 1);
        look(screen, window);
        scrollThrough(screen, window, panel);
        lookAtDropDowns(screen, panel);
    }

    // The custom commands, one with a long name: new, edit, delete.
    panelTabs->setCurrentIndex(2);
    settle(window);
    whenShown(u"new custom command"_s, [&] { clickText(panel, t.addCommand()); },
        [&](QWidget *dialog) { explore(u"new custom command"_s, dialog); });
    automation::CustomCommandRow *longOne = nullptr;
    for (auto *row : panel->findChildren<automation::CustomCommandRow *>()) {
        if (row->command().name == LongNames::customCommand)
            longOne = row;
    }
    QVERIFY(longOne);
    whenShown(u"edit custom command"_s, [&] { longOne->editButton()->findChild<QAbstractButton *>()->click(); },
        [&](QWidget *dialog) { explore(u"edit custom command"_s, dialog); });
    whenShown(u"delete custom command"_s, [&] { longOne->deleteButton()->findChild<QAbstractButton *>()->click(); },
        [&](QWidget *dialog) { look(u"delete custom command"_s, dialog); });
    panelTabs->setCurrentIndex(0);
    settle(window);
}

void TestLayoutCheck::menus()
{
    QWidget *window = &m_rig->window();
    auto *bar = window->findChild<shell::MainMenuBar *>();
    QVERIFY(bar);
    // The menu bar's menus, each below its title.
    for (QMenu *menu : { bar->fileMenu(), bar->editMenu(), bar->viewMenu(), bar->helpMenu() }) {
        const QRect title = bar->menuBar()->actionGeometry(menu->menuAction());
        lookAtMenu(u"menu "_s + menu->title().remove(u'&'), menu, bar->menuBar()->mapToGlobal(title.bottomLeft()));
    }
    // A card's menu with its Assign to Group submenu, for the projector with the long name.
    auto *canvas = window->findChild<shell::ProjectorCanvas *>();
    QVERIFY(canvas);
    std::unique_ptr<QMenu> card(canvas->createCardMenu(u"p1"_s));
    QVERIFY(card);
    lookAtMenu(u"card menu"_s, card.get(), canvas->mapToGlobal(canvas->rect().center()));
}

void TestLayoutCheck::projectorDialogs()
{
    QWidget *window = &m_rig->window();
    core::Providers &providers = m_rig->providers();
    const auto &t = l10n::AppLocalizations::of(qApp);

    whenShown(u"add projector"_s, [&] { clickText(window, t.addProjector()); }, [&](QWidget *dialog) {
        explore(u"add projector"_s, dialog);
        clickNamed(dialog, u"rangeMode"_s);
        settle(dialog);
        look(u"add projector: range"_s, dialog);
    });
    // What a scan found, ticked and not.
    QDialog *scanned = m_rig->projectorScan();
    QVERIFY(scanned);
    scanned->show();
    scanned->findChild<QTabWidget *>()->setCurrentIndex(1);
    settle(scanned);
    explore(u"add projector: scan results"_s, scanned);
    scanned->hide();
    whenShown(u"manage groups"_s, [&] { clickText(window, t.manageGroups()); }, [&](QWidget *dialog) {
        explore(u"manage groups"_s, dialog);
        whenShown(u"new group"_s, [&] { clickNamed(dialog, u"newGroup"_s); },
            [&](QWidget *inner) { explore(u"new group"_s, inner); });
        auto *row = dialog->findChild<QWidget *>(u"group:g2"_s);
        QVERIFY(row);
        whenShown(u"edit group"_s, [&] { clickNamed(row, u"edit"_s); },
            [&](QWidget *inner) { explore(u"edit group"_s, inner); });
        whenShown(u"delete group"_s, [&] { clickNamed(row, u"delete"_s); },
            [&](QWidget *inner) { look(u"delete group"_s, inner); });
    });

    // The card menu's dialogs, for the projector with the long name.
    const core::ProjectorNode node = providers.workspaceProvider().state().at(1);
    whenShown(u"edit projector"_s, [&] { shell::EditProjectorDialog::ask(window, node, {}); }, [&](QWidget *dialog) {
        explore(u"edit projector"_s, dialog);
        lookAtContextMenu(u"edit projector"_s, dialog->findChild<QLineEdit *>());
    });
    whenShown(u"light output"_s, [&] { panels::LightOutputDialog::open(window, node, providers.projectorLink()); },
        [&](QWidget *dialog) {
            explore(u"light output"_s, dialog);
            lookAtTooltips(u"light output"_s, dialog);
        });
    auto *canvas = window->findChild<shell::ProjectorCanvas *>();
    std::unique_ptr<QMenu> card(canvas->createCardMenu(node.id));
    QAction *remove = nullptr;
    for (QAction *action : card->actions()) {
        if (action->text().remove(u'&') == QString(t.deleteLabel()).remove(u'&'))
            remove = action;
    }
    QVERIFY(remove);
    whenShown(u"delete projector"_s, [&] { remove->trigger(); },
        [&](QWidget *dialog) { look(u"delete projector"_s, dialog); });
}

void TestLayoutCheck::adjustmentDialogs()
{
    QWidget *window = &m_rig->window();
    core::Providers &providers = m_rig->providers();
    // Seven colours on the first projector, none and a user temperature on the second, three
    // colours and a custom temperature on the third; a curved, a corner and a keystone geometry.
    const QList<core::ProjectorNode> nodes = providers.workspaceProvider().state().mid(0, 3);
    for (int i = 0; i < nodes.size(); ++i) {
        const core::ProjectorNode &node = nodes.at(i);
        const QString colour = u"colour adjustment %1"_s.arg(i + 1);
        whenShown(colour, [&] { panels::ColorAdjustDialog::open(window, node, providers.projectorLink()); },
            [&](QWidget *dialog) {
                QTRY_VERIFY_WITH_TIMEOUT(!static_cast<panels::ColorAdjustDialog *>(dialog)->session().state().isLoading,
                    patience);
                settle(dialog);
                // Every colour's section open.
                for (QAbstractButton *section : dialog->findChildren<QAbstractButton *>(QRegularExpression(u"^section\\d$"_s))) {
                    if (section->isVisible() && section->isCheckable() && !section->isChecked())
                        section->click();
                }
                settle(dialog);
                explore(colour, dialog);
            });
        const QString geometry = u"geometry %1"_s.arg(i + 1);
        whenShown(geometry, [&] { panels::GeometryDialog::open(window, node, providers.projectorLink()); },
            [&](QWidget *dialog) {
                settle(dialog);
                explore(geometry, dialog);
                lookAtTooltips(geometry, dialog);
            });
    }
}

void TestLayoutCheck::automationScreens()
{
    const auto &t = l10n::AppLocalizations::of(qApp);
    whenShown(u"scheduled tasks"_s, [&] { trigger(1, t.scheduledTasks()); }, [&](QWidget *dialog) {
        explore(u"scheduled tasks"_s, dialog);
        whenShown(u"new scheduled task"_s, [&] { clickText(dialog, t.addTask()); }, [&](QWidget *inner) {
            explore(u"new scheduled task"_s, inner);
            clickText(inner, t.once());
            settle(inner);
            look(u"new scheduled task: once"_s, inner);
            auto *date = inner->findChild<automation::ScheduleDateField *>();
            QVERIFY(date);
            whenShown(u"date picker"_s, [&] { date->calendarButton()->click(); },
                [&](QWidget *picker) { look(u"date picker"_s, picker); });
        });
        // Each task as its editor shows it: daily for all, weekly for a group with a custom
        // command of a long name, once.
        auto *panel = qobject_cast<automation::ScheduledTasksPanel *>(dialog);
        QVERIFY(panel);
        const QList<automation::ScheduledTaskTile *> tiles = panel->tiles();
        for (int i = 0; i < tiles.size(); ++i) {
            const QString screen = u"edit scheduled task %1"_s.arg(i + 1);
            whenShown(screen, [&] { panel->tiles().at(i)->editButton()->findChild<QAbstractButton *>()->click(); },
                [&](QWidget *inner) { explore(screen, inner); });
        }
        whenShown(u"delete scheduled task"_s,
            [&] { panel->tiles().at(1)->deleteButton()->findChild<QAbstractButton *>()->click(); },
            [&](QWidget *inner) { look(u"delete scheduled task"_s, inner); });
    });
}

void TestLayoutCheck::preferences()
{
    const auto &t = l10n::AppLocalizations::of(qApp);
    whenShown(u"preferences"_s, [&] { trigger(1, t.preferences()); }, [&](QWidget *dialog) {
        explore(u"preferences"_s, dialog);
        whenShown(u"enable app lock"_s, [&] { clickNamed(dialog, u"enableAppLock"_s); },
            [&](QWidget *inner) { look(u"enable app lock"_s, inner); });
    });
    // With the lock on: its state, the hotkey, the administrator's address and their dialogs.
    admin::AppLockNotifier &lock = m_rig->admin().appLockProvider();
    QVERIFY(QCoro::waitFor(lock.enableLock(u"123"_s)));
    QVERIFY(QCoro::waitFor(lock.changeAdminEmail(u"stage.manager.evening.shows@grand-theatre-example.org"_s)));
    whenShown(u"preferences, lock on"_s, [&] { trigger(1, t.preferences()); }, [&](QWidget *dialog) {
        auto *tabs = dialog->findChild<QTabWidget *>(u"tabs"_s);
        QVERIFY(tabs);
        auto *panel = dialog->findChild<QWidget *>(u"AppLockSettingsPanel"_s);
        QVERIFY(panel);
        for (int i = 0; i < tabs->count(); ++i) {
            if (tabs->widget(i)->isAncestorOf(panel))
                tabs->setCurrentIndex(i);
        }
        settle(dialog);
        look(u"preferences, lock on"_s, dialog);
        scrollThrough(u"preferences, lock on"_s, dialog, dialog);
        for (const QString &change : { u"changePin"_s, u"changeEmail"_s, u"changeHotkey"_s }) {
            whenShown(u"lock: "_s + change, [&] { clickNamed(panel, change); },
                [&](QWidget *inner) { explore(u"lock: "_s + change, inner); });
        }
    });
    QVERIFY(lock.disableLock());
}

void TestLayoutCheck::helpScreens()
{
    QWidget *window = &m_rig->window();
    const auto &t = l10n::AppLocalizations::of(qApp);
    whenShown(u"keyboard shortcuts"_s, [&] { trigger(3, t.keyboardShortcuts()); },
        [&](QWidget *dialog) { explore(u"keyboard shortcuts"_s, dialog); });
    whenShown(u"user guide"_s, [&] { trigger(3, t.userGuide()); }, [&](QWidget *dialog) {
        explore(u"user guide"_s, dialog);
        // Every chapter, each scrolled through.
        auto *guide = qobject_cast<shell::TutorialDialog *>(dialog);
        QVERIFY(guide);
        for (int page = 1; page < guide->pageCount(); ++page) {
            guide->showPage(page);
            settle(dialog);
            const QString screen = u"user guide: chapter %1"_s.arg(page + 1);
            look(screen, dialog);
            scrollThrough(screen, dialog, dialog);
        }
    });
    // The OSC reference is a page for the browser: it is written and handed over, and nothing
    // is said in the window.
    m_pages.opened.clear();
    trigger(3, t.oscReference());
    QTRY_COMPARE_WITH_TIMEOUT(m_pages.opened.size(), 1, patience);
    QVERIFY(QFile::exists(m_pages.opened.first().toLocalFile()));
    QCOMPARE(widgets::currentMessageBarText(window), QString());

    whenShown(u"about"_s, [&] { trigger(4, {}); }, [&](QWidget *dialog) { explore(u"about"_s, dialog); });
    whenShown(u"feedback"_s, [&] { trigger(3, t.feedback()); }, [&](QWidget *dialog) { explore(u"feedback"_s, dialog); });
    whenShown(u"my feedback"_s, [&] { trigger(3, t.myFeedbackLabel()); }, [&](QWidget *dialog) {
        // Every ticket of this installation, as the service lists them; on a low screen only
        // the cards in view are made, the others as the list is scrolled through.
        auto *tickets = qobject_cast<admin::MyFeedbackDialog *>(dialog);
        QVERIFY(tickets);
        QTRY_COMPARE_WITH_TIMEOUT(tickets->tickets().size(), 3, patience);
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->findChildren<QWidget *>(u"ticketCard"_s).isEmpty(), patience);
        settle(dialog);
        explore(u"my feedback"_s, dialog);
        whenShown(u"feedback reply"_s, [&] { clickNamed(dialog, u"reply"_s); },
            [&](QWidget *inner) { explore(u"feedback reply"_s, inner); });
        whenShown(u"feedback full text"_s, [&] { clickNamed(dialog, u"fullText"_s); },
            [&](QWidget *inner) { explore(u"feedback full text"_s, inner); });
        whenShown(u"delete feedback"_s, [&] { clickNamed(dialog, u"delete"_s); },
            [&](QWidget *inner) { look(u"delete feedback"_s, inner); });
    });
    // The project has changes: a new one asks about them first.
    whenShown(u"unsaved changes"_s, [&] { trigger(0, t.newProjectLabel()); },
        [&](QWidget *dialog) { look(u"unsaved changes"_s, dialog); });
}

void TestLayoutCheck::updateStages()
{
    QWidget *window = &m_rig->window();
    const auto &t = l10n::AppLocalizations::of(qApp);
    admin::UpdateNotifier &updates = m_rig->admin().updateProvider();
    servicesim::UpdateRoutes &service = m_rig->service().update();
    // A check (the About panel's, the automatic one) may be under way: the banner offers the
    // release once it has ended.
    QPushButton *updateNow = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            updateNow = nullptr;
            if (!updates.state().offersUpdate() || updates.state().installPhase != admin::UpdateInstallPhase::idle)
                return false;
            auto *banner = window->findChild<QWidget *>(u"UpdateBanner"_s);
            for (QPushButton *button : banner ? banner->findChildren<QPushButton *>() : QList<QPushButton *> {}) {
                if (button->isVisible() && button->text().remove(u'&') == QString(t.updateNow()).remove(u'&'))
                    updateNow = button;
            }
            return updateNow != nullptr;
        }(),
        patience);
    // The install asks about the project's changes first, then goes on without saving them.
    const auto install = [&](QWidget *dialog, const QString &stage) {
        whenShown(u"update: unsaved changes"_s, [&] { clickText(dialog, t.downloadAndInstall()); },
            [&](QWidget *prompt) {
                if (stage == u"downloading"_s)
                    look(u"update: unsaved changes"_s, prompt);
                clickText(prompt, t.updateWithoutSaving());
            });
    };
    whenShown(u"update"_s, [&] { updateNow->click(); }, [&](QWidget *dialog) {
        look(u"update"_s, dialog);
        // A download that takes its time; Cancel stops it and closes the dialog.
        service.setMode(servicesim::UpdateRoutes::Mode::trickle);
        service.setInstallerSize(1 << 20);
        install(dialog, u"downloading"_s);
        QTRY_COMPARE_WITH_TIMEOUT(updates.state().installPhase, admin::UpdateInstallPhase::downloading, patience);
        settle(dialog);
        look(u"update: downloading"_s, dialog);
    });
    QTRY_COMPARE_WITH_TIMEOUT(updates.state().installPhase, admin::UpdateInstallPhase::idle, patience);
    // One that fails.
    QTRY_VERIFY_WITH_TIMEOUT(updateNow->isVisible(), patience);
    whenShown(u"update"_s, [&] { updateNow->click(); }, [&](QWidget *dialog) {
        service.setMode(servicesim::UpdateRoutes::Mode::missing);
        install(dialog, u"failed"_s);
        QTRY_COMPARE_WITH_TIMEOUT(updates.state().installPhase, admin::UpdateInstallPhase::failed, patience);
        settle(dialog);
        look(u"update: failed"_s, dialog);
    });
    service.setMode(servicesim::UpdateRoutes::Mode::good);
    updates.resetInstall();
}

void TestLayoutCheck::computerScreens()
{
    QWidget *window = &m_rig->window();
    core::AppSettingsNotifier &settings = m_rig->providers().appSettingsProvider();
    const auto &t = l10n::AppLocalizations::of(qApp);
    settings.setWorkspaceView(core::WorkspaceView::computerManager);
    settle(window);
    whenShown(u"scan LAN"_s, [&] { clickText(window, t.scanLan()); }, [&](QWidget *dialog) { explore(u"scan LAN"_s, dialog); });
    QDialog *scanned = m_rig->computerScan();
    QVERIFY(scanned);
    scanned->show();
    settle(scanned);
    explore(u"scan LAN: results"_s, scanned);
    scanned->hide();
    whenShown(u"add computer"_s, [&] { clickText(window, t.addComputerLabel()); },
        [&](QWidget *dialog) { explore(u"add computer"_s, dialog); });
    // A double click on the row of the computer with the long name.
    auto *table = window->findChild<computers::ComputerTable *>();
    QVERIFY(table);
    int row = -1;
    for (int i = 0; i < table->computerModel()->rowCount(); ++i) {
        if (table->computerModel()->computerAt(i).name == LongNames::computer)
            row = i;
    }
    QVERIFY(row >= 0);
    const QPoint cell = table->visualRect(table->model()->index(row, 2)).center();
    whenShown(u"edit computer"_s, [&] { QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell); },
        [&](QWidget *dialog) { explore(u"edit computer"_s, dialog); });
    whenShown(u"shut down computers"_s, [&] { clickNamed(window, u"shutDown"_s); },
        [&](QWidget *dialog) { look(u"shut down computers"_s, dialog); });
    whenShown(u"delete computers"_s, [&] { clickNamed(window->findChild<QWidget *>(u"ComputerManagerHeader"_s), u"delete"_s); },
        [&](QWidget *dialog) { look(u"delete computers"_s, dialog); });
    // This computer's own shut-down: only ever asked, never confirmed here.
    whenShown(u"shut down this PC"_s, [&] { clickText(window, t.shutDownPc()); },
        [&](QWidget *dialog) { look(u"shut down this PC"_s, dialog); });
    settings.setWorkspaceView(core::WorkspaceView::controls);
    settle(window);
}

void TestLayoutCheck::fileDialogs()
{
    const auto &t = l10n::AppLocalizations::of(qApp);
    whenShown(u"save as"_s, [&] { trigger(0, t.saveAs()); }, [&](QWidget *dialog) {
        QVERIFY(qobject_cast<QFileDialog *>(dialog));
        explore(u"save as"_s, dialog);
    });
    // Opening a project asks about the changes first; dropping them leads to the file dialog,
    // which is cancelled: the project stays as it is.
    whenShown(u"open: unsaved changes"_s, [&] { trigger(0, t.openProjectLabel()); }, [&](QWidget *prompt) {
        whenShown(u"open"_s, [&] { clickText(prompt, t.discard()); }, [&](QWidget *dialog) {
            QVERIFY(qobject_cast<QFileDialog *>(dialog));
            explore(u"open"_s, dialog);
        });
    });
}

void TestLayoutCheck::notices()
{
    QWidget *window = &m_rig->window();
    const auto &t = l10n::AppLocalizations::of(qApp);
    // The reference page cannot be written where a folder stands in its place: the window says so.
    const QString page = automation::oscReferenceFilePath(m_rig->providers().environment().folders);
    QFile::remove(page);
    QVERIFY(QDir().mkpath(page));
    trigger(3, t.oscReference());
    QTRY_VERIFY_WITH_TIMEOUT(!widgets::currentMessageBarText(window).isEmpty(), patience);
    auto *bar = window->findChild<QWidget *>(u"MessageBar"_s);
    QVERIFY(bar);
    settle(window);
    look(u"notice"_s, bar);
    QVERIFY(QDir(page).removeRecursively());
}

void TestLayoutCheck::lockScreen()
{
    QWidget *window = &m_rig->window();
    // The lock screen, with a PIN set for it and taken off again.
    admin::AppLockNotifier &lock = m_rig->admin().appLockProvider();
    QVERIFY(QCoro::waitFor(lock.enableLock(u"123"_s)));
    lock.lockNow();
    QTRY_VERIFY_WITH_TIMEOUT(
        [window] {
            auto *screen = window->findChild<QWidget *>(u"LockScreen"_s);
            return screen && screen->isVisible();
        }(),
        patience);
    // It is a window of its own over the main window.
    auto *lockScreen = window->findChild<admin::LockScreen *>(u"LockScreen"_s);
    QVERIFY(lockScreen);
    settle(lockScreen);
    look(u"lock screen"_s, lockScreen);
    // A wrong PIN says so on the screen.
    auto *pin = lockScreen->findChild<QLineEdit *>(u"pin"_s);
    QVERIFY(pin);
    pin->setText(u"999"_s);
    QCoro::waitFor(lockScreen->submitPin());
    QTRY_VERIFY_WITH_TIMEOUT(!lockScreen->errorText().isEmpty(), patience);
    settle(lockScreen);
    look(u"lock screen: wrong PIN"_s, lockScreen);
    QCOMPARE(QCoro::waitFor(lock.unlock(u"123"_s)), admin::UnlockOutcome::success);
    QVERIFY(lock.disableLock());
    settle(window);
}

namespace {

QtMessageHandler previousHandler = nullptr;

// The offscreen platform says what it cannot do (raise, grab the keyboard) at every dialog.
void quietPlatform(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.startsWith(u"This plugin does not support"_s))
        return;
    previousHandler(type, context, message);
}

} // namespace

int main(int argc, char *argv[])
{
    // A screen of 1280x720 pixels, or the one asked for, whatever the offscreen platform would pick.
    QTemporaryDir screenFolder;
    const QString config = screenFolder.filePath(u"screen.json"_s);
    QFile file(config);
    const QSize screen = screenPixels();
    const QByteArray description
        = QStringLiteral(R"({"screens":[{"name":"layout","x":0,"y":0,"width":%1,"height":%2,"logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})")
              .arg(screen.width())
              .arg(screen.height())
              .toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(description) != description.size())
        return 1;
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config));
    previousHandler = qInstallMessageHandler(quietPlatform);
    QApplication application(argc, argv);
    TestLayoutCheck test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ui_layout_check.moc"
