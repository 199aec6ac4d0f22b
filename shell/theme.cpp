/*
 * Turns a variant number into a colour scheme, font, palette and style sheet. The colours start as
 * text in one table, are parsed once into schemes, and each scheme then feeds both the palette and
 * the style sheet, so a colour changed in the table reaches both. buildAppTheme runs these steps
 * in order and returns the result without applying it to the application. Within the style sheet
 * the order of the rules matters, because of two equally specific rules the later one wins.
 */
#include "shell/theme.h"

#include <QApplication>

using namespace Qt::StringLiterals;

namespace shell {

namespace {

// Expects "#RRGGBB". Text that does not parse gives an invalid QColor without any error, so a
// typing mistake in the table shows up only on screen.
QColor hex(const char *text)
{
    return QColor(QString::fromLatin1(text));
}

// The rows of the table fill these 26 members by position. As they all have the same type, a
// member inserted or moved here without the same change in every row still compiles and shifts the
// colours after it.
struct VariantColors {
    const char *primary, *onPrimary, *primaryContainer, *onPrimaryContainer;
    const char *secondary, *onSecondary, *secondaryContainer, *onSecondaryContainer;
    const char *tertiary, *onTertiary, *tertiaryContainer, *onTertiaryContainer;
    const char *surface, *onSurface, *onSurfaceVariant;
    const char *lowest, *low, *container, *high, *highest;
    const char *outline, *inverseSurface, *onInverseSurface, *inversePrimary;
    const char *line, *swatch;
};

// blue, teal, indigo, champagne, black
constexpr std::array<VariantColors, themeVariantCount> variantTable { {
    { "#22D3EE", "#052A32", "#122C3C", "#A5F3FC", "#3B82F6", "#06152E", "#16233C", "#C7DBFF", "#06B6D4", "#04262B",
        "#103C42", "#A5F3FC", "#0B1220", "#E6F1FF", "#94A3B8", "#0A0F1A", "#111A2C", "#131C2E", "#18233A", "#16203A",
        "#2A3A57", "#1B2740", "#E6F1FF", "#0891B2", "#22304A", "#22D3EE" },
    { "#2DD4BF", "#03201C", "#123B47", "#C6FBF4", "#14B8A6", "#03201C", "#123B47", "#B8F3EA", "#22D3EE", "#032A32",
        "#0F3C46", "#BDF6FF", "#05141A", "#E6FBF8", "#8FB8C2", "#04121A", "#08202A", "#0B2230", "#0F2C3A", "#0F2C3A",
        "#1D4E5E", "#123B47", "#E6FBF8", "#2DD4BF", "#1D4E5E", "#2DD4BF" },
    { "#818CF8", "#0B0E1F", "#1A2044", "#DDE1FF", "#6366F1", "#FFFFFF", "#232B52", "#D8DCFB", "#A78BFA", "#170A33",
        "#2A1D55", "#EDE4FF", "#0B0E1F", "#F5F6FF", "#A0A8D6", "#080B18", "#0F1329", "#161B33", "#1B2140", "#1B2140",
        "#2E3766", "#1A2044", "#F5F6FF", "#818CF8", "#2E3766", "#818CF8" },
    { "#E8D9A8", "#1A1608", "#2A2413", "#F7EFD2", "#D9C98C", "#1A1608", "#2A2413", "#F0E6C8", "#C9B36A", "#171204",
        "#332C1B", "#F5EDD6", "#141107", "#FFFCF2", "#B6AA8A", "#110E05", "#191508", "#1E1A0E", "#262012", "#262012",
        "#3E3520", "#2A2413", "#FFFCF2", "#E8D9A8", "#3E3520", "#E8D9A8" },
    { "#FFFFFF", "#000000", "#262626", "#FFFFFF", "#D4D4D4", "#000000", "#262626", "#F0F0F0", "#A3A3A3", "#000000",
        "#222222", "#FFFFFF", "#0D0D0D", "#FFFFFF", "#B0B0B0", "#0A0A0A", "#121212", "#1A1A1A", "#222222", "#222222",
        "#3A3A3A", "#262626", "#FFFFFF", "#FFFFFF", "#3A3A3A", "#111111" },
} };

// Expands one table row into the full set of roles. The error colours, shadow and scrim are the
// same for every variant, so they are written here and not in the table.
ColorScheme makeScheme(const VariantColors &v)
{
    ColorScheme s;
    s.primary = hex(v.primary);
    s.onPrimary = hex(v.onPrimary);
    s.primaryContainer = hex(v.primaryContainer);
    s.onPrimaryContainer = hex(v.onPrimaryContainer);
    s.secondary = hex(v.secondary);
    s.onSecondary = hex(v.onSecondary);
    s.secondaryContainer = hex(v.secondaryContainer);
    s.onSecondaryContainer = hex(v.onSecondaryContainer);
    s.tertiary = hex(v.tertiary);
    s.onTertiary = hex(v.onTertiary);
    s.tertiaryContainer = hex(v.tertiaryContainer);
    s.onTertiaryContainer = hex(v.onTertiaryContainer);
    s.surface = hex(v.surface);
    s.onSurface = hex(v.onSurface);
    s.onSurfaceVariant = hex(v.onSurfaceVariant);
    s.surfaceContainerLowest = hex(v.lowest);
    s.surfaceContainerLow = hex(v.low);
    s.surfaceContainer = hex(v.container);
    s.surfaceContainerHigh = hex(v.high);
    s.surfaceContainerHighest = hex(v.highest);
    s.outline = hex(v.outline);
    // Copied from a role set above, as is surfaceTint from surface below, so both lines must stay
    // after their sources.
    s.outlineVariant = s.outline;
    s.inverseSurface = hex(v.inverseSurface);
    s.onInverseSurface = hex(v.onInverseSurface);
    s.inversePrimary = hex(v.inversePrimary);
    s.error = hex("#EF4444");
    s.onError = hex("#FFFFFF");
    s.errorContainer = hex("#2A1518");
    s.onErrorContainer = hex("#FCA5A5");
    s.shadow = hex("#000000");
    s.scrim = hex("#000000");
    s.surfaceTint = s.surface;
    s.lineColor = hex(v.line);
    s.pickerSwatch = hex(v.swatch);
    return s;
}

// Replaces the colour's alpha, whereas cssColor multiplies it. The colour is taken by value, so
// the caller's one keeps its alpha.
QColor withAlpha(QColor c, qreal opacity)
{
    c.setAlphaF(float(opacity));
    return c;
}

} // namespace

// The returned reference stays valid for the rest of the program, since the schemes live in a
// static array.
const ColorScheme &variantColorScheme(int variantIndex)
{
    // Filled on the first call only; later calls just index into it. The language guarantees that
    // this happens once even when several threads arrive together.
    static const std::array<ColorScheme, themeVariantCount> schemes = [] {
        std::array<ColorScheme, themeVariantCount> built;
        for (int i = 0; i < themeVariantCount; ++i)
            built[std::size_t(i)] = makeScheme(variantTable[std::size_t(i)]);
        return built;
    }();
    // An index outside the table falls back to the first variant: with five variants, -1 and 5
    // both give 0, while 4 is kept.
    const int index = variantIndex >= 0 && variantIndex < themeVariantCount ? variantIndex : 0;
    return schemes[std::size_t(index)];
}

// The alpha is written as a whole number from 0 to 255, and the colour's own alpha is multiplied
// in. For example, #22D3EE at opacity 0.38 has alpha 0.38 * 255 = 96.9, rounded to 97, and gives
// "rgba(34, 211, 238, 97)".
QString cssColor(const QColor &color, qreal opacity)
{
    return u"rgba(%1, %2, %3, %4)"_s.arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(qRound(color.alphaF() * opacity * 255));
}

// Qt tries the families in order, so a fallback serves the characters that the ones before it
// lack. The size is in pixels, like the font sizes in the style sheet, which keeps the two
// comparable.
QFont appFont(const QStringList &fallbacks, const ThemeMetrics &metrics)
{
    QFont font(u"Inter"_s);
    font.setFamilies(QStringList { u"Inter"_s } + fallbacks);
    font.setPixelSize(metrics.basePixelSize);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

QPalette schemePalette(const ColorScheme &s)
{
    QPalette p;
    // QPalette::All writes the disabled group too, so the disabled colour has to be set second; in
    // the other order it would be overwritten at once.
    const auto set = [&p](QPalette::ColorRole role, const QColor &active, const QColor &disabled) {
        p.setColor(QPalette::All, role, active);
        p.setColor(QPalette::Disabled, role, disabled);
    };
    // The same 38 % that the style sheet uses for disabled text, so widgets drawn from the palette
    // and styled ones fade alike.
    const QColor mutedText = withAlpha(s.onSurface, 0.38);
    set(QPalette::Window, s.surface, s.surface);
    set(QPalette::WindowText, s.onSurface, mutedText);
    set(QPalette::Base, s.surfaceContainerLow, s.surfaceContainerLow);
    set(QPalette::AlternateBase, s.surfaceContainerLow, s.surfaceContainerLow);
    set(QPalette::Text, s.onSurface, mutedText);
    set(QPalette::PlaceholderText, s.onSurfaceVariant, mutedText);
    set(QPalette::Button, s.surfaceContainerHigh, s.surfaceContainerLow);
    set(QPalette::ButtonText, s.onSurface, mutedText);
    set(QPalette::BrightText, s.onError, s.onError);
    set(QPalette::Highlight, s.primary, s.outline);
    set(QPalette::HighlightedText, s.onPrimary, s.onSurfaceVariant);
    set(QPalette::ToolTipBase, s.inverseSurface, s.inverseSurface);
    set(QPalette::ToolTipText, s.onInverseSurface, s.onInverseSurface);
    set(QPalette::Link, s.primary, s.onSurfaceVariant);
    set(QPalette::LinkVisited, s.tertiary, s.onSurfaceVariant);
    set(QPalette::Light, s.surfaceContainerHighest, s.surfaceContainerHighest);
    set(QPalette::Midlight, s.surfaceContainerHigh, s.surfaceContainerHigh);
    set(QPalette::Mid, s.outline, s.outline);
    set(QPalette::Dark, s.lineColor, s.lineColor);
    set(QPalette::Shadow, s.shadow, s.shadow);
    return p;
}

// Builds the sheet as one string, each rule filling its own placeholders. Colours go in through
// cssColor, while sizes come from the metrics or stand in the text.
QString schemeStyleSheet(const ColorScheme &s, const ThemeMetrics &m)
{
    const auto c = [](const QColor &color, qreal opacity = 1.0) { return cssColor(color, opacity); };
    QString css;
    css += u"QToolTip { background: %1; color: %2; border: 1px solid %3; border-radius: 4px; padding: 4px 6px; }\n"_s
               .arg(c(s.inverseSurface), c(s.onInverseSurface), c(s.outline));
    css += u"QMenuBar { background: transparent; border: none; spacing: 2px; }\n"_s;
    // Each chained arg() fills the lowest placeholder number still left, not the next one in the
    // text: the radius goes to %2, the font size to %3 and the padding to %4, although %4 is
    // written before them. Keep the chain in number order.
    css += u"QMenuBar::item { background: transparent; color: %1; padding: %4px 10px; border-radius: %2px;"
           " font-size: %3px; font-weight: 500; }\n"_s.arg(c(s.onSurface))
               .arg(m.menuItemRadius)
               .arg(m.menuItemPixelSize)
               .arg(m.menuBarItemPaddingY);
    css += u"QMenuBar::item:selected, QMenuBar::item:pressed { background: %1; }\n"_s.arg(c(s.primary, 0.10));
    css += u"QMenu { background: %1; border: 1px solid %2; border-radius: 8px; padding: 4px; }\n"_s.arg(
        c(s.surfaceContainer), c(s.outline));
    // One argument fills both places of %2. Equal minimum and maximum heights with no vertical
    // padding pin a row to menuItemHeight, 28px by default.
    css += u"QMenu::item { color: %1; min-height: %2px; max-height: %2px; padding: 0px 16px 0px 10px;"
           " border-radius: %3px; font-size: %4px; font-weight: 500; }\n"_s.arg(c(s.onSurface))
               .arg(m.menuItemHeight)
               .arg(m.menuItemRadius)
               .arg(m.menuItemPixelSize);
    css += u"QMenu::item:selected { background: %1; }\n"_s.arg(c(s.primary, 0.10));
    css += u"QMenu::item:disabled { color: %1; }\n"_s.arg(c(s.onSurface, 0.38));
    css += u"QMenu::separator { height: 1px; background: %1; margin: 4px 6px; }\n"_s.arg(c(s.lineColor));
    css += u"QMenu::indicator { width: 14px; height: 14px; padding-left: 2px; }\n"_s;
    css += u"QMenu::right-arrow { width: 10px; height: 10px; }\n"_s;

    // The alignment is spelled out so that the style sheet lays out icon and label itself: the
    // default layout puts a right-to-left label at the far edge of a wide button, away from its icon.
    css += u"QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 8px;"
           " padding: 5px 12px; min-height: 18px; text-align: center; }\n"_s.arg(c(s.surfaceContainerHigh), c(s.onSurface), c(s.outline));
    // These four states weigh the same, so their order decides. A pressed button is normally
    // hovered as well, so its stronger tint must come after the hover rule to be seen, and focus
    // comes last so that its border colour holds.
    css += u"QPushButton:hover { background: %1; }\n"_s.arg(c(s.primary, 0.10));
    css += u"QPushButton:pressed { background: %1; }\n"_s.arg(c(s.primary, 0.18));
    css += u"QPushButton:disabled { color: %1; border-color: %2; background: transparent; }\n"_s.arg(
        c(s.onSurface, 0.38), c(s.onSurface, 0.12));
    css += u"QPushButton:focus { border-color: %1; }\n"_s.arg(c(s.primary));
    // Matches the dynamic property `variant` of a button. Qt evaluates such selectors when it
    // polishes the widget, so a property changed later needs a repolish to show.
    css += u"QPushButton[variant=\"filled\"] { background: %1; color: %2; border: 1px solid %1; font-weight: 600; }\n"_s
               .arg(c(s.primary), c(s.onPrimary));
    // lighter(112) raises the HSV value by 12 %; what would exceed full brightness is taken off
    // the saturation instead, so an already bright accent turns paler.
    css += u"QPushButton[variant=\"filled\"]:hover { background: %1; }\n"_s.arg(c(s.primary.lighter(112)));
    // Needed because the filled rule weighs as much as the plain disabled rule and comes later:
    // without this one a disabled button would keep its accent fill. The danger variant repeats it
    // for the same reason.
    css += u"QPushButton[variant=\"filled\"]:disabled { background: %1; color: %2; border-color: %1; }\n"_s.arg(
        c(s.onSurface, 0.12), c(s.onSurface, 0.38));
    css += u"QPushButton[variant=\"danger\"] { background: %1; color: %2; border: 1px solid %1; font-weight: 600; }\n"_s
               .arg(c(s.error), c(s.onError));
    css += u"QPushButton[variant=\"danger\"]:hover { background: %1; }\n"_s.arg(c(s.error.lighter(112)));
    css += u"QPushButton[variant=\"danger\"]:disabled { background: %1; color: %2; border-color: %1; }\n"_s.arg(
        c(s.onSurface, 0.12), c(s.onSurface, 0.38));
    // The invisible border takes up the same 1px as the focus border below, so gaining focus
    // changes only a colour and does not move the label.
    css += u"QPushButton[variant=\"text\"] { background: transparent; color: %1; border: 1px solid transparent; }\n"_s
               .arg(c(s.primary));
    css += u"QPushButton[variant=\"text\"]:hover { background: %1; }\n"_s.arg(c(s.primary, 0.10));
    css += u"QPushButton[variant=\"text\"]:focus { border-color: %1; }\n"_s.arg(c(s.primary, 0.5));
    // The variant's own colour would otherwise win over the plain disabled look above.
    css += u"QPushButton[variant=\"text\"]:disabled { color: %1; background: transparent; }\n"_s.arg(
        c(s.onSurface, 0.38));

    // The current tab must stand out at a glance: the tab shapes of the dark variants differ by
    // a shade only.
    css += u"QTabBar::tab:selected { color: %1; }\n"_s.arg(c(s.primary));
    // Dims the other tabs to 60 % of the text colour, which adds a contrast in brightness to the
    // one in hue.
    css += u"QTabBar::tab:!selected { color: %1; }\n"_s.arg(c(s.onSurface, 0.6));

    css += u"QToolButton { background: transparent; color: %1; border: 1px solid transparent; border-radius: 6px;"
           " padding: 3px; }\n"_s.arg(c(s.onSurface));
    css += u"QToolButton:hover { background: %1; }\n"_s.arg(c(s.primary, 0.10));
    css += u"QToolButton:disabled { color: %1; }\n"_s.arg(c(s.onSurface, 0.38));
    // Matches any value of the `segment` property, so inner segments get square corners from here
    // and need no rule of their own.
    css += u"QToolButton[segment] { border: 1px solid %1; border-radius: 0px; padding: 4px 12px;"
           " color: %2; background: transparent; }\n"_s.arg(c(s.outline), c(s.onSurface));
    // Equal in weight to the general segment rule, so this and the next rule must follow it;
    // otherwise the zero radius there would square the outer ends again.
    css += u"QToolButton[segment=\"first\"] { border-top-left-radius: 15px; border-bottom-left-radius: 15px; }\n"_s;
    css += u"QToolButton[segment=\"last\"] { border-top-right-radius: 15px; border-bottom-right-radius: 15px; }\n"_s;
    // The chosen segment must stand out at a glance on every surface: the container colours
    // of the dark variants are too close to the surfaces for that.
    css += u"QToolButton[segment]:checked { background: %1; color: %2; border-color: %2; font-weight: 600; }\n"_s.arg(
        c(s.primary, 0.22), c(s.primary));
    // Leaving out checked segments keeps the fill of the chosen one unchanged under the pointer.
    css += u"QToolButton[segment]:hover:!checked { background: %1; }\n"_s.arg(c(s.primary, 0.08));
    // A selector that takes nothing (a projector that refuses the login) must look it.
    css += u"QToolButton[segment]:disabled { color: %1; border-color: %2; }\n"_s.arg(
        c(s.onSurface, 0.38), c(s.outline, 0.38));
    // Two states outweigh one, so this rule beats both the checked and the disabled rule wherever
    // it stands. It keeps the chosen segment recognisable while dimmed, with an 8 % fill and 38 %
    // text and border.
    css += u"QToolButton[segment]:checked:disabled { background: %1; color: %2; border-color: %2; }\n"_s.arg(
        c(s.primary, 0.08), c(s.primary, 0.38));
    // The calendar fills its month-and-year bar with the accent colour, under tool buttons that
    // carry the surface's text colour: the bar takes a surface colour, so the two stay readable.
    css += u"QCalendarWidget QWidget#qt_calendar_navigationbar { background: %1; }\n"_s.arg(
        c(s.surfaceContainerHighest));
    css += u"QCalendarWidget QToolButton { color: %1; }\n"_s.arg(c(s.onSurface));

    // The selection pair repeats the palette's Highlight and HighlightedText, so selected text
    // looks the same in styled and unstyled widgets.
    css += u"QLineEdit { background: %1; color: %2; border: 1px solid %3; border-radius: 6px; padding: 2px 6px;"
           " selection-background-color: %4; selection-color: %5; }\n"_s.arg(
               c(s.surfaceContainerHigh), c(s.onSurface), c(s.outline), c(s.primary), c(s.onPrimary));
    css += u"QLineEdit:focus { border-color: %1; }\n"_s.arg(c(s.primary));

    css += u"QDialog, QMessageBox { background: %1; }\n"_s.arg(c(s.surfaceContainerHigh));
    css += u"QScrollBar:vertical { background: transparent; width: 10px; margin: 0; }\n"_s;
    css += u"QScrollBar:horizontal { background: transparent; height: 10px; margin: 0; }\n"_s;
    // With a margin of 2px on each side, the 10px bar leaves a handle 6px thick.
    css += u"QScrollBar::handle { background: %1; border-radius: 4px; margin: 2px; }\n"_s.arg(c(s.onSurface, 0.22));
    css += u"QScrollBar::handle:hover { background: %1; }\n"_s.arg(c(s.onSurface, 0.38));
    // Qt shrinks the handle as the content grows; the minimum length here and in the next rule
    // keeps it large enough to grab.
    css += u"QScrollBar::handle:vertical { min-height: 24px; }\n"_s;
    css += u"QScrollBar::handle:horizontal { min-width: 24px; }\n"_s;
    // Zero size removes the arrow buttons at both ends, and the clear page areas in the next rule
    // leave only the handle visible.
    css += u"QScrollBar::add-line, QScrollBar::sub-line { width: 0px; height: 0px; }\n"_s;
    css += u"QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }\n"_s;
    css += u"QScrollArea { background: transparent; border: none; }\n"_s;

    // Named regions of the main window.
    css += u"#MainShell { background: %1; }\n"_s.arg(c(s.surface));
    // A `#` selector matches a widget's objectName. Renaming the object without renaming it here
    // drops its colours silently, with no warning from Qt.
    css += u"#MainMenuBar { background: %1; border-bottom: 1px solid %2; }\n"_s.arg(
        c(s.surfaceContainerLowest), c(s.lineColor));
    css += u"#WorkspaceHeader { background: %1; border-bottom: 1px solid %2; }\n"_s.arg(c(s.surface), c(s.lineColor));
    css += u"#EventLogPanel { background: %1; border-top: 1px solid %2; }\n"_s.arg(
        c(s.surfaceContainerLowest), c(s.lineColor));
    css += u"#MessageBar { background: %1; color: %2; border-radius: 6px; padding: 10px 16px; }\n"_s.arg(
        c(s.inverseSurface), c(s.onInverseSurface));
    return css;
}

// The scheme comes first because the palette and the style sheet are both derived from it. Font
// and style sheet each use the default metrics here; a caller that wants other sizes must give the
// same metrics to both functions.
AppTheme buildAppTheme(int variantIndex, const QStringList &fontFallbacks)
{
    AppTheme theme;
    theme.scheme = variantColorScheme(variantIndex);
    theme.font = appFont(fontFallbacks);
    theme.palette = schemePalette(theme.scheme);
    theme.styleSheet = schemeStyleSheet(theme.scheme);
    return theme;
}

} // namespace shell
