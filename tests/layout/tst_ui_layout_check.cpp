// Every screen and dialog of the program, with content, in every language and in two themes, on a
// 1280x720 screen: it fails on a text that does not fit, siblings that overlap, a text too faint
// against its background, or a widget reaching outside what holds it.
//
// The program is built by its own start-up, on simulated projectors, computers and a simulated
// web service. KESTRAVA_LAYOUT_LANGUAGES (comma-separated codes) picks some languages, so that the
// run can be split.

#include "admin/admin_providers.h"
#include "admin/feedback/installation_id.h"
#include "admin/app_lock_notifier.h"
#include "app/startup.h"
#include "automation/automation_providers.h"
#include "automation/ui/schedule_fields.h"
#include "core/app_settings_notifier.h"
#include "computers/computer_list_notifier.h"
#include "computers/computer_providers.h"
#include "core/custom_commands_notifier.h"
#include "core/event_log_notifier.h"
#include "core/projector_scan.h"
#include "core/projector_service.h"
#include "core/providers.h"
#include "core/scheduled_tasks_notifier.h"
#include "core/workspace_notifier.h"
#include "l10n/app_localizations.h"
#include "panels/ui/color_adjust_dialog.h"
#include "panels/ui/geometry_dialog.h"
#include "panels/ui/light_output_dialog.h"
#include "shell/ui/edit_projector_dialog.h"
#include "shell/ui/group_dialog.h"
#include "sim/projector/fake_projector.h"
#include "sim/projector/simulated_projector.h"
#include "sim/service/service_simulator.h"
#include "tests/support/layout_check.h"
#include "tests/support/program_environment.h"
#include "tests/support/temporary_folders.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QGraphicsEffect>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QToolButton>
#include <QTabWidget>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

using Finding = testing::LayoutFinding;
using Kind = Finding::Kind;

const QStringList allLanguages { u"en"_s, u"de"_s, u"fr"_s, u"es"_s, u"it"_s, u"pt"_s, u"ru"_s, u"ja"_s, u"ko"_s,
    u"zh"_s, u"zh-Hant"_s, u"ar"_s };

// Black and the lightest of the colour themes.
const QList<std::pair<QString, core::AppThemeVariant>> themes {
    { u"black"_s, core::AppThemeVariant::black },
    { u"champagne"_s, core::AppThemeVariant::champagne },
};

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

// The program as its start-up builds it, with projectors that answer, groups, tasks, custom
// commands, computers, log entries and feedback tickets.
class Rig {
public:
    Rig()
    {
        const QString root = m_folders.root();
        if (!testing::prepareProgramEnvironment(root))
            qFatal("cannot write the settings");

        const QString certificate = root + u"/service.pem"_s;
        const QString error = m_service.start({ QHostAddress::LocalHost, 0, certificate });
        if (!error.isEmpty())
            qFatal("service simulator: %s", qPrintable(error));
        qputenv("KESTRAVA_FEEDBACK_URL", m_service.feedback().baseUrl().toString().toUtf8());
        qputenv("KESTRAVA_FEEDBACK_CA_FILE", QFile::encodeName(certificate));
        qputenv("KESTRAVA_UPDATE_URL", m_service.update().baseUrl().toString().toUtf8());
        qputenv("KESTRAVA_UPDATE_CA_FILE", QFile::encodeName(certificate));

        for (int i = 0; i < 3; ++i) {
            auto simulated = std::make_shared<testing::SimulatedProjector>(i);
            auto *fake = new testing::FakeProjector(&m_window);
            fake->setResponder([simulated](const QString &command) { return simulated->reply(command); });
            fake->setCloseAfterReply(true);
            fake->listen();
            m_projectors << fake;
        }
        m_window.setWindowTitle(u"kestrava"_s);
        m_window.setGeometry(QRect { 10, 10, 1280, 720 });
        if (app::startApplication(m_window, {}))
            qFatal("the program did not start");
    }

    QMainWindow &window() { return m_window; }
    core::Providers &providers() { return *m_window.findChild<core::Providers *>(); }
    admin::AdminProviders &admin() { return *m_window.findChild<admin::AdminProviders *>(); }
    automation::AutomationProviders &automation() { return *m_window.findChild<automation::AutomationProviders *>(); }
    computers::ComputerProviders &computerStores() { return *m_window.findChild<computers::ComputerProviders *>(); }
    servicesim::ServiceSimulator &service() { return m_service; }

