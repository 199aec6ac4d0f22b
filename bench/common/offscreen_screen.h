#pragma once

// Offscreen runs of the benchmarks get a full-HD screen. The plain offscreen platform makes an
// 800 x 600 one, which shrinks the window, and with it the canvas and what a figure measures.

#include <QByteArray>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QString>
#include <QTemporaryDir>

#include <cstdio>

namespace bench {

inline constexpr int screenWidth = 1920;
inline constexpr int screenHeight = 1080;

// Before the application is made: an offscreen platform (asked for, or none asked for) with one
// screen of full HD, described in a file in `folder`. Another platform is left as it is. False
// when the description cannot be written.
inline bool useFullHdScreen(const QString &folder)
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && platform != "offscreen")
        return true;
    const QString path = folder + QStringLiteral("/offscreen-screen.json");
    const QByteArray description = QStringLiteral(R"({"screens":[{"name":"bench","x":0,"y":0,"width":%1,"height":%2,)"
                                                  R"("logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})")
                                       .arg(screenWidth)
                                       .arg(screenHeight)
                                       .toUtf8();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(description) != description.size()) {
        std::fprintf(stderr, "cannot write %s: the offscreen screen stays 800 x 600\n", qPrintable(path));
        return false;
    }
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(path));
    return true;
}

inline bool useFullHdOffscreen(const QTemporaryDir &folder)
{
    return useFullHdScreen(folder.path());
}

// After the application is made: prints the screen the figures were measured on; false when it
// is smaller than full HD, which would shrink what is measured.
inline bool screenIsFullHd()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QSize size = screen ? screen->geometry().size() : QSize();
    std::printf("screen: %dx%d on the %s platform\n", size.width(), size.height(),
        qPrintable(QGuiApplication::platformName()));
    if (size.width() >= screenWidth && size.height() >= screenHeight)
        return true;
    std::fprintf(stderr, "the screen is smaller than %dx%d: figures would not be those of a full-HD window\n",
        screenWidth, screenHeight);
    return false;
}

// "1920x1080 (offscreen)": what the window was shown on, to print beside the figures.
inline QString screenDescription()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return QStringLiteral("no screen");
    return QStringLiteral("%1x%2 (%3)")
        .arg(screen->size().width())
        .arg(screen->size().height())
        .arg(QGuiApplication::platformName());
}

} // namespace bench
