#include "automation/ui/dialog_parts.h"

#include "widgets/theme_roles.h"

#include <QFrame>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace automation {

QLabel *dialogTitle(QWidget *parent)
{
    auto *title = new QLabel(parent);
    title->setTextFormat(Qt::PlainText);
    QFont font = title->font();
    font.setPixelSize(18);
    font.setWeight(QFont::DemiBold);
    title->setFont(font);
    return title;
}

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    // A plain line is drawn in the text colour; the theme's line colour is quieter.
    line->setStyleSheet(u"color: %1;"_s.arg(widgets::ThemeRoles::of(parent).line.name()));
    return line;
}

QString filledButtonStyle(const widgets::ThemeRoles &roles)
{
    return u"QPushButton { background: %1; color: %2; border: none; border-radius: 6px; padding: 6px 16px;"
           " font-weight: 600; } QPushButton:disabled { background: %3; color: %4; }"_s.arg(roles.primary.name(),
               roles.onPrimary.name(), widgets::withOpacity(roles.onSurface, 0.12).name(QColor::HexArgb),
               widgets::withOpacity(roles.onSurface, 0.38).name(QColor::HexArgb));
}

QString errorTextStyle(const widgets::ThemeRoles &roles)
{
    return u"color: %1; font-size: 12px;"_s.arg(roles.error.name());
}

} // namespace automation
