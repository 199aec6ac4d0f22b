#include "tests/shell/applied_theme.h"
#include "widgets/dialog_kit.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QHash>
#include <QToolButton>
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
    void iconStaysBesideText_data();
    void calendarBarIsReadable_data();
    void calendarBarIsReadable();
    void iconStaysBesideText();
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

// The relative luminance of a colour, as contrast ratios are defined on it.
double luminance(const QColor &colour)
{
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The contrast of a drawn text with what it is drawn on: the commonest colour of the area is the
// background, the pixel furthest from it is the text's own colour.
double textContrast(const QImage &area)
{
    QHash<QRgb, int> counts;
    for (int y = 0; y < area.height(); ++y)
        for (int x = 0; x < area.width(); ++x)
            ++counts[area.pixel(x, y)];
    QRgb background = 0;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    }
    double best = 1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        best = std::max(best, contrast(QColor(it.key()), QColor(background)));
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
    const testing::AppliedTheme appTheme(theme);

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
    const QColor own = variant == widgets::ButtonVariant::danger ? appTheme.scheme().error : appTheme.scheme().primary;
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
    const testing::AppliedTheme appTheme(theme);

    QTabBar tabs;
    for (const QString &title : { u"General"_s, u"System"_s, u"Custom"_s })
        tabs.addTab(title);
    tabs.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tabs));
    for (int current = 0; current < tabs.count(); ++current) {
        tabs.setCurrentIndex(current);
        const QImage image = tabs.grab().toImage();
        for (int i = 0; i < tabs.count(); ++i) {
            const double distance = nearestTo(image.copy(tabs.tabRect(i)), appTheme.scheme().primary);
            if (i == current)
                QVERIFY2(distance < 30, qPrintable(u"current tab %1: %2"_s.arg(i).arg(distance)));
            else
                QVERIFY2(distance > 60, qPrintable(u"tab %1 beside %2: %3"_s.arg(i).arg(current).arg(distance)));
        }
    }
}

void TestButtonLooks::iconStaysBesideText_data()
{
    QTest::addColumn<Qt::LayoutDirection>("direction");
    QTest::addColumn<QString>("text");
    QTest::newRow("left to right") << Qt::LeftToRight << u"Add Command"_s;
    QTest::newRow("right to left") << Qt::RightToLeft << u"\u0625\u0636\u0627\u0641\u0629 \u0623\u0645\u0631"_s;
}

// A button wider than its label, like the custom commands' Add Command across the panel: the icon
// and the text stand together in the middle, the icon on the side where the text begins. In
// right-to-left the text once went to the far left edge, away from its icon in the middle.
void TestButtonLooks::iconStaysBesideText()
{
    QFETCH(Qt::LayoutDirection, direction);
    QFETCH(QString, text);
    const testing::AppliedTheme appTheme(0);

    QPixmap mark(16, 16);
    mark.fill(Qt::red);
    QGuiApplication::setLayoutDirection(direction);
    const auto restoreDirection = qScopeGuard([] { QGuiApplication::setLayoutDirection(Qt::LeftToRight); });
    QPushButton button(QIcon(mark), text);
    button.resize(400, 36);
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));

    // Columns inside the border where the icon's red shows, and where the text's colour shows.
    const QImage image = button.grab().toImage().scaled(button.size());
    const QColor textColour = appTheme.scheme().onSurface;
    int iconLeft = image.width(), iconRight = -1, textLeft = image.width(), textRight = -1;
    for (int x = 4; x < image.width() - 4; ++x)
        for (int y = 4; y < image.height() - 4; ++y) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.red() > 200 && pixel.green() < 60 && pixel.blue() < 60) {
                iconLeft = std::min(iconLeft, x);
                iconRight = std::max(iconRight, x);
            } else if (std::hypot(pixel.red() - textColour.red(), pixel.green() - textColour.green(),
                           pixel.blue() - textColour.blue())
                < 60) {
                textLeft = std::min(textLeft, x);
                textRight = std::max(textRight, x);
            }
        }
    QVERIFY(iconRight >= 0 && textRight >= 0);
    const int gap = direction == Qt::LeftToRight ? textLeft - iconRight : iconLeft - textRight;
    QVERIFY2(gap > 0 && gap < 16,
        qPrintable(u"icon %1..%2, text %3..%4"_s.arg(iconLeft).arg(iconRight).arg(textLeft).arg(textRight)));
    const int middle = (std::min(iconLeft, textLeft) + std::max(iconRight, textRight)) / 2;
    QVERIFY2(std::abs(middle - image.width() / 2) < 12, qPrintable(u"label centred at %1"_s.arg(middle)));
}

void TestButtonLooks::calendarBarIsReadable_data()
{
    QTest::addColumn<int>("theme");
    for (int theme = 0; theme < shell::themeVariantCount; ++theme)
        QTest::addRow("theme %d", theme) << theme;
}

// The date picker's month and year stand out from their bar in every theme.
void TestButtonLooks::calendarBarIsReadable()
{
    QFETCH(int, theme);
    const testing::AppliedTheme appTheme(theme);
    QCalendarWidget calendar;
    calendar.setCurrentPage(2030, 1);
    calendar.resize(300, 260);
    calendar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&calendar));
    auto *bar = calendar.findChild<QWidget *>(u"qt_calendar_navigationbar"_s);
    QVERIFY(bar);
    const QImage shown = bar->grab().toImage();
    for (const QString &name : { u"qt_calendar_monthbutton"_s, u"qt_calendar_yearbutton"_s }) {
        const auto *button = bar->findChild<QToolButton *>(name);
        QVERIFY(button && button->isVisible() && !button->text().isEmpty());
        const QRect place(button->mapTo(bar, QPoint(0, 0)), button->size());
        const double measured = textContrast(shown.copy(place));
        QVERIFY2(measured >= 3.0, qPrintable(u"%1: %2:1"_s.arg(name).arg(measured, 0, 'f', 2)));
    }
}

QTEST_MAIN(TestButtonLooks)
#include "tst_ui_button_looks.moc"
