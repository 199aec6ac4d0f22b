/*
 * Looks through a widget's tree for texts that are cut, parts that overlap or stick out, and text
 * too close in colour to what it stands on. A call to checkLayout() builds a Checker, whose
 * Picture grabs the window once; run() then judges the window's own place, a menu's items and the
 * shown children, level by level. Room is judged from geometry and size hints, contrast from the
 * grabbed pixels, so the colours are those the style really drew. The window has to be shown and
 * laid out before the call, because hidden and empty children are skipped.
 */
#include "tests/support/layout_check.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHash>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QToolButton>
#include <QWidgetAction>

#include <algorithm>
#include <optional>
#include <cmath>

using namespace Qt::StringLiterals;

namespace testing {

namespace {

// Half a pixel of rounding either way is no fault.
constexpr int slack = 1;
// Enough rows of a long list to judge its colours and widths.
constexpr int maxItemsLooked = 40;

// The doubled marker is parked as U+0001 while the single ones are removed: "Save && &Quit"
// becomes "Save & Quit". Removing first would lose both. Line breaks turn into spaces, so the
// result is a single line.
QString shownText(QString text)
{
    // Mnemonic markers are not drawn; a doubled one is drawn once.
    text.replace(u"&&"_s, u"\u0001"_s).remove(u'&').replace(u'\u0001', u'&');
    return text.simplified();
}

// Gives the raw text, mnemonic markers included; describe() passes it through shownText(). Other
// kinds of widget give an empty string.
QString textOf(const QWidget *widget)
{
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        return label->text();
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        return button->text();
    if (const auto *combo = qobject_cast<const QComboBox *>(widget))
        return combo->currentText();
    return {};
}

// Relative luminance as WCAG defines it, from 0 for black to 1 for white. The channel step undoes
// the sRGB curve first, since the weights hold for linear light.
double luminance(const QColor &c)
{
    const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// The pixels of `window`'s picture that a widget's text is drawn over, and the colour around it.
class Picture {
public:
    // RGB32 keeps four bytes to a pixel, which lets the scan lines be read as QRgb below. The
    // picture is not taken again, so later changes to the window are not seen. A window 800 points
    // wide that gives 1600 pixels has a scale of 2.
    explicit Picture(QWidget *window)
        : m_window(window)
        , m_image(window->grab().toImage().convertToFormat(QImage::Format_RGB32))
    {
        // A picture taken on a high-density screen has more pixels than the widget has points.
        m_scale = m_image.width() > 0 && window->width() > 0 ? double(m_image.width()) / window->width() : 1.0;
    }

    // The most frequent colour in `area` (widget coordinates): what the text stands on.
    std::optional<QColor> background(const QWidget *widget, const QRect &area) const
    {
        const QRect pixels = toImage(widget, area);
        if (pixels.isEmpty())
            return std::nullopt;
        QHash<QRgb, int> counts;
        // A large area is sampled at every second pixel both ways, a quarter of the work: 200x150
        // is 30000 pixels, of which 7500 are counted. The most frequent colour needs no more than
        // that.
        const int step = pixels.width() * pixels.height() > 20000 ? 2 : 1;
        for (int y = pixels.top(); y <= pixels.bottom(); y += step) {
            const auto *line = reinterpret_cast<const QRgb *>(m_image.constScanLine(y));
            // The top byte is set so that equal colours share one key, whatever that byte held.
            for (int x = pixels.left(); x <= pixels.right(); x += step)
                ++counts[line[x] | 0xff000000u];
        }
        // The area has at least one pixel, so the hash is not empty here and the iterator can be
        // read. Comparing these iterators' targets compares the counts; the colour is the key.
        const auto most = std::max_element(counts.cbegin(), counts.cend());
        return QColor::fromRgb(most.key());
    }

    // The colour in `area` that stands out most from `around`: the strokes of the text.
    std::optional<QColor> ink(const QWidget *widget, const QRect &area, const QColor &around) const
    {
        const QRect pixels = toImage(widget, area);
        if (pixels.isEmpty())
            return std::nullopt;
        const double base = luminance(around);
        // Starting below zero lets the first pixel win even at distance 0. An area of one plain
        // colour then gives back that colour and a ratio of 1:1, instead of nothing. Unlike
        // background(), this looks at every pixel, because thin strokes could fall between
        // samples.
        double best = -1;
        QRgb found = around.rgb();
        for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(m_image.constScanLine(y));
            for (int x = pixels.left(); x <= pixels.right(); ++x) {
                const double l = luminance(QColor::fromRgb(line[x]));
                const double distance = std::abs(l - base);
                if (distance > best) {
                    best = distance;
                    found = line[x];
                }
            }
        }
        return QColor::fromRgb(found);
    }

private:
    // `widget` must be the pictured window or lie inside it, as mapTo() requires. An empty result
    // tells the callers that there is nothing to measure.
    QRect toImage(const QWidget *widget, const QRect &area) const
    {
        // Only what is shown of the widget: a scrolled list hides part of it.
        const QRect shown = area.intersected(widget->visibleRegion().boundingRect());
        if (shown.isEmpty())
            return {};
        const QPoint origin = widget->mapTo(m_window, shown.topLeft());
        // The corner is rounded down and the size up, which keeps partly covered pixels at a
        // broken scale: at 1.5, x 11 with width 3 becomes x 16 with width 5. The cut against the
        // image below keeps the scan line reads in bounds.
        const QRect scaled(QPoint(int(std::floor(origin.x() * m_scale)), int(std::floor(origin.y() * m_scale))),
            QSize(int(std::ceil(shown.width() * m_scale)), int(std::ceil(shown.height() * m_scale))));
        return scaled.intersected(m_image.rect());
    }

    QWidget *m_window;
    QImage m_image;
    double m_scale = 1.0;
};

// Good for one run: the picture is taken in the constructor and the findings pile up in the
// object, so a second run() would report everything twice. The window must outlive it.
class Checker {
public:
    Checker(QWidget *window, const LayoutCheckOptions &options)
        : m_window(window)
        , m_options(options)
        , m_picture(window)
    {
    }

