#include "widgets/compacting_bar.h"

#include <QAbstractButton>
#include <QEvent>
#include <QLayout>
#include <QLayoutItem>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace widgets {

namespace {

constexpr char compactMark[] = "kestravaCompact";
constexpr char fullTextMark[] = "kestravaFullText";
constexpr char ownTipMark[] = "kestravaOwnTip";
constexpr char fullStyleMark[] = "kestravaFullStyle";
constexpr char widthsMark[] = "kestravaFormWidths";

// The text as the tooltip shows it: "&&" is one "&".
QString tipText(const QString &text)
{
    QString tip = text;
    tip.replace(u"&&"_s, u"\u0001"_s).remove(u'&').replace(u'\u0001', u'&');
    return tip;
}

// What a button's two widths depend on: its text, font and icon, and the width of the form it
// shows now (a new style moves both).
QString widthKey(const QAbstractButton *button)
{
    return fullButtonText(button) + u'|' + button->font().key() + u'|' + QString::number(button->iconSize().width())
        + u'|' + QString::number(int(isButtonCompact(button))) + u'|' + QString::number(button->sizeHint().width());
}

// The width of `button` in either form. The form it does not show is measured by showing it for
// a moment, only when its text, font or look changed since the last time: a bar that fits
// again finds both widths known and changes nothing.
int buttonWidth(QAbstractButton *button, bool compact)
{
    button->ensurePolished();
    if (isButtonCompact(button) == compact)
        return button->sizeHint().width();
    const QString key = widthKey(button);
    const QVariantList known = button->property(widthsMark).toList();
    if (known.size() == 2 && known[0].toString() == key)
        return known[1].toInt();
    const bool shown = isButtonCompact(button);
    setButtonCompact(button, compact);
    const int width = button->sizeHint().width();
    setButtonCompact(button, shown);
    button->setProperty(widthsMark, QVariantList { widthKey(button), width });
    return width;
}

} // namespace

bool isButtonCompact(const QAbstractButton *button)
{
    return button->property(compactMark).toBool();
}

QString fullButtonText(const QAbstractButton *button)
{
    return isButtonCompact(button) ? button->property(fullTextMark).toString() : button->text();
}

void setButtonCompact(QAbstractButton *button, bool compact)
{

    auto *tool = qobject_cast<QToolButton *>(button);
    if (compact) {
        if (!isButtonCompact(button)) {
            button->setProperty(fullTextMark, button->text());
            button->setProperty(ownTipMark, button->toolTip());
            button->setProperty(compactMark, true);
            if (tool) {
                button->setProperty(fullStyleMark, int(tool->toolButtonStyle()));
                tool->setToolButtonStyle(Qt::ToolButtonIconOnly);
            } else {
                button->setText({});
            }
        }
        // A tool button keeps its text (the language may change it meanwhile).
        if (tool)
            button->setProperty(fullTextMark, button->text());
        button->setToolTip(tipText(button->property(fullTextMark).toString()));
        return;
    }
    if (!isButtonCompact(button))
        return;
    button->setProperty(compactMark, false);
    if (tool)
        tool->setToolButtonStyle(Qt::ToolButtonStyle(button->property(fullStyleMark).toInt()));
    else
        button->setText(button->property(fullTextMark).toString());
    button->setToolTip(button->property(ownTipMark).toString());
}

CompactingBar::CompactingBar(QWidget *bar)
    : QObject(bar)
    , m_bar(bar)
{
    bar->installEventFilter(this);
}

void CompactingBar::add(Part part)
{
    QWidget *holder = part.widget ? part.widget->parentWidget() : nullptr;
    // A part in a row of its own: that row says when its parts change size.
    if (holder && holder != m_bar)
        holder->installEventFilter(this);
    m_parts.append(std::move(part));
}

void CompactingBar::addButton(QAbstractButton *button)
{
    QPointer<QAbstractButton> guarded = button;
    add({ button, [guarded](bool compact) { return guarded ? buttonWidth(guarded, compact) : 0; },
        [guarded](bool compact) {
            if (guarded)
                setButtonCompact(guarded, compact);
        } });
}

void CompactingBar::clear()
{
    m_parts.clear();
    m_compact = 0;
}

void CompactingBar::refit()
{
    if (m_fitting || !m_bar->layout())
        return;
    m_fitting = true;
    m_parts.removeIf([](const Part &part) { return !part.widget; });
    // A row of parts inside the bar tells the bar its new width only once its layout has run:
    // run it now, so that the bar's layout counts the parts as they are.
    for (const Part &part : std::as_const(m_parts)) {
        QWidget *holder = part.widget->parentWidget();
        if (holder && holder != m_bar && holder->layout())
            holder->layout()->activate();
    }
    QList<int> full;
    QList<int> compact;
    // The width the bar needs as its parts are now, less theirs (as the layout counts them).
    int rest = m_bar->layout()->sizeHint().width();
    for (const Part &part : std::as_const(m_parts)) {
        full << part.width(false);
        compact << part.width(true);
        rest -= QWidgetItem(part.widget).sizeHint().width();
    }
    const int available = m_bar->width();
    int needed = rest;
    for (qsizetype i = 0; i < m_parts.size(); ++i) {
        if (!m_parts[i].widget->isHidden())
            needed += full[i];
    }
    // Each part in turn takes its shorter form until the bar fits, or all have.
    qsizetype count = 0;
    while (needed > available && count < m_parts.size()) {
        if (!m_parts[count].widget->isHidden())
            needed -= full[count] - compact[count];
        ++count;
    }
    for (qsizetype i = 0; i < m_parts.size(); ++i)
        m_parts[i].setCompact(i < count);
    m_compact = int(count);
    m_fitting = false;
}

bool CompactingBar::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)
        refit();
    return QObject::eventFilter(watched, event);
}

} // namespace widgets
