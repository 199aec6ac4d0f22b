// Runs itself as a child showing the application's main window, and alternately the same code
// built without the application showing an empty QMainWindow; each child prints the monotonic time of its window's
// first paint and its resident memory then, and the parent reads the time from just before it started the child.
// A third program, for information, shows a window with a menu bar and a line of text in the theme's font and
// loads the Qt libraries the application loads: what any window of text on those libraries costs.
#ifdef BENCH_WITH_APP
#include "app/app_main.h"
#endif

#ifdef BENCH_TEXT_WINDOW
#include <QHostAddress>
#include <QLabel>
#include <QMenuBar>
#include <QSvgRenderer>
#endif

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
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int runs = 7;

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

// Reports the first paint of the window, then ends the process.
class FirstPaint : public QObject {
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            // After this paint has finished.
            QTimer::singleShot(0, [] {
                std::printf("%lld %ld\n", monotonicNs(), residentKilobytes());
                std::fflush(stdout);
                std::_Exit(0);
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_seen = false;
};

int child(int argc, char *argv[], bool application)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setGeometry(10, 10, 1280, 720);
    FirstPaint firstPaint;
    window.installEventFilter(&firstPaint);
#ifdef BENCH_WITH_APP
    if (application) {
        if (kestrava::appMain(window, {}))
            return 1;
    } else {
        window.show();
    }
#elif defined(BENCH_TEXT_WINDOW)
    Q_UNUSED(application);
    QFont font(u"Inter"_s);
    font.setPixelSize(13);
    QApplication::setFont(font);
    for (const QString &title : { u"File"_s, u"Edit"_s, u"View"_s, u"Help"_s, u"About"_s })
        window.menuBar()->addMenu(title);
    window.setCentralWidget(new QLabel(u"Projectors: 0   Online: 0   Offline: 0   Warnings: 0"_s));
    // Used, so that the linker keeps both libraries among those loaded at start.
    if (QHostAddress(QHostAddress::LocalHost).isNull() || !QSvgRenderer().viewBox().isNull())
        return 1;
    window.show();
#else
    Q_UNUSED(application);
    window.show();
#endif
    QTimer::singleShot(20000, [] { std::_Exit(2); });
    return app.exec();
}

struct Figure {
    double ms = 0;
    double rssMb = 0;
};

bool runChild(const QString &program, const QString &mode, const QString &home, Figure &figure)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : { "APPDATA", "LOCALAPPDATA", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME" })
        environment.insert(QString::fromLatin1(name), home);
    environment.insert(u"KESTRAVA_SINGLE_INSTANCE_LOCK"_s, home + u"/lock"_s);
    process.setProcessEnvironment(environment);
    const qint64 start = monotonicNs();
    process.start(program, { u"--child"_s, mode });
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return false;
    const QList<QByteArray> parts = process.readAllStandardOutput().trimmed().split(' ');
    figure.ms = double(parts.value(0).toLongLong() - start) / 1e6;
    figure.rssMb = double(parts.value(1).toLong()) / 1024;
    return true;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 3 && qstrcmp(argv[1], "--child") == 0)
        return child(argc, argv, qstrcmp(argv[2], "app") == 0);

    const QString program = QString::fromLocal8Bit(argv[0]);
    // The empty window comes from a program that does not load the application's library.
    const QString emptyProgram = QStringLiteral(BENCH_EMPTY_PROGRAM);
    const QString textProgram = QStringLiteral(BENCH_TEXT_PROGRAM);
    // Offscreen, the one screen measures 800 x 600 unless told otherwise, and the application, which
    // keeps its window within the screen, would start smaller than the windows it is compared with:
    // every child gets a full-HD screen.
    QTemporaryDir platformDir;
    if (qEnvironmentVariable("QT_QPA_PLATFORM") == u"offscreen"_s) {
        const QString config = platformDir.filePath(u"offscreen.json"_s);
        QFile file(config);
        const QByteArray screens = R"({"screens": [{"name": "bench", "x": 0, "y": 0, "width": 1920, "height": 1080,)"
                                   R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
        if (!platformDir.isValid() || !file.open(QIODevice::WriteOnly) || file.write(screens) != screens.size()
            || !file.flush()) {
            std::fprintf(stderr, "could not write the offscreen screen's configuration to %s\n", qPrintable(config));
            return 1;
        }
        file.close();
        qputenv("QT_QPA_PLATFORM", (u"offscreen:configfile="_s + config).toLocal8Bit());
    }
    std::vector<double> appMs, emptyMs, appMb, emptyMb, textMs, textMb;
    for (int run = 0; run < runs; ++run) {
        // A fresh profile each time: a first start, as after installation, is the slower one.
        QTemporaryDir appHome;
        QTemporaryDir emptyHome;
        QTemporaryDir textHome;
        Figure app;
        Figure empty;
        Figure text;
        if (!runChild(program, u"app"_s, appHome.path(), app)
            || !runChild(emptyProgram, u"empty"_s, emptyHome.path(), empty)
            || !runChild(textProgram, u"text"_s, textHome.path(), text)) {
            std::fprintf(stderr, "a child did not show its window\n");
            return 1;
        }
        textMs.push_back(text.ms);
        textMb.push_back(text.rssMb);
        appMs.push_back(app.ms);
        emptyMs.push_back(empty.ms);
        appMb.push_back(app.rssMb);
        emptyMb.push_back(empty.rssMb);
        std::printf("  run %d: application %.0f ms, %.1f MB; empty window %.0f ms, %.1f MB\n", run + 1, app.ms,
            app.rssMb, empty.ms, empty.rssMb);
    }
    std::printf("start to first painted window (median of %d): application %.0f ms, empty QMainWindow %.0f ms: "
                "%.2fx   [target <= 1.5x]\n",
        runs, median(appMs), median(emptyMs), median(appMs) / median(emptyMs));
    std::printf("resident memory then: application %.1f MB, empty QMainWindow %.1f MB: %.2fx   [target <= 1.5x]\n",
        median(appMb), median(emptyMb), median(appMb) / median(emptyMb));
    std::printf("for information, a window with a menu bar and a line of text in the theme's font on the same Qt "
                "libraries: %.0f ms, %.1f MB; the application is %.2fx its time and %.2fx its memory\n",
        median(textMs), median(textMb), median(appMs) / median(textMs), median(appMb) / median(textMb));
    return 0;
}