    // Except for a menu's items, the root's own text is not looked at: visit() begins with its
    // children. The menu is handled here because visit() skips child widgets that are windows, as
    // menus are.
    QList<LayoutFinding> run()
    {
        if (m_window->isWindow())
            checkWindowOnScreen();
        else
            checkInsideItsWindow();
        if (auto *menu = qobject_cast<QMenu *>(m_window))
            checkMenu(menu);
        visit(m_window);
        return m_findings;
    }

private:
    void add(LayoutFinding::Kind kind, const QWidget *widget, const QString &measure)
    {
        m_findings.append({ kind, describe(widget), widget->objectName(), measure });
    }

    void checkWindowOnScreen()
    {
        QRect frame = m_window->frameGeometry();
        const Qt::WindowType type = m_window->windowType();
        const bool titled = type != Qt::Popup && type != Qt::ToolTip && type != Qt::SplashScreen
            && !m_window->windowFlags().testFlag(Qt::FramelessWindowHint);
        if (titled) {
            // A platform without decorations (offscreen) reports no title bar: count a common one.
            const int title = m_window->geometry().top() - frame.top();
            // Only the missing part of the title bar is added. With an option of 30 and a platform
            // that reports 8, the top moves up by 22; a bar already taller than the option adds
            // nothing.
            frame.setTop(frame.top() - std::max(0, m_options.titleBarHeight - title));
        }
        // Where the window stands is the platform's choice; that it fits is the window's.
        const QRect placed = m_window->frameGeometry();
        // Size comes first, with the counted title bar. A window that fits is then judged by its
        // real frame, so one at the very top of the screen is not faulted for a bar that the
        // platform does not draw.
        if (frame.width() > m_options.screen.width() || frame.height() > m_options.screen.height())
            add(LayoutFinding::Kind::outside, m_window,
                u"%1x%2 with its title bar, larger than the screen's %3x%4"_s.arg(frame.width())
                    .arg(frame.height())
                    .arg(m_options.screen.width())
                    .arg(m_options.screen.height()));
        else if (!m_options.screen.contains(placed))
            add(LayoutFinding::Kind::outside, m_window, beyond(placed, m_options.screen, u"the screen"_s));
    }

