// Runs itself as a child showing the application's main window, and alternately programs built
// from the same code without the application: one shows an empty QMainWindow, another a window of
// the same shape as the application's (menu bar, tool row, chips, status counters, group chips,
// grid, side panel, a few SVG icons, the application's style sheet, its Inter faces in the sizes
// the first frame shows and the fonts that back them for the user's language), and the same
// window again with QtNetwork loaded at start, as the application loads it: what the library costs
// the start. Each child prints the monotonic time of its window's first paint and its resident
// memory then; the parent reads the time from just before it started the child. Rounds of the three are interleaved,
// offscreen and, when there is an X display, on it. Under callgrind, when valgrind is installed,
// each child's instructions to the first paint are counted as well: counts do not drift with the
// machine's load. Last, the memory of the application with 500 projectors in the window, polled
// once against simulated projectors, against its goal.
#ifdef BENCH_WITH_APP
#include "app/app_main.h"
#endif

#ifdef BENCH_VENUE
#include "app/startup.h"
#include "bench/poll/fleet.h"
#include "core/projector_service.h"
#include "core/providers.h"
#include "core/workspace_notifier.h"

#include <QCoro/QCoroTask>
#include <QEventLoop>
#endif

#ifdef BENCH_REFERENCE_WINDOW
#include "l10n/app_locale.h"
#include "shell/theme.h"

#include <QDockWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#endif

#include "bench/common/callgrind_count.h"
#include "runner/event_dispatcher.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QMainWindow>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int runs = 7;
constexpr double memoryGoalMb = 80;
constexpr int venueProjectors = 500; // as many as the venue child polls

qint64 monotonicNs()
{
    timespec t {};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

long residentKilobytes()
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

void report()
{
    std::printf("%lld %ld\n", monotonicNs(), residentKilobytes());
    std::fflush(stdout);
    std::_Exit(0);
}

// Reports the first paint of the window, then ends the process.
class FirstPaint : public QObject {
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            // After this paint has finished.
            QTimer::singleShot(0, [] { report(); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_seen = false;
};

#ifdef BENCH_REFERENCE_WINDOW
QFont sized(const QFont &base, int pixelSize, QFont::Weight weight = QFont::Normal)
{
    QFont font = base;
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

// The counters above the canvas: a coloured dot and a count each, in the 12-pixel type.
class StatusLine : public QWidget {
public:
    StatusLine() { setFixedHeight(28); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().button());
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setFont(sized(font(), 12));
        const QColor dots[] = { QColor(0x607d8b), QColor(0x4caf50), QColor(0x9e9e9e), QColor(0xff9800) };
        const QString texts[] = { u"Projectors: 0"_s, u"Online: 0"_s, u"Offline: 0"_s, u"Warnings: 0"_s };
        int x = 16;
        for (int i = 0; i < 4; ++i) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(dots[i]);
            painter.drawEllipse(QRectF(x, height() / 2 - 4, 8, 8));
            x += 14;
            painter.setPen(palette().color(QPalette::WindowText));
            const int w = painter.fontMetrics().horizontalAdvance(texts[i]);
            painter.drawText(QRect(x, 0, w, height()), Qt::AlignVCenter, texts[i]);
            x += w + 16;
        }
    }
};

// The group filter row: chips with an 11-pixel label and a 10-pixel count badge, and the
// selection count in the 11-pixel semibold type.
class GroupRow : public QWidget {
public:
    GroupRow() { setFixedHeight(34); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QFont label = sized(font(), 11);
        const QFont count = sized(font(), 10);
        const QColor text = palette().color(QPalette::WindowText);
        int x = 12;
        for (const auto &[name, n] : { std::pair { u"All"_s, 500 }, { u"Stage"_s, 320 }, { u"Foyer"_s, 180 } }) {
            const int labelWidth = QFontMetrics(label).horizontalAdvance(name);
            const QString number = QString::number(n);
            const int countWidth = QFontMetrics(count).horizontalAdvance(number) + 10;
            const QRectF chip(x, 3, 12 + 8 + 6 + labelWidth + 6 + countWidth + 12, 28);
            painter.setPen(palette().color(QPalette::Mid));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(chip, 14, 14);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(0x9e9e9e));
            painter.drawEllipse(QRectF(x + 12, 13, 8, 8));
            painter.setPen(text);
            painter.setFont(label);
            painter.drawText(QRectF(x + 26, 3, labelWidth, 28), Qt::AlignVCenter, name);
            painter.setFont(count);
            painter.drawText(QRectF(x + 32 + labelWidth, 3, countWidth, 28), Qt::AlignCenter, number);
            x += int(chip.width()) + 8;
        }
        painter.setFont(sized(font(), 11, QFont::DemiBold));
        painter.drawText(rect().adjusted(0, 0, -12, 0), Qt::AlignVCenter | Qt::AlignRight, u"0 selected"_s);
    }
};

// The empty canvas a project starts on: grid lines every 20 pixels.
class GridArea : public QWidget {
public:
    explicit GridArea(QColor line)
        : m_line(line)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        painter.fillRect(event->rect(), palette().window());
        painter.setPen(m_line);
        for (int x = 0; x < width(); x += 20)
            painter.drawLine(x, 0, x, height());
        for (int y = 0; y < height(); y += 20)
            painter.drawLine(0, y, width(), y);
    }

private:
    QColor m_line;
};