    void fill()
    {
        core::Providers &p = providers();
        const QList<core::ProjectorGroup> groups {
            { u"g1"_s, u"Main hall"_s, 0xff22c55eu, u"/group/main-hall"_s },
            { u"g2"_s, u"Balcony and side stages"_s, 0xfff97316u, u"/group/balcony"_s },
        };
        QList<core::ProjectorNode> nodes;
        const QStringList names { u"Stage left"_s, u"Stage right wide angle"_s, u"Balcony"_s };
        for (int i = 0; i < m_projectors.size(); ++i) {
            core::ProjectorNode node;
            node.id = u"p%1"_s.arg(i);
            node.name = names[i];
            node.ipAddress = m_projectors[i]->ip();
            node.port = m_projectors[i]->port();
            node.connectionStatus = core::ConnectionStatus::unprotected;
            node.isSelected = i < 2;
            node.x = core::scan::gridOrigin + i * core::scan::gridPitch;
            node.y = core::scan::gridOrigin;
            node.groupId = groups[i % 2].id;
            nodes << node;
        }
        core::ProjectorNode silent;
        silent.id = u"p9"_s;
        silent.name = u"Foyer screen with a long name nobody reads"_s;
        silent.ipAddress = u"127.0.0.1"_s;
        silent.port = 9; // nothing listens there: refused at once
        silent.connectionStatus = core::ConnectionStatus::offline;
        silent.x = core::scan::gridOrigin;
        silent.y = core::scan::gridOrigin + core::scan::gridPitch;
        nodes << silent;
        p.workspaceProvider().setGroups(groups);
        p.workspaceProvider().setProjectors(nodes);
        // The tables show what a status pass read.
        QCoro::waitFor(p.projectorService().refreshAllStatus());
        QTRY_VERIFY(p.workspaceProvider().state().first().serialNumber != core::ProjectorNode::noValue());

        core::ScheduledTask morning;
        morning.id = u"t1"_s;
        morning.name = u"Morning power on"_s;
        morning.command = u"PON"_s;
        morning.commandLabel = u"Power On"_s;
        morning.timeOfDay = u"08:30"_s;
        core::ScheduledTask night = morning;
        night.id = u"t2"_s;
        night.name = u"Shutter closed after the show"_s;
        night.command = u"OSH:1"_s;
        night.commandLabel = u"Shutter Close"_s;
        night.scheduleType = core::ScheduleType::weekly;
        night.weekdays = QList<int> { 1, 3, 5 };
        night.target = core::ScheduleTarget::group;
        night.targetGroupId = u"g2"_s;
        night.timeOfDay = u"23:15"_s;
        p.scheduledTasksProvider().setTasks({ morning, night });
        p.customCommandsProvider().setCommands(
            { { u"c1"_s, u"Lamp low"_s, u"OLP:1"_s }, { u"c2"_s, u"Picture mode dynamic"_s, u"VPM:DYN"_s } });

        QList<core::ComputerNode> computers;
        for (int i = 0; i < 3; ++i) {
            core::ComputerNode computer;
            computer.id = u"c%1"_s.arg(i);
            computer.name = QStringList { u"Media server"_s, u"Lighting desk PC"_s, u"Backup"_s }[i];
            computer.ipAddress = u"127.0.0.%1"_s.arg(200 + i);
            computer.macAddress = u"00:11:22:33:44:5%1"_s.arg(i);
            computer.isSelected = i < 2; // the header's actions are offered
            computers << computer;
        }
        computerStores().computerListProvider().replaceAll(computers, {});

        for (int i = 0; i < 6; ++i)
            p.eventLogProvider().log(i % 3 == 0 ? core::LogSeverity::error : core::LogSeverity::info,
                core::LogEventType::command, core::LogMessage { u"logFileNotSaved"_s, { { u"file"_s, u"/tmp/show.json"_s }, { u"error"_s, u"Disk full"_s } } });

        const QString machine = admin::InstallationId(p.environment().folders.user).value();
        const qint64 ticket = m_service.feedback().addTicket(machine, u"The shutter button answers late on the balcony projector."_s);
        m_service.feedback().addStaffReply(ticket, u"Thank you, we are looking into it."_s);
        m_service.feedback().addTicket(machine, u"Please add a dark title bar."_s, u"approved"_s);
    }

private:
    testing::TemporaryFolders m_folders;
    servicesim::ServiceSimulator m_service;
    QList<testing::FakeProjector *> m_projectors;
    QMainWindow m_window;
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
    // `inspect` once it has settled, then closes it.
    void whenShown(const QString &what, const std::function<void()> &trigger,
        const std::function<void(QWidget *)> &inspect);
    void settle(QWidget *window);
    void look(const QString &screen, QWidget *window);
    void apply(const QString &language, core::AppThemeVariant theme);
    void clickNamed(QWidget *root, const QString &name);
    void clickText(QWidget *root, const QString &text);
    void trigger(int menu, const QString &text);