    // A part that floats over its window (a bubble, a notice) is looked at on its own and stays
    // inside that window.
    void checkInsideItsWindow()
    {
        const QWidget *holder = m_window->window();
        const QRect placed(m_window->mapTo(holder, QPoint(0, 0)), m_window->size());
        if (!holder->rect().adjusted(-slack, -slack, slack, slack).contains(placed))
            add(LayoutFinding::Kind::outside, m_window, beyond(placed, holder->rect(), describe(holder)));
    }

    // QRect's right() and bottom() are the last pixel inside, so the differences are whole pixel
    // counts: a width of 110 from 0 ends at 109, in an outer width of 100 at 99, giving "10 px
    // right". Callers allow for slack before they call; once one side fails, a side that is out by
    // a single pixel is listed too.
    static QString beyond(const QRect &inner, const QRect &outer, const QString &what)
    {
        QStringList sides;
        if (inner.left() < outer.left())
            sides << u"%1 px left"_s.arg(outer.left() - inner.left());
        if (inner.right() > outer.right())
            sides << u"%1 px right"_s.arg(inner.right() - outer.right());
        if (inner.top() < outer.top())
            sides << u"%1 px above"_s.arg(outer.top() - inner.top());
        if (inner.bottom() > outer.bottom())
            sides << u"%1 px below"_s.arg(inner.bottom() - outer.bottom());
        return u"%1 of %2 (%3x%4 at %5,%6)"_s.arg(sides.join(u", "_s), what)
            .arg(inner.width())
            .arg(inner.height())
            .arg(inner.x())
            .arg(inner.y());
    }

    // True for the viewport itself, not for the page in it. The page may therefore be larger than
    // the viewport, while the page's own children are held to the page's edges as usual.
    static bool isScrolledContent(const QWidget *parent)
    {
        const auto *area = qobject_cast<const QAbstractScrollArea *>(parent ? parent->parentWidget() : nullptr);
        return area && area->viewport() == parent;
    }

    // Climbs from the widget up to the checked window, leaving that one out, so a name in the list
    // also covers everything inside the widget it names. Class names are compared whole, with
    // their namespace, and a subclass does not match its base's name.
    bool floats(const QWidget *widget) const
    {
        for (const QWidget *w = widget; w && w != m_window; w = w->parentWidget()) {
            if (m_options.floating.contains(w->objectName())
                || m_options.floating.contains(QLatin1StringView(w->metaObject()->className())))
                return true;
        }
        return false;
    }

    // Handles one level and then calls itself for each shown child. What is hidden or empty is
    // left out with everything below it, and so are child windows, which are checked by a call of
    // their own.
    void visit(QWidget *parent)
    {
        QList<QWidget *> shown;
        for (QObject *child : parent->children()) {
            auto *widget = qobject_cast<QWidget *>(child);
            if (!widget || widget->isWindow() || !widget->isVisible() || widget->size().isEmpty())
                continue;
            shown << widget;
        }
        // Scrolled content may lie beyond its viewport, and a tab bar's scroll buttons lie over
        // its tabs by design.
        const bool scrolled = isScrolledContent(parent);
        for (QWidget *widget : std::as_const(shown)) {
            // Only a child that is partly inside its parent is reported as sticking out; one that
            // lies wholly outside is passed over.
            const QRect inParent = widget->geometry();
            if (!scrolled && !floats(widget) && inParent.intersects(parent->rect())
                && !parent->rect().adjusted(-slack, -slack, slack, slack).contains(inParent))
                add(LayoutFinding::Kind::outside, widget, beyond(inParent, parent->rect(), describe(parent)));
        }
        if (!scrolled && !qobject_cast<QTabBar *>(parent)) {
            for (qsizetype i = 0; i < shown.size(); ++i) {
                for (qsizetype j = i + 1; j < shown.size(); ++j) {
                    // Starting j after i meets each pair once, and the finding goes to the earlier
                    // sibling. Both sides of the shared part must exceed the slack: 1x30 is let
                    // pass, 2x30 is reported.
                    const QRect common = shown[i]->geometry().intersected(shown[j]->geometry());
                    if (common.width() > slack && common.height() > slack && !floats(shown[i])
                        && !floats(shown[j]))
                        add(LayoutFinding::Kind::overlap, shown[i],
                            u"overlaps %1 by %2x%3"_s.arg(describe(shown[j])).arg(common.width()).arg(common.height()));
                }
            }
        }
        for (QWidget *widget : std::as_const(shown)) {
            // A widget scrolled out of sight has no pixels to measure, so its text is skipped. The
            // walk still goes into it, since the geometry of its children can be judged unseen.
            if (!widget->visibleRegion().isEmpty())
                checkTexts(widget);
            if (auto *area = qobject_cast<QScrollArea *>(widget))
                checkSideScroll(area);
            visit(widget);
        }
    }

