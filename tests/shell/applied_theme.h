#pragma once

#include "shell/theme.h"

#include <QApplication>
#include <QPalette>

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
    ~AppliedTheme()
    {
        qApp->setStyleSheet({});
        qApp->setPalette(QPalette());
    }
    AppliedTheme(const AppliedTheme &) = delete;
    AppliedTheme &operator=(const AppliedTheme &) = delete;

    const shell::ColorScheme &scheme() const { return m_theme.scheme; }

private:
    shell::AppTheme m_theme;
};

} // namespace testing
