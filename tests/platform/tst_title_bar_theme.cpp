#include "platform/title_bar_theme.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QTest>

#include <memory>

using platform::TitleBarTheme;

// The window's title bar takes the system's setting when the object is made and at each colour
// change the system reports for that window, through the application's native event filters.
class TestTitleBarTheme : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void followsColourChanges_data();
    void followsColourChanges();
    void stopsWithItsObject();
};

namespace {

// A native message as the fake system reads it: its type and the window it is for.
struct FakeMessage {
    bool colourChange;
    quintptr window;
};

constexpr quintptr ownWindow = 42;

struct FakeSystem {
    QList<quintptr> applied;
    TitleBarTheme::System system()
    {
        return { [](const QByteArray &eventType, void *message) -> std::optional<quintptr> {
                    const auto *fake = static_cast<const FakeMessage *>(message);
                    if (eventType != "fake_MSG" || !fake->colourChange)
                        return std::nullopt;
                    return fake->window;
                },
            [this](quintptr window) { applied << window; } };
    }
};

// What the event loop does with a message from the system.
bool deliver(const QByteArray &eventType, FakeMessage message)
{
    qintptr result = 0;
    return QAbstractEventDispatcher::instance()->filterNativeEvent(eventType, &message, &result);
}

} // namespace

void TestTitleBarTheme::followsColourChanges_data()
{
    QTest::addColumn<QByteArray>("eventType");
    QTest::addColumn<bool>("colourChange");
    QTest::addColumn<quintptr>("window");
    QTest::addColumn<int>("applied"); // times in all, the one at creation included
    QTest::newRow("colour change of the window") << QByteArray("fake_MSG") << true << ownWindow << 2;
    QTest::newRow("colour change of another window") << QByteArray("fake_MSG") << true << quintptr(7) << 1;
    QTest::newRow("another message of the window") << QByteArray("fake_MSG") << false << ownWindow << 1;
    QTest::newRow("another kind of event") << QByteArray("xcb_generic_event_t") << true << ownWindow << 1;
}

void TestTitleBarTheme::followsColourChanges()
{
    QFETCH(QByteArray, eventType);
    QFETCH(bool, colourChange);
    QFETCH(quintptr, window);
    QFETCH(int, applied);
    FakeSystem fake;
    TitleBarTheme theme(ownWindow, fake.system());
    QCOMPARE(fake.applied, QList<quintptr> { ownWindow });

    // The message goes on to the window whatever it is.
    QVERIFY(!deliver(eventType, { colourChange, window }));
    QCOMPARE(fake.applied.size(), applied);
    QCOMPARE(fake.applied.count(ownWindow), applied);
}

void TestTitleBarTheme::stopsWithItsObject()
{
    FakeSystem fake;
    auto *owner = new QObject;
    new TitleBarTheme(ownWindow, fake.system(), owner);
    deliver("fake_MSG", { true, ownWindow });
    QCOMPARE(fake.applied.size(), 2);
    delete owner;
    deliver("fake_MSG", { true, ownWindow });
    QCOMPARE(fake.applied.size(), 2);
}

QTEST_GUILESS_MAIN(TestTitleBarTheme)
#include "tst_title_bar_theme.moc"
