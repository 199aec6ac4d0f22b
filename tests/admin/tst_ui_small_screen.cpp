#include "admin/ui/my_feedback_dialog.h"
#include "core/app_settings_notifier.h"
#include "l10n/app_localizations.h"
#include "tests/admin/feedback_rig.h"

#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

// On the smallest screen the program is made for (1280 x 720) every window stays whole on it.
class TestSmallScreen : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void myFeedbackFitsTheScreen();
};

namespace {
// What a window manager's title bar takes above a dialog at least.
constexpr int titleBarAtLeast = 24;
} // namespace

void TestSmallScreen::initTestCase()
{
    QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry().size(), QSize(1280, 720));
}

void TestSmallScreen::myFeedbackFitsTheScreen()
{
    testing::FeedbackRig rig;
    core::AppSettingsNotifier settings { rig.folders.folders() };
    admin::FeedbackScreens screens { rig.client(), settings,
        [](QWidget *) -> QCoro::Task<QStringList> { co_return QStringList(); } };
    l10n::LocalizationScope scope(*l10n::parseLocaleCode(u"en"_s));
    QWidget window;
    window.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    window.show();
    auto *dialog = new admin::MyFeedbackDialog(screens, &window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    const QRect available = dialog->screen()->availableGeometry();
    QCOMPARE(dialog->width(), admin::MyFeedbackDialog::dialogWidth); // its cards are laid out for it
    const QRect withTitleBar = dialog->frameGeometry().adjusted(0, -titleBarAtLeast, 0, 0);
    QVERIFY2(withTitleBar.height() <= available.height(), qPrintable(QString::number(withTitleBar.height())));
    dialog->close();
}

int main(int argc, char **argv)
{
    // A screen of 1280 x 720 instead of the offscreen platform's square one.
    QTemporaryDir folder;
    const QString config = folder.filePath(u"screen.json"_s);
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen") {
        QFile file(config);
        const QByteArray screen
            = R"({"screens":[{"name":"small","x":0,"y":0,"width":1280,"height":720,"logicalDpi":96,"dpr":1}]})";
        if (!file.open(QIODevice::WriteOnly) || file.write(screen) != screen.size())
            qFatal("cannot write %s", qPrintable(config));
        file.close();
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toLocal8Bit());
    }
    QApplication app(argc, argv);
    TestSmallScreen test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ui_small_screen.moc"