    // The first match wins, so the order matters: QHeaderView is itself a QAbstractItemView and
    // has to be asked for first, or its titles would be checked as rows.
    void checkTexts(QWidget *widget)
    {
        if (auto *label = qobject_cast<QLabel *>(widget))
            checkLabel(label);
        else if (auto *button = qobject_cast<QAbstractButton *>(widget))
            checkButton(button);
        else if (auto *combo = qobject_cast<QComboBox *>(widget))
            checkCombo(combo);
        else if (auto *bar = qobject_cast<QTabBar *>(widget))
            checkTabs(bar);
        else if (auto *header = qobject_cast<QHeaderView *>(widget))
            checkHeader(header);
        else if (auto *view = qobject_cast<QAbstractItemView *>(widget))
            checkItems(view);
    }

    // A page that follows its area's width and still needs more: what sticks out is hidden
    // until the operator scrolls sideways.
    void checkSideScroll(QScrollArea *area)
    {
        QWidget *content = area->widget();
        // A page that does not resize with its area keeps its own width, so being wider than the
        // viewport says nothing about its contents.
        if (!area->widgetResizable() || !content || !content->isVisible())
            return;
        const int shown = area->viewport()->width();
        if (content->width() <= shown + slack)
            return;
        // Name what reaches furthest towards the line's end: that is what widens the page.
        const bool backwards = content->layoutDirection() == Qt::RightToLeft;
        // In a right-to-left page the line ends at the left edge, so the reach is counted from the
        // right: in a page of 500, a part at x 20 reaches 480.
        const QWidget *widest = content;
        int reach = 0;
        for (const QWidget *part : content->findChildren<QWidget *>()) {
            if (!part->isVisibleTo(content))
                continue;
            const int left = part->mapTo(content, QPoint(0, 0)).x();
            const int right = backwards ? content->width() - left : left + part->width();
            // On a tie the inner widget replaces the one that holds it. Otherwise a container that
            // was merely stretched would be named instead of the part that stretches it.
            if (right > reach || (right == reach && widest->isAncestorOf(part))) {
                reach = right;
                widest = part;
            }
        }
        add(LayoutFinding::Kind::outside, area,
            u"its page needs %1 px of width, shows %2 (widest: %3, %4 px)"_s.arg(content->width())
                .arg(shown)
                .arg(describe(widest))
                .arg(widest->width()));
    }

