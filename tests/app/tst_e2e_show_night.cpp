// One evening with the real program on a real X display (Xvfb, with openbox when present):
// the window is built by the application's own start-up, as the kestrava host has it built,
// and runs its own event loop; a driver thread works it from outside with xdotool, as an
// operator would with mouse and keyboard, against simulated projectors that report every
// command they receive. It fails on a crash, a non-zero exit, a command that did not arrive,
// or any warning Qt prints.

#include "app/startup.h"
#include "automation/ui/custom_commands_panel.h"
#include "core/projector_scan.h"
#include "l10n/app_localizations.h"
#include "shell/ui/dialog_parts.h"
#include "shell/ui/manual_add_form.h"
#include "shell/ui/projector_canvas.h"
#include "shell/ui/projector_card.h"
#include "shell/ui/status_summary_bar.h"
#include "shell/ui/theme_picker.h"
#include "shell/ui/workspace_content.h"
#include "tests/support/layout_check.h"
#include "tests/support/osc_bytes.h"
#include "tests/support/own_network.h"
#include "tests/support/program_environment.h"
#include "tests/support/temporary_folders.h"
#include "widgets/theme_roles.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMutex>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <QUdpSocket>

#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int projectorCount = 4;
constexpr int scenarioLimitMs = 150'000;

// What the run found; written from both threads.
struct Findings {
    QMutex mutex;
    QStringList warnings;
    QString failure;

    void fail(const QString &why)
    {
        const QMutexLocker lock(&mutex);
        if (failure.isEmpty())
            failure = why;
    }
} findings;

QtMessageHandler previousHandler = nullptr;
// Set once the window's event loop has ended: nothing may wait on it any more.
std::atomic<bool> loopEnded = false;

void recordMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtDebugMsg && type != QtInfoMsg) {
        const QMutexLocker lock(&findings.mutex);
        findings.warnings << message;
    }
    previousHandler(type, context, message);
}

// A crash of the program under test must not leave its display and simulators behind.
void endWithParent()
{
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
}

// A child process the scenario needs for its whole length (the X server, the window manager).
class Child {
public:
    Child() = default;
    Child(const Child &) = delete;
    Child &operator=(const Child &) = delete;
    ~Child() { stop(); }

    // Runs `arguments`; `keepFd` stays open in the child. Output goes nowhere.
    bool start(const QList<QByteArray> &arguments, int keepFd = -1)
    {
        m_pid = ::fork();
        if (m_pid == 0) {
            endWithParent();
            for (int fd : { 0, 1, 2 }) {
                if (fd != keepFd)
                    ::close(fd), ::open("/dev/null", O_RDWR);
            }
            std::vector<char *> argv;
            for (const QByteArray &argument : arguments)
                argv.push_back(const_cast<char *>(argument.constData()));
            argv.push_back(nullptr);
            ::execvp(argv.front(), argv.data());
            ::_exit(127);
        }
        return m_pid > 0;
    }
    void stop()
    {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGTERM);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
};

// Starts Xvfb on a display it picks itself; the display name, or empty when there is none.
QByteArray startDisplay(Child &server)
{
    int pipe[2];
    if (::pipe(pipe) != 0)
        return {};
    const QByteArray fd = QByteArray::number(pipe[1]);
    const bool started
        = server.start({ "Xvfb", "-displayfd", fd, "-screen", "0", "1600x1000x24", "-nolisten", "tcp" }, pipe[1]);
    ::close(pipe[1]);
    QByteArray number;
    pollfd ready { pipe[0], POLLIN, 0 };
    char c = 0;
    while (started && ::poll(&ready, 1, 15000) == 1 && ::read(pipe[0], &c, 1) == 1 && c != '\n')
        number += c;
    ::close(pipe[0]);
    return number.isEmpty() ? QByteArray() : ":" + number;
}

struct Failed {
    QString why;
};

void require(bool condition, const QString &why)
{
    if (!condition)
        throw Failed { why };
}

// Works the window from its own thread: it asks the window's thread where things are, and
// moves the pointer and presses keys through the X server, as a person would.
class Operator {
public:
    Operator(QMainWindow &window, QString simulatorLog, QString firstAddress, QString projectPath)
        : m_window(&window)
        , m_simulatorLog(std::move(simulatorLog))
        , m_firstAddress(std::move(firstAddress))
        , m_projectPath(std::move(projectPath))
    {
    }

    void run()
    {
        try {
            scenario();
        } catch (const Failed &failed) {
            findings.fail(failed.why);
            // What the screen showed, for whoever reads the failure.
            QProcess::execute(u"import"_s, { u"-window"_s, u"root"_s, u"e2e-failure.png"_s });
            QMetaObject::invokeMethod(
                qApp, [] { QCoreApplication::exit(2); }, Qt::QueuedConnection);
        }
    }

private:
    // --- the window's side

