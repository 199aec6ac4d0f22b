#include "shell/ui/workspace_content.h"

#include "core/app_settings_notifier.h"
#include "l10n/app_localizations.h"
#include "widgets/focus_rules.h"
#include "widgets/theme_roles.h"
#include "widgets/widget_lifetime.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

using namespace Qt::StringLiterals;

namespace shell {

namespace {

struct LogHeightRule {
    static constexpr int reserved = 150;
    static constexpr int minimum = 100;
    static constexpr int maximum = 240;
};

// Stands in for a view part that is not there yet: an empty area with the view's name, muted.
class Placeholder : public QLabel {
public:
    Placeholder(core::WorkspaceView view, QWidget *parent)
        : QLabel(parent)
        , m_view(view)
    {
        setAlignment(Qt::AlignCenter);
        setTextFormat(Qt::PlainText);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        retranslate();
    }

protected:
    void changeEvent(QEvent *event) override
    {
        if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
            retranslate();
        QLabel::changeEvent(event);
    }

private:
    void retranslate()
    {
        const auto &messages = l10n::AppLocalizations::of(this);
        switch (m_view) {
        case core::WorkspaceView::controls:
            setText(messages.controls());
            break;
        case core::WorkspaceView::monitoring:
            setText(messages.monitoring());
            break;
        case core::WorkspaceView::computerManager:
            setText(messages.computerManagement());
            break;
        }
        QPalette p = palette();
        p.setColor(QPalette::WindowText, widgets::withOpacity(widgets::ThemeRoles::of(parentWidget()).onSurface, 0.3));
        setPalette(p);
    }

    core::WorkspaceView m_view;
};

QWidget *make(const WorkspaceViews::Factory &factory, core::WorkspaceView view, QWidget *parent)
{
    return factory ? factory(parent) : new Placeholder(view, parent);
}

QWidget *makeScope(const QString &name, QWidget *parent)
{
    auto *scope = new QWidget(parent);
    scope->setObjectName(name);
    scope->setFocusPolicy(Qt::StrongFocus);
    return scope;
}

// The parts beside a view leave its keys to it.
QWidget *panel(QWidget *part)
{
    widgets::applyPanelFocusRules(part);
    return part;
}

// Focusing a view means focusing the part that takes its keys (the canvas, the table), not the
// box around it, whose keys nobody handles.
void focusGoesTo(QWidget *scope, QWidget *view)
{
    if (view->focusPolicy() != Qt::NoFocus)
        scope->setFocusProxy(view);
}

} // namespace

int logPanelHeightFor(int availableHeight)
{
    return std::clamp(availableHeight - LogHeightRule::reserved, LogHeightRule::minimum, LogHeightRule::maximum);
}

WorkspaceContent::WorkspaceContent(core::AppSettingsNotifier &settings, const WorkspaceViews &views, QWidget *parent)
    : QWidget(parent)
    , m_settings(settings)
    , m_makeLogPanel(views.logPanel)
{
    setObjectName(u"WorkspaceContent"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_stack = new QStackedWidget(this);
    column->addWidget(m_stack, 1);

    // The scopes exist from the start (the focus and the shortcuts find them); what is inside a
    // view is built the first time the view is shown.
    QWidget *controls = makeScope(u"workspace-controls"_s, m_stack);
    QWidget *monitoring = makeScope(u"workspace-monitoring"_s, m_stack);
    QWidget *computers = makeScope(u"workspace-computer-manager"_s, m_stack);
    m_scopes = { controls, monitoring, computers };
    for (QWidget *scope : m_scopes)
        m_stack->addWidget(scope);

    // Controls: summary bar, group bar and canvas in a column, the control panel at the right.
    m_builders[std::size_t(core::WorkspaceView::controls)] = [views, controls] {
        auto *controlsRow = new QHBoxLayout(controls);
        controlsRow->setContentsMargins(0, 0, 0, 0);
        controlsRow->setSpacing(0);
        auto *canvasColumn = new QVBoxLayout;
        canvasColumn->setSpacing(0);
        if (views.summaryBar)
            canvasColumn->addWidget(panel(views.summaryBar(controls)));
        if (views.groupBar)
            canvasColumn->addWidget(panel(views.groupBar(controls)));
        QWidget *canvas = make(views.canvas, core::WorkspaceView::controls, controls);
        focusGoesTo(controls, canvas);
        canvasColumn->addWidget(canvas, 1);
        controlsRow->addLayout(canvasColumn, 1);
        if (views.controlPanel)
            controlsRow->addWidget(panel(views.controlPanel(controls)));
    };
    const auto single = [](const WorkspaceViews::Factory &factory, core::WorkspaceView view, QWidget *scope) {
        return [factory, view, scope] {
            auto *scopeColumn = new QVBoxLayout(scope);
            scopeColumn->setContentsMargins(0, 0, 0, 0);
            QWidget *part = make(factory, view, scope);
            focusGoesTo(scope, part);
            scopeColumn->addWidget(part);
        };
    };
    m_builders[std::size_t(core::WorkspaceView::monitoring)]
        = single(views.statusTable, core::WorkspaceView::monitoring, monitoring);
    m_builders[std::size_t(core::WorkspaceView::computerManager)]
        = single(views.computerManager, core::WorkspaceView::computerManager, computers);

    connect(&m_settings, &core::AppSettingsNotifier::changed, this,
        &WorkspaceContent::applySettings);
    m_shownView = m_settings.state().workspaceView;
    applySettings();
}

QWidget *WorkspaceContent::focusScope(core::WorkspaceView view) const
{
    return m_scopes[std::size_t(view)];
}

core::WorkspaceView WorkspaceContent::currentView() const
{
    return core::WorkspaceView(m_stack->currentIndex());
}

void WorkspaceContent::build(core::WorkspaceView view)
{
    auto &builder = m_builders[std::size_t(view)];
    if (!builder)
        return;
    const auto run = std::exchange(builder, nullptr);
    run();
}

void WorkspaceContent::applySettings()
{
    const core::AppSettings &settings = m_settings.state();
    build(settings.workspaceView);
    m_stack->setCurrentIndex(int(settings.workspaceView));
    if (settings.workspaceView != m_shownView) {
        m_shownView = settings.workspaceView;
        // After this round of events, so that the view now shown takes the keys, not the hidden one.
        QTimer::singleShot(0, this, &WorkspaceContent::focusCurrentView);
    }

    // The panel's first height comes from the real height of the content, known after layout.
    if (settings.showLogs && !m_logPanel && m_laidOut && m_makeLogPanel) {
        m_logPanel = m_makeLogPanel(this, logPanelHeightFor(height()));
        layout()->addWidget(panel(m_logPanel));
    } else if (!settings.showLogs && m_logPanel) {
        // The panel's own close button is what usually turns it off.
        widgets::discardLater(m_logPanel);
        m_logPanel = nullptr;
    }
}

void WorkspaceContent::focusCurrentView()
{
    focusScope(currentView())->setFocus(Qt::OtherFocusReason);
}

void WorkspaceContent::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (!m_laidOut) {
        m_laidOut = true;
        applySettings();
        // Its table takes longer to make than a turn of the loop may take together with its
        // first paint: made now, the switch to it is only its paint.
        QTimer::singleShot(0, this, [this] { build(core::WorkspaceView::monitoring); });
    }
    if (m_logPanel)
        m_logPanel->setMaxHeight(logPanelHeightFor(height()));
}

} // namespace shell
