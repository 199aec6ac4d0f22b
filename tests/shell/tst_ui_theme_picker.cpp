#include "shell/ui/theme_picker.h"

#include <QVariantAnimation>
#include <QtTest>

// The row of theme swatches: a change on screen slides to the new swatch; the saved theme, set
// before the row is shown, is there from the first frame.
class TestThemePicker : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void savedVariantShowsFromTheFirstFrame();
};

namespace {

QImage settledLook(int variant)
{
    shell::ThemePicker picker;
    picker.show();
    picker.setCurrentVariant(variant);
    // Once the slide has ended, however long a busy machine takes to play it.
    const auto *slide = picker.findChild<QVariantAnimation *>();
    if (!QTest::qWaitFor([slide] { return slide && slide->state() == QAbstractAnimation::Stopped; }, 60000))
        qWarning("the slide did not end");
    return picker.grab().toImage();
}

} // namespace

void TestThemePicker::savedVariantShowsFromTheFirstFrame()
{
    const QImage champagne = settledLook(3);

    shell::ThemePicker atStart;
    atStart.setCurrentVariant(3);
    atStart.show();
    QCOMPARE(atStart.grab().toImage(), champagne);

    // On screen, the same change passes through the frames between.
    shell::ThemePicker onScreen;
    onScreen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&onScreen));
    onScreen.setCurrentVariant(3);
    QVERIFY(onScreen.grab().toImage() != champagne);
    QTRY_COMPARE(onScreen.grab().toImage(), champagne);
}

QTEST_MAIN(TestThemePicker)
#include "tst_ui_theme_picker.moc"