    template<typename F> auto onWindowThread(F f)
    {
        require(!loopEnded, u"the program ended before the scenario did"_s);
        if constexpr (std::is_void_v<decltype(f())>) {
            QMetaObject::invokeMethod(qApp, f, Qt::BlockingQueuedConnection);
        } else {
            decltype(f()) result {};
            QMetaObject::invokeMethod(
                qApp, [&] { result = f(); }, Qt::BlockingQueuedConnection);
            return result;
        }
    }
    bool waitFor(const std::function<bool()> &condition, int timeoutMs = 10000)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (!onWindowThread(condition)) {
            if (deadline.hasExpired())
                return false;
            QThread::msleep(50);
        }
        return true;
    }
    core::WorkspaceView currentView()
    {
        auto *content = m_window->findChild<shell::WorkspaceContent *>();
        return content ? content->currentView() : core::WorkspaceView::controls;
    }
    QPointer<QWidget> waitForModal(const QString &name)
    {
        QPointer<QWidget> modal;
        require(waitFor([&] {
            // The About panel is a pop-up, the adjustment dialogs are windows of their own beside the
            // main window, every other screen a modal dialog. The menu that opened it may still be
            // closing on a busy machine: a menu is never the screen waited for.
            QWidget *popup = QApplication::activePopupWidget();
            if (qobject_cast<QMenu *>(popup))
                return false;
            modal = popup ? popup : QApplication::activeModalWidget();
            if (!modal && QApplication::activeWindow() != m_window)
                modal = QApplication::activeWindow();
            return modal && modal->isVisible();
        }),
            name + u" did not open"_s);
        return modal;
    }
    static QString plain(QString text) { return text.section(u'\t', 0, 0).replace(u"&&"_s, u"&"_s); }
    using Text = std::function<QString(const l10n::AppLocalizations &)>;
    static QString now(const Text &text) { return text(l10n::AppLocalizations::of(qApp)); }

    QWidget *closeButtonOf(QWidget *dialog, const QString &name)
    {
        QWidget *found = onWindowThread([dialog] {
            QWidget *button = nullptr;
            for (const QString &objectName : { u"close"_s, u"closeIcon"_s, u"closeButton"_s, u"cancel"_s }) {
                for (QWidget *candidate : dialog->findChildren<QWidget *>(objectName)) {
                    if (!button && candidate->isVisible())
                        button = candidate;
                }
            }
            return button;
        });
        require(found, name + u" has no close button"_s);
        return found;
    }

    // --- hands and keys

    void xdotool(const QStringList &arguments)
    {
        QProcess process;
        process.start(u"xdotool"_s, arguments);
        const bool finished = process.waitForFinished(10000);
        if (!finished) {
            process.kill();
            process.waitForFinished();
        }
        require(finished && process.exitCode() == 0,
            u"xdotool %1 failed: %2"_s.arg(
                arguments.join(u' '), QString::fromLocal8Bit(process.readAllStandardError())));
    }
    void clickAt(QPoint point, int hoverMs = 60)
    {
        // Not --sync: that waits for a move, and there is none when the pointer is there already.
        xdotool({ u"mousemove"_s, QString::number(point.x()), QString::number(point.y()) });
        QThread::msleep(hoverMs);
        xdotool({ u"click"_s, u"1"_s });
        QThread::msleep(150);
    }
    void clickWidget(QPointer<QWidget> widget, int hoverMs = 60)
    {
        // A window that has just opened may still be settling (placed by the window manager, grown
        // to its content) on a busy machine: the pointer follows the widget until it stays put
        // under it, then clicks.
        // On the window's thread.
        const auto centreOf = [widget]() -> std::optional<QPoint> {
            if (!widget || !widget->isVisible())
                return std::nullopt;
            const QPoint centre = widget->mapToGlobal(widget->rect().center());
            QWidget *under = QApplication::widgetAt(centre);
            if (under != widget && !widget->isAncestorOf(under))
                return std::nullopt;
            return centre;
        };
        std::optional<QPoint> centre;
        require(waitFor([&] { return (centre = centreOf()).has_value(); }, 5000), u"nothing to click"_s);
        xdotool({ u"mousemove"_s, QString::number(centre->x()), QString::number(centre->y()) });
        QThread::msleep(hoverMs);
        for (int settle = 0; settle < 20; ++settle) {
            const std::optional<QPoint> now = onWindowThread(centreOf);
            if (now == centre)
                break;
            if (now) {
                centre = now;
                xdotool({ u"mousemove"_s, QString::number(centre->x()), QString::number(centre->y()) });
            }
            QThread::msleep(100);
        }
        xdotool({ u"click"_s, u"1"_s });
        QThread::msleep(150);
    }
    // Both wait for what they click: a screen that has just opened may still be laying itself out.
    void clickNamed(QWidget *window, const QString &name)
    {
        const QPointer<QWidget> root = window;
        QPointer<QWidget> widget;
        waitFor([&] { return bool(widget = root ? root->findChild<QWidget *>(name) : nullptr); }, 5000);
        require(widget, u"no %1"_s.arg(name));
        clickWidget(widget);
    }
    void clickButtonWithText(QWidget *window, const Text &text)
    {
        const QPointer<QWidget> root = window;
        QPointer<QWidget> button;
        waitFor(
            [&] {
                const QString wanted = now(text);
                for (QAbstractButton *candidate :
                    root ? root->findChildren<QAbstractButton *>() : QList<QAbstractButton *>()) {
                    if (candidate->isVisible() && plain(candidate->text()) == wanted)
                        return bool(button = candidate);
                }
                return false;
            },
            5000);
        require(button, u"no button \"%1\" in %2"_s.arg(onWindowThread([text] { return now(text); }),
                            onWindowThread([root] { return root ? root->objectName() : u"a closed window"_s; })));
        clickWidget(button);
    }
    void typeInto(QWidget *root, const QString &field, const QString &text)
    {
        QWidget *edit = onWindowThread([root, field] {
            auto *form = root ? root->findChild<shell::FormField *>(field) : nullptr;
            return form ? static_cast<QWidget *>(form->edit()) : nullptr;
        });
        require(edit, u"no field %1"_s.arg(field));
        clickWidget(edit);
        xdotool({ u"type"_s, u"--delay"_s, u"20"_s, text });
    }
    void press(const QString &keys)
    {
        xdotool({ u"key"_s, u"--clearmodifiers"_s, keys });
        QThread::msleep(150);
    }
    QMenuBar *menuBar() { return m_window->findChild<QMenuBar *>(); }
    void clickMenuBarItem(int index)
    {
        const QPoint point = onWindowThread([this, index] {
            QMenuBar *bar = menuBar();
            return bar->mapToGlobal(bar->actionGeometry(bar->actions().at(index)).center());
        });
        clickAt(point);
    }
    void chooseFromMenu(int menuIndex, const Text &item)
    {
        clickMenuBarItem(menuIndex);
        QPointer<QMenu> menu = onWindowThread([this, menuIndex] { return menuBar()->actions().at(menuIndex)->menu(); });
        require(waitFor([menu] { return menu && menu->isVisible(); }), u"menu %1 did not open"_s.arg(menuIndex));
        clickMenuItem(menu, item);
    }
    void clickMenuItem(QPointer<QMenu> menu, const Text &item)
    {
        const auto point = onWindowThread([menu, item] {
            const QString wanted = now(item);
            for (QAction *action : menu ? menu->actions() : QList<QAction *>()) {
                if (plain(action->text()) == wanted)
                    return std::optional(menu->mapToGlobal(menu->actionGeometry(action).center()));
            }
            return std::optional<QPoint>();
        });
        require(point.has_value(), u"no item \"%1\" in the menu"_s.arg(onWindowThread([item] { return now(item); })));
        clickAt(*point);
    }
    // The card of the first projector added sits at the grid's origin.
    void chooseFromFirstCardMenu(const Text &item)
    {
        const QPoint card = onWindowThread([this] {
            auto *canvas = m_window->findChild<shell::ProjectorCanvas *>();
            const QPointF centre(core::scan::gridOrigin + shell::CardGeometry::width / 2,
                core::scan::gridOrigin + shell::CardGeometry::height / 2);
            return canvas->viewport()->mapToGlobal(canvas->canvasToViewport(centre).toPoint());
        });
        xdotool({ u"mousemove"_s, QString::number(card.x()), QString::number(card.y()) });
        xdotool({ u"click"_s, u"3"_s });
        QPointer<QMenu> menu;
        require(waitFor([&] { return bool(menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())); }),
            u"the card menu did not open"_s);
        clickMenuItem(menu, item);
    }
    void chooseLanguage(const QString &code)
    {
        chooseFromMenu(1, [](const l10n::AppLocalizations &t) { return t.preferences(); });
        QPointer<QWidget> dialog = waitForModal(u"preferences"_s);
        QPointer<QComboBox> combo = onWindowThread([dialog] { return dialog->findChild<QComboBox *>(u"language"_s); });
        require(combo, u"no language choice"_s);
        clickWidget(combo.data());
        require(waitFor([combo] { return combo->view()->isVisible(); }), u"the language list did not open"_s);
        const QPoint point = onWindowThread([combo, code] {
            const QModelIndex index = combo->model()->index(combo->findData(code), 0);
            combo->view()->scrollTo(index);
            return combo->view()->viewport()->mapToGlobal(combo->view()->visualRect(index).center());
        });
        clickAt(point);
        clickNamed(dialog, u"save"_s);
        require(waitFor([dialog] { return !dialog || !dialog->isVisible(); }), u"preferences stayed open"_s);
    }
    void answerFileDialog(const QString &path)
    {
        QPointer<QLineEdit> name;
        require(waitFor([&] {
            for (QWidget *top : QApplication::topLevelWidgets()) {
                if (qobject_cast<QFileDialog *>(top) && top->isVisible())
                    name = top->findChild<QLineEdit *>(u"fileNameEdit"_s);
            }
            return bool(name);
        }),
            u"no file dialog"_s);
        clickWidget(name.data());
        press(u"ctrl+a"_s);
        xdotool({ u"type"_s, u"--delay"_s, u"10"_s, path });
        press(u"Return"_s);
    }

    // --- the projectors' side

    QString address(int i) const
    {
        QStringList octets = m_firstAddress.split(u'.');
        octets.last() = QString::number(octets.last().toInt() + i);
        return octets.join(u'.');
    }
    shell::SummaryCounts summaryCounts() const
    {
        auto *bar = m_window->findChild<shell::StatusSummaryBar *>();
        return bar ? bar->counts() : shell::SummaryCounts {};
    }
    int received(int projector, const QString &command) const
    {
        QFile log(m_simulatorLog);
        if (!log.open(QIODevice::ReadOnly))
            return 0;
        const QByteArray line = (address(projector) + u" <- "_s + command).toUtf8();
        int count = 0;
        for (const QByteArray &l : log.readAll().split('\n'))
            count += l.startsWith(line + ' ') ? 1 : 0;
        return count;
    }
    void expectAtEveryProjector(const QString &command, int times)
    {
        for (int i = 0; i < projectorCount; ++i) {
            require(waitFor([&] { return received(i, command) >= times; }),
                u"%1 did not reach %2 (%3 time(s))"_s.arg(command, address(i)).arg(times));
        }
    }
    void pressAndExpect(const QString &key, const QString &command, int times = 1)
    {
        press(key);
        expectAtEveryProjector(command, times);
    }

    void scenario()
    {
        require(
            waitFor([this] { return m_window && m_window->isActiveWindow(); }), u"the window never became active"_s);

        // Projectors by range, with their login; they come online (their firmware takes the login
        // answer only in upper case, which the link learns).
        clickButtonWithText(m_window, [](const auto &t) { return t.addProjector(); });
        QPointer<QWidget> dialog = waitForModal(u"add projector"_s);
        clickNamed(dialog, u"rangeMode"_s);
        typeInto(dialog, u"startIp"_s, address(0));
        typeInto(dialog, u"endIp"_s, address(projectorCount - 1));
        // The scan tab has fields of the same names.
        QWidget *manualForm
            = onWindowThread([dialog] { return static_cast<QWidget *>(dialog->findChild<shell::ManualAddForm *>()); });
        typeInto(manualForm, u"username"_s, u"admin"_s);
        typeInto(manualForm, u"password"_s, u"secret"_s);
        clickNamed(dialog, u"add"_s);
        require(waitFor([dialog] { return !dialog || !dialog->isVisible(); }), u"the add dialog stayed open"_s);
        for (int i = 0; i < projectorCount; ++i) {
            require(
                waitFor([&] { return received(i, u"QPW"_s) > 0; }, 20000), u"%1 was never polled"_s.arg(address(i)));
        }

        // One more where nothing answers: the summary bar above the canvas says so.
        clickButtonWithText(m_window, [](const auto &t) { return t.addProjector(); });
        dialog = waitForModal(u"add projector"_s);
        // The caret starts in the address field: the address is typed without a click into it.
        require(waitFor([dialog] { return dialog && dialog->isActiveWindow(); }), u"the add dialog is not active"_s);
        xdotool({ u"type"_s, u"--delay"_s, u"20"_s, address(projectorCount) });
        const auto typedAddress = [dialog] {
            auto *field = dialog ? dialog->findChild<shell::FormField *>(u"ipAddress"_s) : nullptr;
            return field ? field->text() : QString();
        };
        require(waitFor([&] { return typedAddress() == address(projectorCount); }),
            u"the address typed into the new add dialog went elsewhere"_s);
        clickNamed(dialog, u"add"_s);
        require(waitFor([dialog] { return !dialog || !dialog->isVisible(); }), u"the add dialog stayed open"_s);
        require(waitFor(
                    [this] {
                        return summaryCounts() == shell::SummaryCounts { projectorCount + 1, projectorCount, 1, 0 };
                    },
                    20000),
            u"the summary bar does not count %1 online and 1 offline"_s.arg(projectorCount));

        // The keys reach the canvas without a click into it; the panel sends Power On.
        press(u"ctrl+a"_s);
        pressAndExpect(u"i"_s, u"OSH:1"_s);
        pressAndExpect(u"o"_s, u"OSH:0"_s);
        clickWidget(onWindowThread([this] { return m_window->findChild<QWidget *>(u"command:PON"_s); }));
        expectAtEveryProjector(u"PON"_s, 1);

        // The control panel's Custom tab, chosen with a click, shows the custom commands, laid
        // out whole on this display; then General again.
        const auto panelTab = [this](int index) {
            return onWindowThread([this, index] {
                QTabBar *tabs = m_window->findChild<QWidget *>(u"ProjectorControlPanel"_s)->findChild<QTabBar *>();
                return tabs->mapToGlobal(tabs->tabRect(index).center());
            });
        };
        clickAt(panelTab(2));
        require(waitFor([this] {
            auto *custom = m_window->findChild<automation::CustomCommandsPanel *>();
            return custom && custom->isVisible();
        }),
            u"the Custom tab did not show the custom commands"_s);
        const QStringList findings = onWindowThread([this] {
            testing::LayoutCheckOptions options;
            options.screen = m_window->screen()->availableGeometry();
            QStringList lines;
            for (const testing::LayoutFinding &finding : testing::checkLayout(m_window, options))
                lines << finding.line();
            return lines;
        });
        require(findings.isEmpty(), u"the control panel's Custom tab: "_s + findings.join(u"; "_s));
        clickAt(panelTab(0));

        // The views.
        for (const auto &[keys, view] : { std::pair { u"ctrl+2"_s, core::WorkspaceView::monitoring },
                 std::pair { u"ctrl+3"_s, core::WorkspaceView::computerManager },
                 std::pair { u"ctrl+1"_s, core::WorkspaceView::controls } }) {
            press(keys);
            require(waitFor([&] { return currentView() == view; }), u"%1 did not switch the view"_s.arg(keys));
        }

        // Every dialog, closed once with its own button and once with Esc.
        using Texts = l10n::AppLocalizations;
        // A dialog opened from another one: the outer one is opened first and closed after.
        const auto inside = [this](const QString &outerName, const std::function<void()> &openOuter,
                                const std::function<void(QWidget *)> &openInner) {
            return [this, outerName, openOuter, openInner] {
                openOuter();
                m_outer = waitForModal(outerName);
                openInner(m_outer);
            };
        };
        const QList<std::pair<QString, std::function<void()>>> openers {
            { u"add projector"_s,
                [this] { clickButtonWithText(m_window, [](const Texts &t) { return t.addProjector(); }); } },
            { u"manage groups"_s,
                [this] { clickButtonWithText(m_window, [](const Texts &t) { return t.manageGroups(); }); } },
            { u"scheduled tasks"_s, [this] { chooseFromMenu(1, [](const Texts &t) { return t.scheduledTasks(); }); } },
            { u"preferences"_s, [this] { chooseFromMenu(1, [](const Texts &t) { return t.preferences(); }); } },
            { u"keyboard shortcuts"_s,
                [this] { chooseFromMenu(3, [](const Texts &t) { return t.keyboardShortcuts(); }); } },
            { u"user guide"_s, [this] { chooseFromMenu(3, [](const Texts &t) { return t.userGuide(); }); } },
            { u"new group"_s,
                inside(
                    u"manage groups"_s,
                    [this] { clickButtonWithText(m_window, [](const Texts &t) { return t.manageGroups(); }); },
                    [this](QWidget *outer) { clickNamed(outer, u"newGroup"_s); }) },
            { u"new scheduled task"_s,
                inside(
                    u"scheduled tasks"_s,
                    [this] { chooseFromMenu(1, [](const Texts &t) { return t.scheduledTasks(); }); },
                    [this](
                        QWidget *outer) { clickButtonWithText(outer, [](const Texts &t) { return t.addTask(); }); }) },
            { u"about"_s, [this] { clickMenuBarItem(4); } },
            { u"edit projector"_s, [this] { chooseFromFirstCardMenu([](const Texts &t) { return t.editLabel(); }); } },
            { u"light output"_s,
                [this] { chooseFromFirstCardMenu([](const Texts &t) { return t.brightnessControl(); }); } },
            { u"colour adjustment"_s,
                [this] { chooseFromFirstCardMenu([](const Texts &t) { return t.colorCorrection(); }); } },
            { u"geometry correction"_s,
                [this] { chooseFromFirstCardMenu([](const Texts &t) { return t.geometryCorrection(); }); } },
            // Last: it leaves the computer view shown.
            { u"scan LAN"_s,
                [this] {
                    press(u"ctrl+3"_s);
                    clickButtonWithText(m_window, [](const Texts &t) { return t.scanLan(); });
                } },
            { u"add computer"_s,
                [this] { clickButtonWithText(m_window, [](const Texts &t) { return t.addComputerLabel(); }); } },
        };
        for (const auto &[name, open] : openers) {
            for (const bool withEscape : { false, true }) {
                open();
                QPointer<QWidget> shown = waitForModal(name);
                if (name == u"edit projector"_s) {
                    // The card at the grid's origin is the first projector's: the one added later
                    // took a free place instead of lying over it.
                    const QString ip = onWindowThread([shown] {
                        auto *field = shown ? shown->findChild<shell::FormField *>(u"ipAddress"_s) : nullptr;
                        return field ? field->text() : QString();
                    });
                    require(ip == address(0), u"the first card is %1's, not %2's"_s.arg(ip, address(0)));
                }
                if (withEscape)
                    press(u"Escape"_s);
                else
                    clickWidget(closeButtonOf(shown, name), 700); // long enough for its tooltip to show
                require(waitFor([shown] { return !shown || !shown->isVisible(); }),
                    u"%1 stayed open after %2"_s.arg(name, withEscape ? u"Esc"_s : u"its close button"_s));
                if (m_outer) {
                    const QPointer<QWidget> outer = std::exchange(m_outer, nullptr);
                    require(waitFor([outer] { return QApplication::activeModalWidget() == outer.data(); }),
                        u"%1 did not return to the dialog it came from"_s.arg(name));
                    press(u"Escape"_s);
                    require(waitFor([outer] { return !outer || !outer->isVisible(); }),
                        u"the dialog around %1 stayed open"_s.arg(name));
                }
            }
        }
        press(u"ctrl+1"_s);
        // The event log panel, closed with its own button.
        chooseFromMenu(2, [](const Texts &t) { return t.showLogs(); });
        QPointer<QWidget> log;
        require(waitFor([&] { return bool(log = m_window->findChild<QWidget *>(u"EventLogPanel"_s)); }),
            u"the event log did not open"_s);
        clickWidget(onWindowThread([log] { return log ? log->findChild<QWidget *>(u"close"_s) : nullptr; }), 700);
        require(waitFor([log] { return !log || !log->isVisible(); }), u"the event log stayed open"_s);

        // The app lock: a PIN set in the preferences (its hash is worked out on a worker), the window
        // locked with its button, a wrong PIN refused where it was typed, the right one gives the keys back.
        chooseFromMenu(1, [](const Texts &t) { return t.preferences(); });
        QPointer<QWidget> preferences = waitForModal(u"preferences"_s);
        clickAt(onWindowThread([preferences] {
            QTabBar *tabs = preferences->findChild<QTabWidget *>(u"tabs"_s)->tabBar();
            return tabs->mapToGlobal(tabs->tabRect(tabs->count() - 1).center());
        }));
        clickNamed(preferences, u"enableAppLock"_s);
        QPointer<QWidget> pinDialog = waitForModal(u"enable app lock"_s);
        require(pinDialog != preferences, u"the PIN dialog did not open"_s);
        xdotool({ u"type"_s, u"--delay"_s, u"20"_s, u"123"_s });
        press(u"Tab"_s);
        xdotool({ u"type"_s, u"--delay"_s, u"20"_s, u"123"_s });
        clickNamed(pinDialog, u"confirm"_s);
        require(waitFor([pinDialog] { return !pinDialog || !pinDialog->isVisible(); }), u"the PIN was not taken"_s);
        press(u"Escape"_s);
        require(
            waitFor([preferences] { return !preferences || !preferences->isVisible(); }), u"preferences stayed open"_s);
        clickNamed(m_window, u"lockButton"_s);
        const auto lockScreenShown = [this] {
            auto *screen = m_window->findChild<QWidget *>(u"LockScreen"_s);
            return screen && screen->isVisible();
        };
        require(waitFor(lockScreenShown), u"the lock button did not lock"_s);
        xdotool({ u"type"_s, u"--delay"_s, u"20"_s, u"999"_s });
        press(u"Return"_s);
        require(waitFor([this] {
            auto *error = m_window->findChild<QLabel *>(u"pinError"_s);
            return error && error->isVisible() && !error->text().isEmpty();
        }),
            u"a wrong PIN was not said on the lock screen"_s);
        require(onWindowThread(lockScreenShown), u"a wrong PIN unlocked"_s);
        xdotool({ u"type"_s, u"--delay"_s, u"20"_s, u"123"_s });
        press(u"Return"_s);
        require(waitFor([&] { return !lockScreenShown(); }), u"the right PIN did not unlock"_s);
        press(u"ctrl+2"_s);
        require(waitFor([&] { return currentView() == core::WorkspaceView::monitoring; }),
            u"the keys did not come back after unlocking"_s);
        press(u"ctrl+1"_s);

        // A show controller: the OSC server switched on in the preferences on a free port; one
        // datagram from outside powers every projector on.
        const quint16 oscPort = testing::freeUdpPort();
        chooseFromMenu(1, [](const Texts &t) { return t.preferences(); });
        QPointer<QWidget> oscPreferences = waitForModal(u"preferences"_s);
        clickAt(onWindowThread([oscPreferences] {
            QTabBar *tabs = oscPreferences->findChild<QTabWidget *>(u"tabs"_s)->tabBar();
            return tabs->mapToGlobal(tabs->tabRect(1).center());
        }));
        clickNamed(oscPreferences, u"oscSwitch"_s);
        clickWidget(onWindowThread(
            [oscPreferences] { return static_cast<QWidget *>(oscPreferences->findChild<QLineEdit *>(u"receivePort"_s)); }));
        press(u"ctrl+a"_s);
        xdotool({ u"type"_s, u"--delay"_s, u"20"_s, QString::number(oscPort) });
        clickNamed(oscPreferences, u"save"_s);
        require(waitFor([oscPreferences] { return !oscPreferences || !oscPreferences->isVisible(); }),
            u"the OSC preferences were not saved"_s);
        QUdpSocket controller;
        bool heard = false;
        // The bound is wide: on a loaded machine the save, the bind and the commands to every
        // projector queue behind everything else the machine runs.
        for (QDeadlineTimer until(30000); !heard && !until.hasExpired();) {
            // A datagram sent before the server listens finds nobody: it is sent again.
            controller.writeDatagram(testing::oscMessage("/brixo/all/power/on"), QHostAddress::LocalHost, oscPort);
            QThread::msleep(500);
            heard = received(0, u"PON"_s) >= 2;
        }
        require(heard,
            u"the OSC server did not take a controller's datagram (Power On reached %1 %2 time(s))"_s.arg(address(0))
                .arg(received(0, u"PON"_s)));
        expectAtEveryProjector(u"PON"_s, 2);

        // Arabic and back: the menus stay on the bar.
        chooseLanguage(u"ar"_s);
        require(waitFor([] { return QGuiApplication::layoutDirection() == Qt::RightToLeft; }), u"Arabic not applied"_s);
        require(waitFor([this] {
            // The summary bar mirrors too: its first dot is at the right.
            auto *bar = m_window->findChild<shell::StatusSummaryBar *>();
            const QImage drawn = bar->grab().toImage();
            return drawn.pixelColor(drawn.width() - 20, drawn.height() / 2)
                == QColor::fromRgba(widgets::status::blueGrey);
        }),
            u"the summary bar does not start at the right in Arabic"_s);
        chooseLanguage(u"en"_s);
        require(waitFor([] { return QGuiApplication::layoutDirection() == Qt::LeftToRight; }), u"English not back"_s);

        // A theme chosen on its swatch colours the window; the first one again; the keys still reach
        // the canvas, the swatches took no focus.
        for (const int variant : { 3, 0 }) {
            const QColor highlight = onWindowThread([] { return QApplication::palette().color(QPalette::Highlight); });
            clickAt(onWindowThread([this, variant] {
                auto *picker = m_window->findChild<shell::ThemePicker *>();
                return picker->mapToGlobal(picker->swatchArea(variant).center());
            }));
            require(waitFor([&] {
                return m_window->findChild<shell::ThemePicker *>()->currentVariant() == variant
                    && QApplication::palette().color(QPalette::Highlight) != highlight;
            }),
                u"the swatch of theme %1 did not change the colours"_s.arg(variant));
        }
        press(u"ctrl+a"_s);
        pressAndExpect(u"o"_s, u"OSH:0"_s, 2);

        // Save, start afresh, open it again: the projectors are there and still answer.
        press(u"ctrl+s"_s);
        answerFileDialog(m_projectPath);
        require(waitFor([this] { return QFile::exists(m_projectPath) && !m_window->windowTitle().contains(u"●"_s); }),
            u"the project was not saved"_s);
        press(u"ctrl+n"_s);
        require(waitFor([this] { return !m_window->windowTitle().contains(u"e2e-show"_s); }), u"no new project"_s);
        press(u"ctrl+o"_s);
        answerFileDialog(m_projectPath);
        require(waitFor([this] { return m_window->windowTitle().contains(u"e2e-show"_s); }), u"not reopened"_s);
        press(u"ctrl+a"_s);
        pressAndExpect(u"i"_s, u"OSH:1"_s, 2);

        press(u"ctrl+q"_s);
    }

    QPointer<QMainWindow> m_window;
    QPointer<QWidget> m_outer; // the dialog the one under test was opened from
    QString m_simulatorLog;
    QString m_firstAddress;
    QString m_projectPath;
};

} // namespace

