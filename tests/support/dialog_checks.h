#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QStringList>
#include <QWidget>

namespace testing {

// Room that any title bar takes besides its title: an icon and a close button.
inline constexpr int titleBarDecorationAtLeast = 90;

// The window title's width in the bold application font, which title bars resemble.
inline int boldTitleWidth(const QWidget *dialog)
{
    QFont font = dialog->font();
    font.setWeight(QFont::DemiBold);
    return QFontMetrics(font).horizontalAdvance(dialog->windowTitle());
}

// Whether the title bar has room for the whole title.
inline bool titleFits(const QWidget *dialog)
{
    return dialog->width() >= boldTitleWidth(dialog) + titleBarDecorationAtLeast;
}

// The size the window manager is told: a fixed one offers no maximise button.
inline bool fixedInSize(const QWidget *dialog)
{
    return dialog->minimumSize() == dialog->maximumSize() && dialog->size() == dialog->minimumSize();
}

// The texts of shown labels that are cut: narrower than their one line, lower than their wrapped
// lines, or reaching outside the dialog. Empty when every text shows whole.
inline QString cutLabels(const QWidget *dialog)
{
    QStringList cut;
    for (const QLabel *label : dialog->findChildren<QLabel *>()) {
        if (!label->isVisible() || label->text().isEmpty())
            continue;
        const bool whole = label->wordWrap() ? label->height() >= label->heightForWidth(label->width())
                                             : label->width() >= label->sizeHint().width();
        const QRect inDialog(label->mapTo(dialog, QPoint(0, 0)), label->size());
        if (!whole || !dialog->rect().contains(inDialog))
            cut << label->text();
    }
    return cut.join(QStringLiteral(" / "));
}

} // namespace testing