    // Each item of a menu: its text and key hint fit the item, and stand out from the menu.
    void checkMenu(QMenu *menu)
    {
        const QFontMetrics metrics = menu->fontMetrics();
        for (QAction *action : menu->actions()) {
            // A widget action's own widget is a child of the menu, so visit() meets it and checks
            // it there.
            if (!action->isVisible() || action->isSeparator() || qobject_cast<QWidgetAction *>(action))
                continue;
            const QRect item = menu->actionGeometry(action);
            if (item.isEmpty())
                continue;
            // A tab parts an action's text from its key hint: "Open\tCtrl+O" is drawn as two
            // columns. The hint is measured with 12 pixels between them, so 80 and 50 need 142.
            const QString text = shownText(action->text().section(u'\t', 0, 0));
            const QString hint = action->text().section(u'\t', 1);
            const QString who = u"item \"%1\""_s.arg(text);
            if (!menu->rect().adjusted(-slack, -slack, slack, slack).contains(item)) {
                add(LayoutFinding::Kind::cut, menu, who + u" reaches beyond its menu: "_s + beyond(item, menu->rect(), u"the menu"_s));
                // Part of this item lies outside the picture, so measuring its colours would tell
                // little.
                continue;
            }
            // Text, key hint and the room for a mark or an arrow at either end.
            const int needed = metrics.horizontalAdvance(text) + (hint.isEmpty() ? 0 : metrics.horizontalAdvance(hint) + 12);
            if (needed > item.width())
                add(LayoutFinding::Kind::cut, menu, who + u" needs %1 px, has %2"_s.arg(needed).arg(item.width()));
            // Disabled entries are drawn faint by convention, so their contrast is not judged.
            if (action->isEnabled())
                checkContrast(menu, item, item.adjusted(4, 2, -4, -2));
        }
    }

    // The rows an item view shows now: each text against its row (the view cuts a long one
    // with an ellipsis unless it is told not to).
    void checkItems(QAbstractItemView *view)
    {
        QAbstractItemModel *model = view->model();
        if (!model || !view->isEnabled())
            return;
        const QRect shown = view->viewport()->rect();
        const QModelIndex root = view->rootIndex();
        int looked = 0;
        // The limit counts texts, not rows, and a row once begun is finished: with 39 looked at, a
        // row of five filled columns ends at 44. Rows out of view do not count, so a list scrolled
        // far down still has its visible rows checked.
        for (int row = 0; row < model->rowCount(root) && looked < maxItemsLooked; ++row) {
            for (int column = 0; column < model->columnCount(root); ++column) {
                const QModelIndex index = model->index(row, column, root);
                const QRect cell = view->visualRect(index);
                // A cell that is partly scrolled away is skipped, since neither its width nor its
                // colours could be judged fairly.
                if (cell.isEmpty() || !shown.contains(cell))
                    continue;
                const QString text = index.data(Qt::DisplayRole).toString().simplified();
                if (text.isEmpty() || !(index.flags() & Qt::ItemIsEnabled))
                    continue;
                ++looked;
                // visualRect() counts from the viewport, while the picture maps from the view.
                // Without this shift a header of 24 pixels would put each measurement 24 pixels
                // too high.
                const QRect inView = cell.translated(view->viewport()->pos());
                if (view->textElideMode() == Qt::ElideNone) {
                    // The text alone is held against the cell; an icon or the style's margins are
                    // not counted.
                    const int needed = view->fontMetrics().horizontalAdvance(text);
                    if (needed > cell.width())
                        add(LayoutFinding::Kind::cut, view,
                            u"item \"%1\" needs %2 px, has %3"_s.arg(text.left(40)).arg(needed).arg(cell.width()));
                }
                checkContrast(view, inView, inView.adjusted(2, 1, -2, -1));
            }
        }
    }

    void checkContrast(const QWidget *widget, const QRect &around, const QRect &text)
    {
        checkContrast(widget, around, QList<QRect> { text });
    }

    // The text stands in one of `places`: the one where it stands out most is measured.
    void checkContrast(const QWidget *widget, const QRect &around, const QList<QRect> &places)
    {
        // The places are guesses at where the style put the text. One that misses the strokes
        // measures about 1:1, so the highest ratio is the one that found them: of 1.0 and 7.2, 7.2
        // counts. When no place can be measured, nothing is reported.
        std::optional<Contrast> best;
        for (const QRect &text : places) {
            const auto measured = measureContrast(widget, around, text);
            if (measured && (!best || measured->ratio > best->ratio))
                best = measured;
        }
        if (best && best->ratio < minimumTextContrast)
            add(LayoutFinding::Kind::contrast, widget,
                u"contrast %1:1 (text %2 on %3)"_s.arg(best->ratio, 0, 'f', 1).arg(best->ink.name(), best->background.name()));
    }

    // The ratio runs from 1 to 21; the two colours are kept for the message.
    struct Contrast {
        double ratio;
        QColor ink;
        QColor background;
    };