int main(int argc, char *argv[])
{
    Child server;
    Child windowManager;
    const QByteArray display = startDisplay(server);
    if (display.isEmpty()) {
        std::fprintf(stderr, "FAIL: no X display: Xvfb could not be started\n");
        return 1;
    }
    qputenv("DISPLAY", display);
    windowManager.start({ "openbox" }); // absent: the window takes the focus itself
    ::usleep(500'000);

    testing::TemporaryFolders folders;
    const QString root = folders.root();
    if (!testing::prepareProgramEnvironment(root))
        return 1;
    qputenv("QT_QPA_PLATFORM", "xcb");

    previousHandler = qInstallMessageHandler(recordMessage);
    QApplication application(argc, argv);

    // Projectors on addresses of this run's own, so that runs side by side do not meet.
    const QString first = testing::OwnNetwork::get().address(10);
    const QString simulatorLog = root + u"/simulator.log"_s;
    QProcess simulator;
    simulator.setStandardOutputFile(simulatorLog);
    simulator.setChildProcessModifier(endWithParent);
    simulator.start(testing::binaryDir() + u"/tools/projector_sim/kestrava-projector-sim"_s,
        { u"--count"_s, QString::number(projectorCount), u"--first"_s, first, u"--protected"_s,
            u"--upper-case-digest"_s, u"-v"_s });
    const auto simulatorReady = [&] {
        QFile log(simulatorLog);
        return log.open(QIODevice::ReadOnly) && log.readAll().contains("ready");
    };
    QDeadlineTimer readyBy(15000);
    while (!simulatorReady() && !readyBy.hasExpired() && simulator.state() != QProcess::NotRunning)
        QThread::msleep(50);
    if (!simulatorReady()) {
        std::fprintf(stderr, "FAIL: the projector simulator did not start\n");
        return 1;
    }

    int exitCode = 0;
    QThread *driver = nullptr;
    {
        // As the kestrava host does it.
        QMainWindow window;
        window.setWindowTitle(u"kestrava"_s);
        window.setGeometry(QRect { 10, 10, 1280, 720 });
        if (const auto immediate = app::startApplication(window, {})) {
            exitCode = *immediate;
        } else {
            auto *person = new Operator(window, simulatorLog, first, root + u"/e2e-show.brixo"_s);
            driver = QThread::create([person] { person->run(); });
            QObject::connect(driver, &QThread::finished, [person] { delete person; });
            driver->start();
            QTimer::singleShot(scenarioLimitMs, &application, [] {
                findings.fail(u"the scenario did not finish in time"_s);
                QCoreApplication::exit(3);
            });
            exitCode = application.exec();
            loopEnded = true;
            // The driver may be waiting for an answer from this thread.
            QDeadlineTimer deadline(20000);
            while (!driver->wait(50) && !deadline.hasExpired())
                QCoreApplication::processEvents();
        }
    }
    if (driver) {
        if (!driver->isFinished())
            findings.fail(u"the driver did not stop"_s);
        else
            delete driver;
    }
    simulator.terminate();
    simulator.waitForFinished(5000);
    qInstallMessageHandler(previousHandler);

    const QMutexLocker lock(&findings.mutex);
    bool passed = true;
    if (!findings.failure.isEmpty()) {
        std::fprintf(stderr, "FAIL: %s\n", qUtf8Printable(findings.failure));
        passed = false;
    }
    if (exitCode != 0) {
        std::fprintf(stderr, "FAIL: the program ended with %d\n", exitCode);
        passed = false;
    }
    for (const QString &warning : std::as_const(findings.warnings)) {
        std::fprintf(stderr, "FAIL: Qt warned: %s\n", qUtf8Printable(warning));
        passed = false;
    }
    if (passed)
        std::fprintf(stdout, "PASS: one evening, start to finish\n");
    return passed ? 0 : 1;
}
