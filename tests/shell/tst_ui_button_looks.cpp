#include "shell/theme.h"
#include "widgets/dialog_kit.h"

#include <QApplication>
#include <QPushButton>
#include <QTabBar>
#include <QtTest>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

// Drawn with the program's own theme, a button the operator cannot press must look so: the
// update dialog's Later while a download runs, the dialogs' Cancel while a check is busy.
class TestButtonLooks : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void disabledButtonLooksDisabled_data();
    void disabledButtonLooksDisabled();
    void currentTabStandsOut_data();
    void currentTabStandsOut();
};

namespace {

// How near the image comes to a colour: the least distance of a pixel to it.
double nearestTo(const QImage &image, const QColor &own)
{
    double best = 1e9;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            best = std::min(
                best, std::hypot(pixel.red() - own.red(), pixel.green() - own.green(), pixel.blue() - own.blue()));
        }
    return best;
}

} // namespace

void TestButtonLooks::disabledButtonLooksDisabled_data()
{
    QTest::addColumn<int>("theme");
    QTest::addColumn<widgets::ButtonVariant>("variant");
    const std::pair<const char *, widgets::ButtonVariant> variants[] = {
        { "text", widgets::ButtonVariant::text },
        { "filled", widgets::ButtonVariant::filled },
        { "danger", widgets::ButtonVariant::danger },
    };
    for (int theme = 0; theme < shell::themeVariantCount; ++theme)
        for (const auto &[name, variant] : variants)
            QTest::addRow("theme %d, %s", theme, name) << theme << variant;
}

void TestButtonLooks::disabledButtonLooksDisabled()
{
    QFETCH(int, theme);
    QFETCH(widgets::ButtonVariant, variant);
    const shell::AppTheme appTheme = shell::buildAppTheme(theme, {});
    qApp->setPalette(appTheme.palette);
    qApp->setStyleSheet(appTheme.styleSheet);
    const auto restore = qScopeGuard([] {
        qApp->setStyleSheet({});
        qApp->setPalette(QPalette());
    });

    QWidget window;
    auto *button = widgets::makeButton(u"Later"_s, variant, &window);
    // The plain outlined button shows what disabled looks like in this theme.
    auto *reference = widgets::makeButton(u"Later"_s, widgets::ButtonVariant::outlined, &window);
    reference->move(0, 40);
    reference->setEnabled(false);
    window.resize(300, 80);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // Enabled, the variant's colour (the text of a text button, the fill of the others) is
    // plainly there; disabled, the button comes no nearer to it than any disabled button.
    const QColor own = variant == widgets::ButtonVariant::danger ? appTheme.scheme.error : appTheme.scheme.primary;
    const auto nearest = [&own](const QImage &image) { return nearestTo(image, own); };
    QVERIFY(nearest(button->grab().toImage()) < 20);
    button->setEnabled(false);
    const double disabled = nearest(button->grab().toImage());
    const double disabledLook = nearest(reference->grab().toImage());
    QVERIFY2(disabled > disabledLook - 8, qPrintable(u"%1 against %2"_s.arg(disabled).arg(disabledLook)));
}

void TestButtonLooks::currentTabStandsOut_data()
{
    QTest::addColumn<int>("theme");
    for (int theme = 0; theme < shell::themeVariantCount; ++theme)
        QTest::addRow("theme %d", theme) << theme;
}

// The control panel's and the dialogs' tabs: which page shows must be plain at a glance in every
// theme, the dark ones included, where the tab shapes differ by a shade only.
void TestButtonLooks::currentTabStandsOut()
{
    QFETCH(int, theme);
    const shell::AppTheme appTheme = shell::buildAppTheme(theme, {});
    qApp->setPalette(appTheme.palette);
    qApp->setStyleSheet(appTheme.styleSheet);
    const auto restore = qScopeGuard([] {
        qApp->setStyleSheet({});
        qApp->setPalette(QPalette());
    });

    QTabBar tabs;
    for (const QString &title : { u"General"_s, u"System"_s, u"Custom"_s })
        tabs.addTab(title);
    tabs.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tabs));
    for (int current = 0; current < tabs.count(); ++current) {
        tabs.setCurrentIndex(current);
        const QImage image = tabs.grab().toImage();
        for (int i = 0; i < tabs.count(); ++i) {
            const double distance = nearestTo(image.copy(tabs.tabRect(i)), appTheme.scheme.primary);
            if (i == current)
                QVERIFY2(distance < 30, qPrintable(u"current tab %1: %2"_s.arg(i).arg(distance)));
            else
                QVERIFY2(distance > 60, qPrintable(u"tab %1 beside %2: %3"_s.arg(i).arg(current).arg(distance)));
        }
    }
}

QTEST_MAIN(TestButtonLooks)
#include "tst_ui_button_looks.moc"
