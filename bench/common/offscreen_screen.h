#pragma once

// Shared by the benchmarks that show the real window offscreen: a full-HD screen, as a venue's
// desk has. The plain offscreen platform makes a small one, and the window, fitted to it, shows
// fewer rows and cards than an operator's does.

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

namespace bench {

inline constexpr int screenWidth = 1920;
inline constexpr int screenHeight = 1080;

// Before the application is made. Leaves a platform that the environment names alone, unless
// it is the plain offscreen one. False when the screen's description cannot be written.
inline bool useFullHdOffscreen(const QTemporaryDir &folder)
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && platform != "offscreen")
        return true;
    const QString path = folder.filePath(QStringLiteral("offscreen-screen.json"));
    QFile file(path);
    const QByteArray description = QByteArrayLiteral("{\"screens\":[{\"name\":\"desk\",\"x\":0,\"y\":0,\"width\":")
        + QByteArray::number(screenWidth) + QByteArrayLiteral(",\"height\":") + QByteArray::number(screenHeight)
        + QByteArrayLiteral(",\"logicalDpi\":96,\"logicalBaseDpi\":96,\"dpr\":1}]}");
    if (!file.open(QIODevice::WriteOnly) || file.write(description) != description.size() || !file.flush())
        return false;
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(path));
    return true;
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