    std::optional<Contrast> measureContrast(const QWidget *widget, const QRect &around, const QRect &text) const
    {
        if (!widget->isEnabled() || text.isEmpty())
            return std::nullopt;
        // A text scrolled nearly out of sight shows too little of itself to be measured.
        const QRect shown = text.intersected(widget->visibleRegion().boundingRect());
        // One line of text in sight is enough, or the whole area when that is lower. An area 60
        // high with a font of 16 needs 16 visible pixels; an area of 10 needs 10.
        if (shown.height() < std::min(text.height(), widget->fontMetrics().height()))
            return std::nullopt;
        // The background comes from the wider `around`, where strokes are a minority of the
        // pixels; the ink is then sought in the text's own place, away from borders.
        const auto background = m_picture.background(widget, around);
        if (!background)
            return std::nullopt;
        const auto strokes = m_picture.ink(widget, text, *background);
        if (!strokes)
            return std::nullopt;
        return Contrast { contrastRatio(*strokes, *background), *strokes, *background };
    }

    void checkLabel(QLabel *label)
    {
        // A label that shows a picture has no text drawn to measure.
        if (label->text().isEmpty() || (!label->pixmap().isNull()))
            return;
        // A label of its own kind that shows as much as fits and ends in an ellipsis.
        const bool elides = label->inherits("widgets::ElidedLabel");
        if (label->wordWrap()) {
            const int needed = label->heightForWidth(label->width());
            if (needed > label->height() + slack)
                add(LayoutFinding::Kind::cut, label,
                    u"wrapped lines need %1 px of height, has %2"_s.arg(needed).arg(label->height()));
        } else if (!elides) {
            // The hint's width includes the label's margins, so it is held against the full width;
            // the height is compared inside the margins. A label that fails on width is not
            // measured for height as well.
            const QSize needed = label->sizeHint();
            if (needed.width() > label->width() + slack)
                add(LayoutFinding::Kind::cut, label,
                    u"needs %1 px of width, has %2"_s.arg(needed.width()).arg(label->width()));
            else if (label->contentsRect().height() + slack < label->fontMetrics().height())
                add(LayoutFinding::Kind::cut, label,
                    u"line needs %1 px of height, has %2"_s.arg(label->fontMetrics().height())
                        .arg(label->contentsRect().height()));
        }
        checkContrast(label, label->rect(), label->contentsRect());
    }