    std::unique_ptr<Rig> m_rig;
    QString m_language;
    QString m_theme;
    QStringList m_failures;
    QList<Seen> m_known;
    QSet<int> m_usedKnown;
};

void TestLayoutCheck::initTestCase()
{
    QCOMPARE(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 1280, 720));
    m_rig = std::make_unique<Rig>();
    QTRY_VERIFY(m_rig->window().isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(&m_rig->window()));
    m_rig->fill();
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
}

void TestLayoutCheck::settle(QWidget *window)
{
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // Content that is fetched (values from a projector, tickets from the service) shows a
    // spinner until it is there.
    const auto busy = [window] {
        for (QWidget *w : window->findChildren<QWidget *>()) {
            if (w->inherits("widgets::BusySpinner") && w->isVisible())
                return true;
        }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(!busy(), 10000);
    // A change of theme fades the old look out over the new one.
    const auto fading = [window] {
        for (auto *overlay : window->findChildren<QLabel *>(Qt::FindDirectChildrenOnly)) {
            if (overlay->testAttribute(Qt::WA_TransparentForMouseEvents) && overlay->graphicsEffect())
                return true;
        }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(!fading(), 10000);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

void TestLayoutCheck::whenShown(
    const QString &what, const std::function<void()> &trigger, const std::function<void(QWidget *)> &inspect)
{
    QWidgetList before;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->isVisible())
            before << w;
    }
    bool seen = false;
    QTimer poll;
    poll.setInterval(5);
    connect(&poll, &QTimer::timeout, this, [&] {
        QWidget *shown = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && !before.contains(w) && !qobject_cast<QMenu *>(w) && w->windowType() != Qt::ToolTip
                && !w->inherits("QTipLabel"))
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
        if (auto *dialog = qobject_cast<QDialog *>(guard.data()))
            dialog->reject();
        else if (guard)
            guard->close();
    });
    poll.start();
    trigger();
    if (!QTest::qWaitFor([&] { return seen; }, 10000))
        m_failures << u"%1 [%2, %3]: did not open"_s.arg(what, m_language, m_theme);
}

void TestLayoutCheck::look(const QString &screen, QWidget *window)
{
    // For whoever wants to see what was looked at.
    const QString shots = qEnvironmentVariable("KESTRAVA_LAYOUT_SHOTS");
    if (!shots.isEmpty())
        window->grab().save(u"%1/%2-%3-%4.png"_s.arg(shots, screen, m_language, m_theme).replace(u' ', u'_'));
    testing::LayoutCheckOptions options;
    options.screen = QGuiApplication::primaryScreen()->geometry();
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
    for (QAbstractButton *button : root->findChildren<QAbstractButton *>()) {
        if (button->isVisible() && button->text().remove(u'&') == QString(text).remove(u'&')) {
            button->click();
            return;
        }
    }
    m_failures << u"no button \"%1\" in %2"_s.arg(text, testing::describe(root));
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

enum class Fault { none, cutLabel, lowLabel, elided, cutButton, overlap, faint, outside, largeWindow };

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
    const QString chosen = qEnvironmentVariable("KESTRAVA_LAYOUT_LANGUAGES");
    if (!chosen.isEmpty())
        languages = chosen.split(u',', Qt::SkipEmptyParts);
    for (const QString &language : std::as_const(languages)) {
        for (const auto &[name, variant] : themes)
            QTest::addRow("%s/%s", qPrintable(language), qPrintable(name)) << language << int(variant);
    }
}