// A window of the application's shape on the same libraries: what such a window costs anyway.
void buildReferenceWindow(QMainWindow &window)
{
    // The fonts that back Inter for the user's language, as the application asks for them.
    const QList<l10n::AppLocale> preferred = l10n::systemPreferredLocales();
    const shell::AppTheme theme = shell::buildAppTheme(
        0, l10n::localeFontFallbacks(preferred.isEmpty() ? l10n::AppLocale { u"en"_s, {}, {} } : preferred.first()));
    QApplication::setPalette(theme.palette);
    QApplication::setFont(theme.font);
    qApp->setStyleSheet(theme.styleSheet);
    const QString icons = QStringLiteral(KESTRAVA_ICONS_DIR);
    const auto icon = [&](const QString &name) { return QIcon(icons + u'/' + name + u".svg"_s); };
    const auto weighted = [&](QWidget *widget, QFont::Weight weight) {
        QFont font = theme.font;
        font.setWeight(weight);
        widget->setFont(font);
        return widget;
    };

    for (const QString &title : { u"File"_s, u"Edit"_s, u"View"_s, u"Projectors"_s, u"Tools"_s, u"Help"_s }) {
        QMenu *menu = window.menuBar()->addMenu(title);
        menu->addAction(icon(u"add"_s), title + u" item"_s);
    }

    auto *tools = window.addToolBar(u"Tools"_s);
    for (const QString &name : { u"add"_s, u"search"_s, u"refresh"_s, u"power"_s, u"grid"_s, u"table"_s, u"lock"_s })
        tools->addAction(icon(name), name);

    auto *central = new QWidget;
    auto *column = new QVBoxLayout(central);
    auto *chips = new QHBoxLayout;
    for (const QString &text : { u"All 500"_s, u"Online 320"_s, u"Offline 166"_s, u"Warnings 14"_s, u"Group A"_s }) {
        auto *chip = new QPushButton(text);
        chip->setCheckable(true);
        chips->addWidget(weighted(chip, QFont::DemiBold));
    }
    chips->addStretch();
    column->addLayout(chips);
    column->addWidget(new StatusLine);
    column->addWidget(new GroupRow);

    auto *grid = new GridArea(theme.scheme.lineColor);
    column->addWidget(grid, 1);
    window.setCentralWidget(central);

    auto *side = new QDockWidget(u"Control"_s);
    auto *panel = new QWidget;
    auto *rows = new QVBoxLayout(panel);
    rows->addWidget(weighted(new QLabel(u"Control panel"_s), QFont::Bold));
    for (const QString &name : { u"power"_s, u"power_off"_s, u"play_arrow"_s, u"brightness"_s, u"tune"_s }) {
        auto *button = new QToolButton;
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setIcon(icon(name));
        button->setText(name);
        rows->addWidget(weighted(button, QFont::DemiBold));
    }
    rows->addWidget(new QLabel(u"Lens shift, test pattern and input for the selected projectors."_s));
    rows->addStretch();
    side->setWidget(panel);
    window.addDockWidget(Qt::RightDockWidgetArea, side);
}
#endif

#ifdef BENCH_VENUE
// The application with 500 projectors in the window, polled once: its resident memory then.
int venue(QMainWindow &window)
{
    QProcess simulator;
    const std::vector<bench::Projector> fleet = bench::startFleet(simulator, bench::fleetSize, true);
    if (fleet.size() != std::size_t(bench::fleetSize) || app::startApplication(window, {}))
        return 1;
    auto *providers = window.findChild<core::Providers *>();
    if (!providers)
        return 1;
    providers->projectorService().restartPolling(3600);
    providers->workspaceProvider().setProjectors(bench::nodesFor(fleet));
    QCoro::waitFor(providers->projectorService().refreshAllStatus());
    QEventLoop settle;
    QTimer::singleShot(300, &settle, &QEventLoop::quit);
    settle.exec();
    simulator.kill();
    simulator.waitForFinished();
    report();
    return 0;
}
#endif