    void checkButton(QAbstractButton *button)
    {
        const QString text = shownText(button->text());
        if (text.isEmpty())
            return;
        auto *tool = qobject_cast<QToolButton *>(button);
        // Without an icon, an icon-only tool button shows its text.
        if (tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly && !tool->icon().isNull())
            return;
        // For a wrapping button the width hint says little, so its height at the present width is
        // what has to fit.
        if (button->hasHeightForWidth()) {
            // A button that wraps its text grows in height instead.
            const int needed = button->heightForWidth(button->width());
            if (needed > button->height() + slack)
                add(LayoutFinding::Kind::cut, button,
                    u"wrapped lines need %1 px of height, has %2"_s.arg(needed).arg(button->height()));
        } else if (const int needed = button->sizeHint().width(); needed > button->width() + slack) {
            add(LayoutFinding::Kind::cut, button, u"needs %1 px of width, has %2"_s.arg(needed).arg(button->width()));
        }

        const QFontMetrics metrics = button->fontMetrics();
        // From here on the code estimates where the style drew the text, because Qt offers no
        // common way to ask a button for it. The estimate serves the contrast check alone.
        const int textWidth = metrics.horizontalAdvance(text);
        const QRect inside = button->rect();
        QRect textArea;
        QRect leading;
        if (qobject_cast<QCheckBox *>(button) || qobject_cast<QRadioButton *>(button)) {
            // The indicator comes first, then the text.
            const int indicator = button->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, button)
                + button->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, button);
            // With an indicator of 16 and a spacing of 6, the text of a box 100 wide has x 22 to
            // 99. In a very narrow box the width stops at 0, and the empty area is not measured.
            textArea = QRect(indicator, 0, std::max(0, inside.width() - indicator), inside.height());
        } else if (!qobject_cast<QPushButton *>(button) && !tool) {
            // A button that paints itself: its text may stand anywhere in it.
            textArea = inside.adjusted(3, 3, -3, -3);
        } else {
            // Icon and text stand together in the middle; the text follows the icon.
            const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
            if (tool && tool->toolButtonStyle() == Qt::ToolButtonTextUnderIcon) {
                // A strip along the bottom, one line high: in a button 60 high with a font of 16
                // it starts at 40 and is 18 high.
                textArea = QRect(0, inside.height() - metrics.height() - 4, inside.width(), metrics.height() + 2);
            } else {
                // In a button 120 wide, an icon of 20 with its gap and a text of 40 leave 60, half
                // of it on the left: the text starts at 30 + 20 = 50, and the area runs 2 pixels
                // past it on either side. A text that is too wide starts right after the icon.
                // `leading` is the second guess, for text at the start.
                const int start = std::max(0, (inside.width() - icon - textWidth) / 2) + icon;
                textArea = QRect(start - 2, (inside.height() - metrics.height()) / 2, textWidth + 4, metrics.height());
                // A style sheet may align the text to the start instead.
                leading = QRect(icon + 4, textArea.top(), textWidth + 16, metrics.height());
            }
            // Keep the border out: its colour says nothing about the text's.
            textArea = textArea.intersected(inside.adjusted(3, 3, -3, -3));
            leading = leading.intersected(inside.adjusted(3, 3, -3, -3));
        }
        if (button->layoutDirection() == Qt::RightToLeft) {
            // Mirrors the place within the button and keeps its width: x 22 to 99 in a width of
            // 100 moves to 0 to 77. A `leading` that was never set stays empty when moved, and so
            // is left out below.
            textArea.moveLeft(inside.width() - textArea.right() - 1);
            leading.moveLeft(inside.width() - leading.right() - 1);
        }
        QList<QRect> places { textArea };
        if (!leading.isEmpty())
            places << leading;
        checkContrast(button, inside.adjusted(2, 2, -2, -2), places);
    }

    void checkCombo(QComboBox *combo)
    {
        // A drop-down that cuts its entry itself says what it shows: that must fit, and a cut
        // one ends in its ellipsis.
        const QVariant shown = combo->property("shownText");
        const QString text = shown.isValid() ? shown.toString() : combo->currentText();
        if (text.isEmpty() || combo->isEditable())
            return;
        // The option is filled by hand because QComboBox keeps initStyleOption() protected. The
        // icon has to be set as well, so that the style sees the same contents as the box shows.
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = false;
        option.currentText = text;
        option.currentIcon = combo->itemIcon(combo->currentIndex());
        option.iconSize = combo->iconSize();
        // The edit field leaves out the frame and the arrow, so it is both the room for the text
        // and a fair sample of its background.
        const QRect field
            = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
        const int icon = option.currentIcon.isNull() ? 0 : combo->iconSize().width() + 4;
        const int needed = combo->fontMetrics().horizontalAdvance(text) + icon;
        if (needed > field.width() + slack)
            add(LayoutFinding::Kind::cut, combo,
                u"current text needs %1 px, its field has %2"_s.arg(needed).arg(field.width()));
        checkContrast(combo, field, field);
    }

    void checkTabs(QTabBar *bar)
    {
        const QFontMetrics metrics = bar->fontMetrics();
        for (int i = 0; i < bar->count(); ++i) {
            if (!bar->isTabVisible(i))
                continue;
            const QRect tab = bar->tabRect(i);
            const QString text = shownText(bar->tabText(i));
            const QString who = u"tab \"%1\""_s.arg(text);
            if (!bar->rect().adjusted(-slack, -slack, slack, slack).contains(tab)) {
                add(LayoutFinding::Kind::cut, bar, who + u" reaches beyond its bar: "_s + beyond(tab, bar->rect(), u"the bar"_s));
                // Such a tab is partly out of the picture, so its width and colours are not judged
                // as well.
                continue;
            }
            const int icon = bar->tabIcon(i).isNull() ? 0 : bar->iconSize().width() + 4;
            const int needed = metrics.horizontalAdvance(text) + icon;
            // The style draws the text with some room at either side.
            const int room = tab.width() - 8;
            if (bar->elideMode() == Qt::ElideNone && needed > room)
                add(LayoutFinding::Kind::cut, bar, who + u" needs %1 px, has %2"_s.arg(needed).arg(room));
            checkContrast(bar, tab.adjusted(2, 2, -2, -2), tab.adjusted(3, 3, -3, -3));
        }
    }