void TestLayoutCheck::everyScreenLooksRight()
{
    QFETCH(QString, language);
    QFETCH(int, theme);
    m_language = language;
    for (const auto &[name, variant] : themes) {
        if (int(variant) == theme)
            m_theme = name;
    }
    m_failures.clear();
    apply(language, core::AppThemeVariant(theme));
    QWidget *window = &m_rig->window();
    core::Providers &providers = m_rig->providers();
    core::AppSettingsNotifier &settings = providers.appSettingsProvider();
    const auto &t = l10n::AppLocalizations::of(qApp);

    // The three views, the event log open below the first.
    const QList<std::pair<QString, core::WorkspaceView>> views { { u"controls"_s, core::WorkspaceView::controls },
        { u"monitoring"_s, core::WorkspaceView::monitoring },
        { u"computers"_s, core::WorkspaceView::computerManager } };
    for (const auto &[name, view] : views) {
        settings.setWorkspaceView(view);
        settle(window);
        look(name, window);
    }
    settings.setWorkspaceView(core::WorkspaceView::controls);
    settle(window);
    // Each tab of the control panel, every section open, scrolled through.
    auto *panel = window->findChild<QWidget *>(u"ProjectorControlPanel"_s);
    QVERIFY(panel);
    QTabBar *panelTabs = panel->findChild<QTabBar *>();
    QVERIFY(panelTabs);
    for (int tab = 0; tab < panelTabs->count(); ++tab) {
        panelTabs->setCurrentIndex(tab);
        settle(window);
        // A closed section shows its header alone.
        for (QWidget *header : panel->findChildren<QWidget *>(u"sectionHeader"_s)) {
            if (!header->isVisible())
                continue;
            bool open = false;
            for (QWidget *part : header->parentWidget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
                open = open || (part != header && part->isVisible());
            if (!open)
                QTest::mouseClick(header, Qt::LeftButton);
        }
        settle(window);
        look(u"controls panel tab %1"_s.arg(tab + 1), window);
        for (QScrollArea *area : panel->findChildren<QScrollArea *>()) {
            if (!area->isVisible())
                continue;
            QScrollBar *bar = area->verticalScrollBar();
            for (int at = bar->minimum();; at += std::max(1, bar->pageStep())) {
                bar->setValue(std::min(at, bar->maximum()));
                settle(window);
                look(u"controls panel tab %1"_s.arg(tab + 1), window);
                if (at >= bar->maximum())
                    break;
            }
            bar->setValue(0);
        }
    }
    panelTabs->setCurrentIndex(2);
    settle(window);
    whenShown(u"new custom command"_s, [&] { clickText(panel, t.addCommand()); },
        [&](QWidget *dialog) { look(u"new custom command"_s, dialog); });
    panelTabs->setCurrentIndex(0);
    settings.setShowLogs(true);
    settle(window);
    look(u"controls with the event log"_s, window);
    settings.setShowLogs(false);
    settle(window);

    // The dialogs of the menus.
    whenShown(u"add projector"_s, [&] { clickText(window, t.addProjector()); }, [&](QWidget *dialog) {
        look(u"add projector"_s, dialog);
        clickNamed(dialog, u"rangeMode"_s);
        settle(dialog);
        look(u"add projector: range"_s, dialog);
        auto *tabs = dialog->findChild<QTabWidget *>();
        QVERIFY(tabs);
        tabs->setCurrentIndex(1);
        settle(dialog);
        look(u"add projector: scan"_s, dialog);
    });
    whenShown(u"manage groups"_s, [&] { clickText(window, t.manageGroups()); }, [&](QWidget *dialog) {
        look(u"manage groups"_s, dialog);
        whenShown(u"new group"_s, [&] { clickNamed(dialog, u"newGroup"_s); },
            [&](QWidget *inner) { look(u"new group"_s, inner); });
        whenShown(u"delete group"_s, [&] { clickNamed(dialog, u"delete"_s); },
            [&](QWidget *inner) { look(u"delete group"_s, inner); });
    });
    whenShown(u"scheduled tasks"_s, [&] { trigger(1, t.scheduledTasks()); }, [&](QWidget *dialog) {
        look(u"scheduled tasks"_s, dialog);
        whenShown(u"new scheduled task"_s, [&] { clickText(dialog, t.addTask()); }, [&](QWidget *inner) {
            look(u"new scheduled task"_s, inner);
            clickText(inner, t.once());
            settle(inner);
            look(u"new scheduled task: once"_s, inner);
            auto *date = inner->findChild<automation::ScheduleDateField *>();
            QVERIFY(date);
            whenShown(u"date picker"_s, [&] { date->calendarButton()->click(); },
                [&](QWidget *picker) { look(u"date picker"_s, picker); });
        });
    });
    whenShown(u"preferences"_s, [&] { trigger(1, t.preferences()); }, [&](QWidget *dialog) {
        auto *tabs = dialog->findChild<QTabWidget *>(u"tabs"_s);
        QVERIFY(tabs);
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            settle(dialog);
            look(u"preferences %1"_s.arg(i + 1), dialog);
        }
        whenShown(u"enable app lock"_s, [&] { clickNamed(dialog, u"enableAppLock"_s); },
            [&](QWidget *inner) { look(u"enable app lock"_s, inner); });
    });
    whenShown(u"keyboard shortcuts"_s, [&] { trigger(3, t.keyboardShortcuts()); },
        [&](QWidget *dialog) { look(u"keyboard shortcuts"_s, dialog); });
    whenShown(u"user guide"_s, [&] { trigger(3, t.userGuide()); },
        [&](QWidget *dialog) { look(u"user guide"_s, dialog); });
    whenShown(u"about"_s, [&] { trigger(4, {}); }, [&](QWidget *dialog) { look(u"about"_s, dialog); });
    whenShown(u"feedback"_s, [&] { trigger(3, t.feedback()); }, [&](QWidget *dialog) { look(u"feedback"_s, dialog); });
    whenShown(u"my feedback"_s, [&] { trigger(3, t.myFeedbackLabel()); }, [&](QWidget *dialog) {
        QTRY_VERIFY(dialog->findChild<QWidget *>(u"ticketCard"_s));
        settle(dialog);
        look(u"my feedback"_s, dialog);
    });
    whenShown(u"update"_s, [&] { clickText(window, t.updateNow()); }, [&](QWidget *dialog) { look(u"update"_s, dialog); });
    // The project has changes: a new one asks about them first.
    whenShown(u"unsaved changes"_s, [&] { trigger(0, t.newProjectLabel()); },
        [&](QWidget *dialog) { look(u"unsaved changes"_s, dialog); });

    // The card menu's dialogs, for the first projector.
    const core::ProjectorNode node = providers.workspaceProvider().state().first();
    whenShown(u"edit projector"_s, [&] { shell::EditProjectorDialog::ask(window, node, {}); },
        [&](QWidget *dialog) { look(u"edit projector"_s, dialog); });
    whenShown(u"light output"_s, [&] { panels::LightOutputDialog::open(window, node, providers.projectorLink()); },
        [&](QWidget *dialog) { look(u"light output"_s, dialog); });
    whenShown(u"colour adjustment"_s,
        [&] { panels::ColorAdjustDialog::open(window, node, providers.projectorLink()); },
        [&](QWidget *dialog) { look(u"colour adjustment"_s, dialog); });
    whenShown(u"geometry"_s, [&] { panels::GeometryDialog::open(window, node, providers.projectorLink()); },
        [&](QWidget *dialog) { look(u"geometry"_s, dialog); });

    // The computers' dialogs.
    settings.setWorkspaceView(core::WorkspaceView::computerManager);
    settle(window);
    whenShown(u"scan LAN"_s, [&] { clickText(window, t.scanLan()); }, [&](QWidget *dialog) { look(u"scan LAN"_s, dialog); });
    whenShown(u"add computer"_s, [&] { clickText(window, t.addComputerLabel()); },
        [&](QWidget *dialog) { look(u"add computer"_s, dialog); });
    whenShown(u"shut down computers"_s, [&] { clickNamed(window, u"shutDown"_s); },
        [&](QWidget *dialog) { look(u"shut down computers"_s, dialog); });
    settings.setWorkspaceView(core::WorkspaceView::controls);
    settle(window);

    // The lock screen, with a PIN set for it and taken off again.
    admin::AppLockNotifier &lock = m_rig->admin().appLockProvider();
    QVERIFY(QCoro::waitFor(lock.enableLock(u"123"_s)));
    lock.lockNow();
    QTRY_VERIFY([window] {
        auto *screen = window->findChild<QWidget *>(u"LockScreen"_s);
        return screen && screen->isVisible();
    }());
    // It is a window of its own over the main window.
    QWidget *lockScreen = window->findChild<QWidget *>(u"LockScreen"_s);
    settle(lockScreen);
    look(u"lock screen"_s, lockScreen);
    QCOMPARE(QCoro::waitFor(lock.unlock(u"123"_s)), admin::UnlockOutcome::success);
    QVERIFY(lock.disableLock());
    settle(window);

    m_failures.removeDuplicates();
    for (const QString &failure : std::as_const(m_failures))
        qInfo("%s", qPrintable(failure));
    QVERIFY2(m_failures.isEmpty(), qPrintable(u"%1 finding(s), listed above"_s.arg(m_failures.size())));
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
    // A screen of 1280x720 points, whatever the offscreen platform would pick.
    QTemporaryDir screenFolder;
    const QString config = screenFolder.filePath(u"screen.json"_s);
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)
        || file.write(R"({"screens":[{"name":"layout","x":0,"y":0,"width":1280,"height":720,"logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})")
            <= 0)
        return 1;
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config));
    previousHandler = qInstallMessageHandler(quietPlatform);
    QApplication application(argc, argv);
    TestLayoutCheck test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ui_layout_check.moc"
