#include "widgets/message_bar.h"

#include "widgets/theme_roles.h"

#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QTimer>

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
        const int width = std::min(std::max(sizeHint().width(), 240), std::max(window->width() - 48, 120));
        const int height = heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height();
        setGeometry(QRect(window->mapToGlobal(QPoint((window->width() - width) / 2, window->height() - height - 24)),
            QSize(width, height)));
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