    void checkHeader(QHeaderView *header)
    {
        // Row titles are not checked, and without a model there are no titles to ask for.
        if (header->orientation() != Qt::Horizontal || !header->model())
            return;
        const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        for (int visual = 0; visual < header->count(); ++visual) {
            // Sections can be moved by dragging. The loop goes by place on screen, while the model
            // and the calls below want the logical number.
            const int section = header->logicalIndex(visual);
            if (header->isSectionHidden(section) || header->sectionSize(section) == 0)
                continue;
            const QString text = header->model()->headerData(section, Qt::Horizontal).toString();
            if (text.isEmpty())
                continue;
            const QRect rect(header->sectionViewportPosition(section), 0, header->sectionSize(section), header->height());
            // A title scrolled partly out of sight shows too little of itself to be measured; it
            // is measured where the table is wide enough to show it whole.
            if (rect.left() < 0 || rect.right() >= header->viewport()->width())
                continue;
            // The style cuts a section's text that does not fit with an ellipsis itself.
            const QRect inView = rect.translated(header->viewport()->pos());
            // The style's header margin is taken off at either end to leave the title's own place.
            // No width is compared here, so a header can give contrast findings but none for cut
            // text.
            checkContrast(header, inView.adjusted(1, 1, -1, -1), inView.adjusted(margin, 2, -margin, -2));
        }
    }

    QWidget *m_window;
    LayoutCheckOptions m_options;
    // Built from the constructor's argument after the window and options are set, and not changed
    // by any check.
    Picture m_picture;
    QList<LayoutFinding> m_findings;
};

} // namespace

QString kindName(LayoutFinding::Kind kind)
{
    // There is no default case, so a compiler that warns about unhandled enumerators points here
    // when a kind is added. The empty string after the switch answers a value outside the
    // enumeration.
    switch (kind) {
    case LayoutFinding::Kind::cut:
        return u"cut"_s;
    case LayoutFinding::Kind::overlap:
        return u"overlap"_s;
    case LayoutFinding::Kind::contrast:
        return u"contrast"_s;
    case LayoutFinding::Kind::outside:
        return u"outside"_s;
    }
    return {};
}

QString LayoutFinding::line() const
{
    // Giving the three texts in one arg() call replaces them in a single pass. In chained calls, a
    // "%2" inside a widget's own text would be taken for a placeholder.
    return u"%1: %2: %3"_s.arg(kindName(kind), widget, measure);
}

// Gives for example QPushButton#save "Save". The class name is always there, the object name and
// the text when they are not empty; a window without a text of its own goes by its title.
QString describe(const QWidget *widget)
{
    QString text = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty())
        text += u'#' + widget->objectName();
    QString shown = shownText(textOf(widget));
    if (shown.isEmpty() && widget->isWindow())
        shown = widget->windowTitle();
    // A long text is cut to 39 characters and an ellipsis, 40 in all, to keep a finding on one
    // readable line.
    if (shown.size() > 40)
        shown = shown.left(39) + u'…';
    if (!shown.isEmpty())
        text += u" \"%1\""_s.arg(shown);
    return text;
}

// The order of the colours does not matter, as the lighter one is put on top. The 0.05 keeps black
// from dividing by zero: equal colours give 1, black on white 1.05 / 0.05 = 21, and luminances of
// 1 and 0.2 give 4.2.
double contrastRatio(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The checker lives for this one statement and its findings are returned by value, so each call
// takes a fresh picture. An empty list means that nothing was found.
QList<LayoutFinding> checkLayout(QWidget *window, const LayoutCheckOptions &options)
{
    return Checker(window, options).run();
}

} // namespace testing
