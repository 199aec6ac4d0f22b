#pragma once

#include "l10n/app_locale.h"
#include "shell/theme.h"

#include <QApplication>
#include <QPalette>

#include <optional>

namespace testing {

// The program's theme on the whole application for as long as the object lives, so that a test
// sees widgets drawn as the operator does; the plain look comes back afterwards.
class AppliedTheme {
public:
    explicit AppliedTheme(int variant)
        : m_theme(shell::buildAppTheme(variant, {}))
    {
        qApp->setPalette(m_theme.palette);
        qApp->setStyleSheet(m_theme.styleSheet);
    }
    // The theme with a language's own fonts and its writing direction, as the program sets them
    // when that language is chosen.
    AppliedTheme(int variant, const l10n::AppLocale &locale, Qt::LayoutDirection direction)
        : m_theme(shell::buildAppTheme(variant, l10n::localeFontFallbacks(locale)))
        , m_font(QApplication::font())
    {
        QApplication::setFont(m_theme.font);
        QApplication::setLayoutDirection(direction);
        qApp->setPalette(m_theme.palette);
        qApp->setStyleSheet(m_theme.styleSheet);
    }
    ~AppliedTheme()
    {
        qApp->setStyleSheet({});
        qApp->setPalette(QPalette());
        if (m_font) {
            QApplication::setFont(*m_font);
            QApplication::setLayoutDirection(Qt::LeftToRight);
        }
    }
    AppliedTheme(const AppliedTheme &) = delete;
    AppliedTheme &operator=(const AppliedTheme &) = delete;

    const shell::ColorScheme &scheme() const { return m_theme.scheme; }

private:
    shell::AppTheme m_theme;
    std::optional<QFont> m_font; // the font to restore, when this set one
};

} // namespace testing
