/*
 * Opens a window on made-up projectors so that the shell's widgets can be judged by eye. main()
 * reads the command line, fills the fixture's store with four groups and the requested number of
 * projectors, and then builds either the status table or the summary bar, group bar and canvas on
 * that one store. Groups and projectors are tied together by the ids g1 to g4 alone. All values
 * are computed from a projector's index, so the same arguments give the same picture.
 */
#include "shell/ui/group_bar.h"
#include "shell/ui/projector_canvas.h"
#include "shell/ui/projector_status_table.h"
#include "shell/ui/status_summary_bar.h"
#include "tests/support/canvas_fixture.h"

#include <QApplication>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The blue theme's roles, as the shell hands them to the palette.
QPalette bluePalette()
{
    QPalette p;
    p.setColor(QPalette::Window, QColor(0x0B1220));
    p.setColor(QPalette::WindowText, QColor(0xE6F1FF));
    p.setColor(QPalette::Text, QColor(0xE6F1FF));
    p.setColor(QPalette::ButtonText, QColor(0xE6F1FF));
    p.setColor(QPalette::Base, QColor(0x111A2C));
    p.setColor(QPalette::AlternateBase, QColor(0x131C2E));
    p.setColor(QPalette::Button, QColor(0x18233A));
    p.setColor(QPalette::Highlight, QColor(0x22D3EE));
    p.setColor(QPalette::HighlightedText, QColor(0x052A32));
    p.setColor(QPalette::Mid, QColor(0x2A3A57));
    p.setColor(QPalette::ToolTipBase, QColor(0x1B2740));
    p.setColor(QPalette::ToolTipText, QColor(0xE6F1FF));
    p.setColor(QPalette::PlaceholderText, QColor(0x94A3B8));
    return p;
}

QList<core::ProjectorGroup> groups()
{
    // venue() builds the ids g1 to g4 from numbers, so adding or removing a group here means
    // changing its modulus as well. The colours carry an opaque alpha byte in front.
    return { { u"g1"_s, u"Main Stage"_s, 0xFFE91E63, u"/group/main-stage"_s },
        { u"g2"_s, u"Left Wing"_s, 0xFF8BC34A, u"/group/left-wing"_s },
        { u"g3"_s, u"Balcony"_s, 0xFFFFB300, u"/group/balcony"_s },
        { u"g4"_s, u"Foyer Screens"_s, 0xFF7E57C2, u"/group/foyer-screens"_s } };
}

QList<core::ProjectorNode> venue(int count)
{
    const QStringList models { u"PT-RQ35K"_s, u"PT-RZ21K"_s, u"PT-MZ880"_s, u"PT-REQ12 Stage Left Long Name"_s };
    QList<core::ProjectorNode> nodes;
    for (int i = 0; i < count; ++i) {
        // Up to twelve projectors stand in rows of four, larger venues in rows of twenty, 140
        // apart. With 12 projectors, index 5 lands in column 1, row 1, at (180, 180).
        const int columns = count <= 12 ? 4 : 20;
        auto node = testing::canvasNode(
            u"p"_s + QString::number(i), 40 + (i % columns) * 140, 40 + (i / columns) * 140, models[i % models.size()]);
        // The last part runs from 10 to 249 and starts again at index 240, so it stays a valid
        // address part for any count.
        node.ipAddress = u"127.0.0."_s + QString::number(10 + i % 240);
        const core::ConnectionStatus states[] = { core::ConnectionStatus::connected, core::ConnectionStatus::connected,
            core::ConnectionStatus::unprotected, core::ConnectionStatus::unauthorized,
            core::ConnectionStatus::offline };
        // The moduli differ from property to property, so the states mix in many combinations.
        // "connected" is listed twice and therefore covers two projectors in five.
        node.connectionStatus = states[i % 5];
        node.powerStatus = i % 3 ? core::PowerStatus::on : core::PowerStatus::standby;
        node.shutterStatus = i % 4 ? core::ShutterStatus::open : core::ShutterStatus::closed;
        node.errors = i % 6 == 1 ? u"LAMP TEMP"_s : u"NO ERRORS"_s;
        node.serialNumber = u"SH"_s + QString::number(4100 + i * 7);
        node.runtime = QString::number(1200 + i * 13) + u" H"_s;
        node.intakeTemp = QString::number(24 + i % 9) + u"°C"_s;
        node.exhaustTemp = QString::number(38 + i % 11) + u"°C"_s;
        node.acVoltage = QString::number(228 + i % 5) + u"V"_s;
        node.input = i % 2 ? u"HDMI 1"_s : u"SDI 1"_s;
        node.signal = i % 5 == 4 ? u"NO SIGNAL"_s : u"1080/60p"_s;
        // Indexes 4, 9, 14 and so on are the offline ones, which also have no signal. They stay
        // without a group, so ungrouped projectors are on show too.
        if (i % 5 != 4)
            node.groupId = u"g"_s + QString::number(1 + i % 4);
        node.isSelected = i == 1 || i == 2;
        nodes.append(node);
    }
    return nodes;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    app.setStyle(u"Fusion"_s);
    app.setPalette(bluePalette());
    QFont font(u"Inter"_s);
    font.setPixelSize(13);
    app.setFont(font);
    const QStringList args = app.arguments();
    // Arguments count by position: the number comes first and the zoom third. Text that is not a
    // number reads as 0, so "table" needs a count in front of it.
    const int count = args.size() > 1 ? args[1].toInt() : 12;
    const bool table = args.contains(u"table"_s);
    const double zoom = args.size() > 3 ? args[3].toDouble() : 1.0;

    // The store and opener are declared before the window and so are destroyed after it, which
    // keeps the references given to the widgets valid.
    testing::WorkspaceFixture fixture;
    testing::RecordingUrlOpener opener;
    fixture.store.setGroups(groups());
    fixture.store.setProjectors(venue(count));

    QWidget window;
    window.setWindowTitle(u"kestrava"_s);
    auto *column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (table) {
        column->addWidget(new shell::ProjectorStatusTable(fixture.store));
    } else {
        column->addWidget(new shell::StatusSummaryBar(fixture.store));
        column->addWidget(new shell::GroupBar(fixture.store, {}));
        auto *canvas = new shell::ProjectorCanvas(fixture.store, opener);
        column->addWidget(canvas, 1);
        canvas->setZoom(zoom);
    }
    window.setGeometry(0, 0, 1920, 1080);
    window.show();
    return app.exec();
}
