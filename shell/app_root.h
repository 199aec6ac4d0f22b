#pragma once

#include "platform/app_event_hub.h"
#include "shell/shell_screens.h"
#include "shell/theme.h"
#include "shell/ui/workspace_content.h"

#include <QTranslator>
#include <QWidget>

#include <memory>

namespace core {
class Providers;
}
namespace l10n {
class LocalizationScope;
}

namespace shell {

class MainShell;
class ProjectStore;

// The root of the application: turns the theme and language settings into the look and the
// catalogue of every screen, and holds the main shell.
class AppRoot : public QWidget {
    Q_OBJECT
public:
    static constexpr int themeFadeMs = 200;

    AppRoot(core::Providers &providers, ProjectStore &project, ShellScreens screens = {},
        const WorkspaceViews &views = {}, QWidget *parent = nullptr);
    ~AppRoot() override;

    MainShell *mainShell() const { return m_shell; }
    l10n::LocalizationScope &localization() const { return *m_localization; }
    const AppTheme &theme() const { return m_theme; }

private:
    void applyTheme();
    void applyLocale();
    void fadeFromCurrentLook();

    core::Providers &m_providers;
    std::unique_ptr<l10n::LocalizationScope> m_localization;
    AppTheme m_theme;
    QTranslator m_qtTranslator;
    MainShell *m_shell = nullptr;
    platform::AppEventSubscription m_systemLocale;
};

} // namespace shell