int child(int argc, char *argv[], bool application)
{
    // The event dispatcher the program runs on, for the reference windows as well.
    const QList<platform::OwnVariable> ownEnvironment = runner::chooseEventDispatcher();
    QApplication app(argc, argv);
    QMainWindow window;
    window.setGeometry(10, 10, 1280, 720);
    FirstPaint firstPaint;
#ifdef BENCH_VENUE
    Q_UNUSED(application);
    Q_UNUSED(firstPaint);
    Q_UNUSED(ownEnvironment);
    return venue(window);
#else
    window.installEventFilter(&firstPaint);
#ifdef BENCH_WITH_APP
    if (application) {
        if (kestrava::appMain(window, {}, ownEnvironment))
            return 1;
    } else {
        window.show();
    }
#elif defined(BENCH_REFERENCE_WINDOW)
    Q_UNUSED(application);
    Q_UNUSED(ownEnvironment);
    buildReferenceWindow(window);
    window.show();
#else
    Q_UNUSED(application);
    Q_UNUSED(ownEnvironment);
    window.show();
#endif
    // Under callgrind a start takes a good minute.
    const int limitMs = qEnvironmentVariableIntValue("BENCH_START_LIMIT_MS");
    QTimer::singleShot(limitMs > 0 ? limitMs : 20000, [] { std::_Exit(2); });
    return app.exec();
#endif
}

struct Figure {
    double ms = 0;
    double rssMb = 0;
};

QProcessEnvironment childEnvironment(const QString &home, const QString &platform)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : { "APPDATA", "LOCALAPPDATA", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME" })
        environment.insert(QString::fromLatin1(name), home);
    environment.insert(u"KESTRAVA_SINGLE_INSTANCE_LOCK"_s, home + u"/lock"_s);
    environment.insert(u"QT_QPA_PLATFORM"_s, platform);
    return environment;
}

bool runChild(const QString &program, const QString &mode, const QString &platform, Figure &figure)
{
    // A fresh profile each time: a first start, as after installation, is the slower one.
    QTemporaryDir home;
    QProcess process;
    process.setProcessEnvironment(childEnvironment(home.path(), platform));
    const qint64 start = monotonicNs();
    process.start(program, { u"--child"_s, mode });
    if (!process.waitForFinished(120000) || process.exitCode() != 0)
        return false;
    const QList<QByteArray> parts = process.readAllStandardOutput().trimmed().split(' ');
    figure.ms = double(parts.value(0).toLongLong() - start) / 1e6;
    figure.rssMb = double(parts.value(1).toLong()) / 1024;
    return true;
}

