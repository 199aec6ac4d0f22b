#include "widgets/message_bar.h"

#include "widgets/theme_roles.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace widgets {

namespace {

const QString barName = u"MessageBar"_s;

QWidget *outermostWindow(QWidget *w)
{
    QWidget *top = w->window();
    while (top->parentWidget())
        top = top->parentWidget()->window();
    return top;
}

// A window of its own, kept centred at the bottom of the main window while that window moves or
// changes size: a child of the main window would lie under a dialog that is still open over it.
class MessageBar : public QLabel {
public:
    MessageBar(const QString &text, QWidget *window)
        : QLabel(text, window, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput)
    {
        setObjectName(barName);
        setTextFormat(Qt::PlainText);
        setWordWrap(true);
        setAlignment(Qt::AlignCenter);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_ShowWithoutActivating);
        window->installEventFilter(this);
        place();
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != parentWidget())
            return false;
        switch (event->type()) {
        case QEvent::Resize:
        case QEvent::Move:
            place();
            break;
        case QEvent::WindowStateChange:
            if (!parentWidget()->isMinimized())
                break;
            [[fallthrough]];
        case QEvent::Hide:
            // A notice about a window nobody sees is over.
            hide();
            deleteLater();
            break;
        default:
            break;
        }
        return false;
    }

    void place()
    {
        const QWidget *window = parentWidget();
        const int width = std::min(std::max(oneLineWidth(), minimumWidth), std::max(window->width() - 48, 120));
        const int height = heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height();
        const QRect frame = window->geometry();
        const int left = window->mapToGlobal(QPoint((window->width() - width) / 2, 0)).x();
        const QRect screen = window->screen() ? window->screen()->availableGeometry() : frame;
        // Where the notice may stand, best first: the bottom of the main window; below, then above
        // the dialogs open over it; the top of the window. A notice from a dialog says how its
        // work ended, so the dialog's buttons stay in sight.
        const QList<QRect> dialogs = openDialogs(window);
        int bottom = frame.top(), top = frame.bottom();
        for (const QRect &d : dialogs) {
            bottom = std::max(bottom, d.bottom());
            top = std::min(top, d.top());
        }
        const std::array<int, 4> tops { window->mapToGlobal(QPoint(0, window->height() - height - gap)).y(),
            bottom + gap, top - gap - height, window->mapToGlobal(QPoint(0, gap)).y() };
        // With no free place, the top: a dialog's title is covered then, not its buttons.
        QRect chosen(QPoint(left, tops.back()), QSize(width, height));
        for (int y : tops) {
            const QRect candidate(QPoint(left, y), QSize(width, height));
            const bool free = std::none_of(
                dialogs.cbegin(), dialogs.cend(), [&](const QRect &d) { return d.intersects(candidate); });
            if (free && screen.contains(candidate)) {
                chosen = candidate;
                break;
            }
        }
        setGeometry(chosen);
    }

private:
    static constexpr int minimumWidth = 240;
    static constexpr int gap = 24;

    // The width the text takes on one line, with the bar's padding: a short notice stays on one.
    int oneLineWidth()
    {
        setWordWrap(false);
        const int width = sizeHint().width();
        setWordWrap(true);
        return width;
    }

    // The dialogs shown over the main window, with their frames.
    QList<QRect> openDialogs(const QWidget *window) const
    {
        QList<QRect> rects;
        for (const QWidget *top : QApplication::topLevelWidgets()) {
            if (top == this || top == window || !top->isVisible() || top->windowType() == Qt::ToolTip)
                continue;
            // isAncestorOf() stops at a window's edge; a dialog is a window of its own.
            const QWidget *owner = top->parentWidget();
            while (owner && owner != window)
                owner = owner->parentWidget();
            if (owner)
                rects << top->frameGeometry();
        }
        return rects;
    }
};

// The application's style sheet draws the neutral bar; a tone overrides its colours only.
QString toneStyle(MessageTone tone)
{
    QRgb background = 0;
    QRgb text = 0xFFFFFFFF;
    switch (tone) {
    case MessageTone::neutral:
        return {};
    case MessageTone::success:
        background = status::green;
        break;
    case MessageTone::warning:
        background = status::orange;
        text = 0xFF000000;
        break;
    case MessageTone::error:
        background = status::red;
        break;
    }
    return u"#MessageBar { background: %1; color: %2; }"_s.arg(
        QColor::fromRgba(background).name(), QColor::fromRgba(text).name());
}

QLabel *findBar(QWidget *window)
{
    return window->findChild<QLabel *>(barName, Qt::FindDirectChildrenOnly);
}

} // namespace

void showMessageBar(QWidget *anywhere, const QString &text, std::chrono::milliseconds duration, MessageTone tone)
{
    if (!anywhere)
        return;
    QWidget *window = outermostWindow(anywhere);
    if (QLabel *old = findBar(window)) {
        old->setObjectName(QString());
        old->hide();
        old->deleteLater();
    }
    auto *bar = new MessageBar(text, window);
    bar->setProperty("tone", int(tone));
    if (tone != MessageTone::neutral)
        bar->setStyleSheet(toneStyle(tone));
    bar->place();
    // Of its own, it would float where a minimised window was.
    if (window->isVisible() && !window->isMinimized())
        bar->show();
    QTimer::singleShot(duration, bar, [bar = QPointer<MessageBar>(bar)] {
        if (bar)
            bar->deleteLater();
    });
}

QString currentMessageBarText(QWidget *anywhere)
{
    if (!anywhere)
        return {};
    const QLabel *bar = findBar(outermostWindow(anywhere));
    return bar ? bar->text() : QString();
}

} // namespace widgets
