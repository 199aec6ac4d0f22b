#pragma once

#include <QColor>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

class QWidget;

namespace testing {

// What a look at a laid-out window found wrong with one widget.
struct LayoutFinding {
    enum class Kind { cut, overlap, contrast, outside };
    Kind kind;
    QString widget; // class, object name and text, as describe() gives them
    QString objectName;
    QString measure; // the numbers that failed, e.g. "needs 182 px, has 150"

    QString line() const;
};

QString kindName(LayoutFinding::Kind kind);

// "QPushButton#save \"Save\"": enough to find the widget in the code and on the screen.
QString describe(const QWidget *widget);

// WCAG contrast ratio of two opaque colours, 1 to 21.
double contrastRatio(const QColor &a, const QColor &b);

// The least contrast a text may have with its background.
inline constexpr double minimumTextContrast = 3.0;

// Looks at every shown widget of `window` as it is laid out and drawn now, and lists:
// - texts that do not fit their widget and are not cut with an ellipsis (a label or button that
//   wraps must be tall enough for its lines): labels, buttons, check boxes, tab texts and a combo
//   box's current text (header sections are cut with an ellipsis by the style);
// - shown siblings that overlap, apart from widgets that float over others on purpose
//   (message-bar notices, badges, a zoom control over a canvas: their object or class names are
//   in `floating`);
// - texts of enabled widgets drawn with less than `minimumTextContrast` against the colour
//   around them, measured on the drawn pixels;
// - the items of a menu and the rows an item view shows (a drop-down's list, a table): a menu
//   item's text and key hint that do not fit, a text too faint against its row;
// - widgets reaching outside the widget that holds them (scrolled contents excepted), a page
//   of a scroll area that follows the area's width and still needs a sideways scroll, and a
//   window (with a title bar of `titleBarHeight`) reaching outside `screen`. A part of a window
//   given alone (a notice, a bubble) must stay inside its window.
struct LayoutCheckOptions {
    QRect screen { 0, 0, 1280, 720 };
    int titleBarHeight = 30;
    // The notice that lies over the window for a few seconds, the zoom control over the canvas.
    QStringList floating { QStringLiteral("MessageBar"), QStringLiteral("widgets::ZoomControl") };
};
QList<LayoutFinding> checkLayout(QWidget *window, const LayoutCheckOptions &options = {});

} // namespace testing