// The instructions the child runs up to its first paint, counted by callgrind; -1 when that failed.
double instructionsToFirstPaint(const QString &program, const QString &mode, const QString &platform)
{
    QTemporaryDir home;
    QProcessEnvironment environment = childEnvironment(home.path(), platform);
    environment.insert(u"BENCH_START_LIMIT_MS"_s, u"600000"_s);
    return bench::callgrindInstructions(program, { u"--child"_s, mode }, environment);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The offscreen platform with a full-HD screen: otherwise its one screen measures 800 x 600, and the
// application, which keeps its window within the screen, would start smaller than the windows it is
// compared with. Empty when the configuration could not be written.
QString offscreenPlatform(const QTemporaryDir &dir)
{
    const QString config = dir.filePath(u"offscreen.json"_s);
    QFile file(config);
    const QByteArray screens = R"({"screens": [{"name": "bench", "x": 0, "y": 0, "width": 1920, "height": 1080,)"
                               R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
    if (!dir.isValid() || !file.open(QIODevice::WriteOnly) || file.write(screens) != screens.size() || !file.flush())
        return {};
    return u"offscreen:configfile="_s + config;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 3 && qstrcmp(argv[1], "--child") == 0)
        return child(argc, argv, qstrcmp(argv[2], "app") == 0);

    const QString program = QString::fromLocal8Bit(argv[0]);
    // The other windows come from programs that do not load the application's library.
    const QString emptyProgram = QStringLiteral(BENCH_EMPTY_PROGRAM);
    const QString referenceProgram = QStringLiteral(BENCH_REFERENCE_PROGRAM);
    const QString referenceNetworkProgram = QStringLiteral(BENCH_REFERENCE_NETWORK_PROGRAM);
    const QString venueProgram = QStringLiteral(BENCH_VENUE_PROGRAM);

    QTemporaryDir platformDir;
    const QString offscreen = offscreenPlatform(platformDir);
    if (offscreen.isEmpty()) {
        std::fprintf(stderr, "could not write the offscreen screen's configuration\n");
        return 1;
    }
    QList<std::pair<QString, QString>> platforms { { u"offscreen"_s, offscreen } };
    if (!qEnvironmentVariableIsEmpty("DISPLAY"))
        platforms.append({ u"X display "_s + qEnvironmentVariable("DISPLAY"), u"xcb"_s });
    else
        std::printf("(no X display: offscreen only)\n");

    const struct {
        const char *name;
        QString program;
        QString mode;
    } windows[] = { { "application", program, u"app"_s }, { "empty QMainWindow", emptyProgram, u"empty"_s },
        { "same-shaped reference", referenceProgram, u"reference"_s },
        { "reference + QtNetwork", referenceNetworkProgram, u"reference"_s } };
    constexpr int windowCount = int(std::size(windows));

    for (const auto &[platformName, platform] : platforms) {
        std::vector<double> ms[windowCount], mb[windowCount];
        for (int run = 0; run < runs; ++run) {
            std::printf("  %s, run %d:", qPrintable(platformName), run + 1);
            for (int w = 0; w < windowCount; ++w) {
                Figure figure;
                if (!runChild(windows[w].program, windows[w].mode, platform, figure)) {
                    std::fprintf(stderr, "\nthe %s did not show its window\n", windows[w].name);
                    return 1;
                }
                ms[w].push_back(figure.ms);
                mb[w].push_back(figure.rssMb);
                std::printf("  %s %.0f ms, %.1f MB;", windows[w].name, figure.ms, figure.rssMb);
            }
            std::printf("\n");
        }
        std::printf("%s, start to the first painted window (median of %d):\n", qPrintable(platformName), runs);
        for (int w = 0; w < windowCount; ++w)
            std::printf("  %-22s %5.0f ms  %5.1f MB\n", windows[w].name, median(ms[w]), median(mb[w]));
        std::printf("  application / empty window:     time %.2fx, memory %.2fx\n", median(ms[0]) / median(ms[1]),
            median(mb[0]) / median(mb[1]));
        std::printf("  application / reference window: time %.2fx, memory %.2fx   [target <= 1.15x]\n",
            median(ms[0]) / median(ms[2]), median(mb[0]) / median(mb[2]));
        std::printf("  reference with / without QtNetwork: time %.2fx, memory %+.1f MB\n",
            median(ms[3]) / median(ms[2]), median(mb[3]) - median(mb[2]));
    }

    if (!bench::haveValgrind()) {
        std::printf("instructions to the first paint: valgrind is not installed (apt-get install valgrind)\n");
    } else {
        double instructions[windowCount] = {};
        for (int w = 0; w < windowCount; ++w)
            instructions[w] = instructionsToFirstPaint(windows[w].program, windows[w].mode, offscreen);
        std::printf("instructions to the first paint, offscreen (callgrind):\n");
        for (int w = 0; w < windowCount; ++w)
            std::printf("  %-22s %8.1f M\n", windows[w].name, instructions[w] / 1e6);
        std::printf("  application / empty window %.2fx; application / reference window %.2fx   [target <= 1.15x]\n",
            instructions[0] / instructions[1], instructions[0] / instructions[2]);
        std::printf("  application / reference with QtNetwork %.2fx\n", instructions[0] / instructions[3]);
        std::printf("  reference with / without QtNetwork: %+.1f M (%.1f %% of the reference's start)\n",
            (instructions[3] - instructions[2]) / 1e6, 100 * (instructions[3] - instructions[2]) / instructions[2]);
    }

    for (const auto &[platformName, platform] : platforms) {
        Figure figure;
        if (!runChild(venueProgram, u"venue"_s, platform, figure)) {
            std::fprintf(stderr, "the application with 500 projectors did not run\n");
            return 1;
        }
        std::printf("%s: resident memory with %d projectors in the window, polled once: %.1f MB   [target < %.0f MB]\n",
            qPrintable(platformName), venueProjectors, figure.rssMb, memoryGoalMb);
    }
    return 0;
}
