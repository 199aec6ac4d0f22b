/*
 * Checks that windows are brought inside the screen's available area by one event filter installed
 * on the application. A table of window kinds, sizes and positions is turned into real windows by
 * a factory, shown, and measured with their frame. Main windows are left alone, and after showing,
 * a pop-up is still corrected while a moved dialog is not. Sizes come from the primary screen, so
 * the oversized rows overflow on any monitor.
 */
#include "widgets/dialog_kit.h"
#include "widgets/screen_fit.h"

#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

enum class Kind { dialog, fixedDialog, contentSizedDialog, popup, mainWindow };

// A list of results: it would like to be as high as it asks, and scrolls with less.
class TallContent : public QWidget {
public:
    TallContent(QSize wanted, QWidget *parent)
        : QWidget(parent)
        , m_wanted(wanted)
    {
    }
    QSize sizeHint() const override { return m_wanted; }
    // The small minimum lets a layout squeeze this widget far below its hint; a minimum as high as
    // the hint would keep a dialog around it from being cut to the screen.
    QSize minimumSizeHint() const override { return { 50, 50 }; }

private:
    QSize m_wanted;
};

// A window as the program makes them, shown through the application-wide fit.
std::unique_ptr<QWidget> makeWindow(Kind kind, QSize size, QPoint at)
{
    std::unique_ptr<QWidget> window;
    switch (kind) {
    case Kind::dialog:
        window = std::make_unique<QDialog>();
        window->resize(size);
        break;
    case Kind::fixedDialog:
        window = std::make_unique<QDialog>();
        window->setFixedSize(size);
        break;
    case Kind::contentSizedDialog: {
        auto dialog = std::make_unique<QDialog>();
        auto *column = new QVBoxLayout(dialog.get());
        // The wanted size reaches this dialog only as the hint of its content, through the layout;
        // unlike the other kinds, nothing here sets a size in numbers.
        column->addWidget(new TallContent(size, dialog.get()));
        widgets::makeFixedSize(dialog.get());
        window = std::move(dialog);
        break;
    }
    case Kind::popup:
        window = std::make_unique<QDialog>(nullptr, Qt::Popup | Qt::FramelessWindowHint);
        window->resize(size);
        break;
    case Kind::mainWindow:
        window = std::make_unique<QMainWindow>();
        window->resize(size);
        break;
    }
    // The position is set while the window is still hidden, so the fit meets size and position
    // together when the window shows.
    window->move(at);
    return window;
}

} // namespace

class TestScreenFit : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void windowsStayInsideTheAvailableArea_data();
    void windowsStayInsideTheAvailableArea();
    void aPopupPlacedAfterItShowsIsMovedIn();
    void aDialogTheOperatorMovedStaysWhereItIs();

private:
    QRect available() const { return QGuiApplication::primaryScreen()->availableGeometry(); }
    // A member, so the filter outlives the windows, which are local to each test function.
    widgets::ScreenFit m_fit;
};

void TestScreenFit::initTestCase()
{
    // A filter on the application object sees events before the objects they are meant for, so the
    // windows made here need no call of their own to be fitted.
    qApp->installEventFilter(&m_fit);
}

void TestScreenFit::windowsStayInsideTheAvailableArea_data()
{
    const QRect area = available();
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<bool>("kept"); // whether the fit keeps it inside
    QTest::newRow("dialog that fits") << Kind::dialog << QSize(300, 200) << QPoint(100, 100) << true;
    QTest::newRow("dialog taller than the screen") << Kind::dialog << QSize(400, area.height() + 200) << QPoint(50, 0)
                                                   << true;
    // With an area whose bottom() is 1039, the dialog starts at y 939 and, being 200 high, would
    // end at 1138, 99 pixels below the edge.
    QTest::newRow("dialog beyond the bottom edge")
        << Kind::dialog << QSize(300, 200) << QPoint(100, area.bottom() - 100) << true;
    QTest::newRow("fixed dialog larger than the screen")
        << Kind::fixedDialog << area.size() + QSize(200, 100) << QPoint(0, 0) << true;
    QTest::newRow("dialog sized by its content") << Kind::contentSizedDialog << QSize(300, area.height() + 100)
                                                 << QPoint(20, 20) << true;
    QTest::newRow("pop-up beyond the right and bottom edges")
        << Kind::popup << QSize(320, 340) << QPoint(area.right() - 100, area.bottom() - 100) << true;
    QTest::newRow("pop-up taller than the screen") << Kind::popup << QSize(200, area.height() + 50) << QPoint(0, 0)
                                                   << true;
    QTest::newRow("main window is the operator's")
        << Kind::mainWindow << area.size() + QSize(100, 100) << QPoint(0, 0) << false;
}

void TestScreenFit::windowsStayInsideTheAvailableArea()
{
    QFETCH(Kind, kind);
    QFETCH(QSize, size);
    QFETCH(QPoint, at);
    QFETCH(bool, kept);
    const std::unique_ptr<QWidget> window = makeWindow(kind, size, at);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    const QSize decoration = widgets::windowDecoration(*window);
    // size() leaves out the title bar and borders, so the decoration is added to get the rectangle
    // that the window takes up on the screen.
    const QRect outer(window->frameGeometry().topLeft(), window->size() + decoration);
    // The main window must keep the size it asked for, 100 pixels over the area each way. Only its
    // size is compared, as the window manager may have a say in its position.
    if (!kept) {
        QCOMPARE(window->size(), size);
        return;
    }
    QVERIFY2(available().contains(outer),
        qPrintable(u"%1x%2 at %3,%4"_s.arg(outer.width()).arg(outer.height()).arg(outer.x()).arg(outer.y())));
    // What fitted already is left as it was.
    if (QRect(at, size + decoration).intersected(available()) == QRect(at, size + decoration))
        QCOMPARE(window->size(), size);
}

// A drop-down list or a bubble is placed by its owner after it shows.
void TestScreenFit::aPopupPlacedAfterItShowsIsMovedIn()
{
    const std::unique_ptr<QWidget> popup = makeWindow(Kind::popup, QSize(200, 150), QPoint(10, 10));
    popup->show();
    QVERIFY(QTest::qWaitForWindowExposed(popup.get()));
    // Unfitted, the 200 x 150 pop-up would reach 149 pixels past the right edge (-50 + 199) and
    // 129 past the bottom one (-20 + 149).
    popup->move(available().right() - 50, available().bottom() - 20);
    // Polled, so that a correction made from the event loop after move() returns counts as well.
    QTRY_VERIFY(available().contains(popup->frameGeometry()));
}

void TestScreenFit::aDialogTheOperatorMovedStaysWhereItIs()
{
    const std::unique_ptr<QWidget> dialog = makeWindow(Kind::dialog, QSize(300, 200), QPoint(100, 100));
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    // 300 pixels wide and starting 100 before right(), the dialog hangs 199 pixels over the edge.
    // The same overhang is corrected for a pop-up; here a move after showing counts as the
    // operator's wish.
    const QPoint dragged(available().right() - 100, 100);
    dialog->move(dragged);
    // Pending events are handled first, so a late correction would show up in the comparison.
    QCoreApplication::processEvents();
    QCOMPARE(dialog->pos(), dragged);
}

QTEST_MAIN(TestScreenFit)
#include "tst_ui_screen_fit.moc"
