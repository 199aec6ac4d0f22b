#include "shell/ui/workspace_header.h"

#include "core/app_settings_notifier.h"
#include "l10n/app_localizations.h"
#include "shell/shell_actions.h"
#include "shell/ui/toolbars.h"
#include "widgets/busy_spinner.h"
#include "widgets/compacting_bar.h"
#include "widgets/elided_label.h"
#include "widgets/focus_rules.h"
#include "widgets/icons.h"
#include "widgets/theme_roles.h"
#include "widgets/widget_lifetime.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QStyle>
#include <QToolButton>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace shell {

namespace {
constexpr std::array viewIcons { "grid", "table", "computer" };
constexpr std::array segmentNames { "first", "middle", "last" };
constexpr int openingTextWidth = 260;
} // namespace

WorkspaceHeader::WorkspaceHeader(ShellActions &actions, ShellScreens screens, QWidget *parent)
    : QWidget(parent)
    , m_actions(actions)
    , m_screens(std::move(screens))
{
    setObjectName(u"WorkspaceHeader"_s);
    setAttribute(Qt::WA_StyledBackground);
    setFixedHeight(barHeight);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, 12, 1);
    row->setSpacing(0);

    // The toolbar of the view goes first, at the start of the row.
    row->addSpacing(8);

    // A large file takes seconds to read; the window stays usable and says what it is doing.
    m_openingMark = new QWidget(this);
    m_openingMark->setObjectName(u"openingMark"_s);
    auto *mark = new QHBoxLayout(m_openingMark);
    mark->setContentsMargins(0, 0, 12, 0);
    mark->setSpacing(6);
    mark->addWidget(new widgets::BusySpinner(16, m_openingMark));
    m_openingText = new widgets::ElidedLabel(QString(), m_openingMark);
    m_openingText->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_openingText->setMaximumWidth(openingTextWidth);
    mark->addWidget(m_openingText);
    m_openingMark->hide();
    row->addWidget(m_openingMark);

    auto *views = new QButtonGroup(this);
    views->setExclusive(true);
    for (std::size_t i = 0; i < m_viewButtons.size(); ++i) {
        auto *button = new QToolButton(this);
        button->setCheckable(true);
        button->setProperty("segment", QString::fromLatin1(segmentNames[i]));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setIconSize(QSize(16, 16));
        button->setCursor(Qt::PointingHandCursor);
        button->setFixedHeight(30);
        views->addButton(button, int(i));
        row->addWidget(button);
        m_viewButtons[i] = button;
    }
    connect(views, &QButtonGroup::idClicked, this, [this](int id) { m_actions.showView(core::WorkspaceView(id)); });
    // When the window is narrow, the view switch shows its icons alone first, then the toolbar's
    // buttons do, from its last to its first.
    m_compacting = new widgets::CompactingBar(this);
    connect(&m_actions.settings(), &core::AppSettingsNotifier::changed, this, &WorkspaceHeader::applyView);
    connect(&m_actions.project(), &ProjectStore::openingChanged, this, &WorkspaceHeader::showOpening);
    applyView();
    retranslate();
}

void WorkspaceHeader::showOpening()
{
    const ProjectStore &project = m_actions.project();
    if (project.isOpening()) {
        m_openingText->setText(l10n::AppLocalizations::of(this).openingProject(projectFileName(project.openingPath())));
    }
    m_openingMark->setVisible(project.isOpening());
}

void WorkspaceHeader::applyView()
{
    const core::WorkspaceView view = m_actions.settings().state().workspaceView;
    m_viewButtons[std::size_t(view)]->setChecked(true);
    // Controls and monitoring share one projector toolbar; the computer manager has its own.
    const bool computers = view == core::WorkspaceView::computerManager;
    if (m_toolbar && computers == m_computerToolbar)
        return;
    m_computerToolbar = computers;
    // Made where the header keeps it, so that it is not styled a second time on the way in.
    QWidget *toolbar = computers ? static_cast<QWidget *>(new ComputerToolbar(m_actions, m_screens, this))
                                 : new ProjectorToolbar(m_actions, m_screens, this);
    toolbar->setAutoFillBackground(false);
    auto *row = static_cast<QHBoxLayout *>(layout());
    if (m_toolbar) {
        row->removeWidget(m_toolbar);
        m_toolbar->hide();
        widgets::discardLater(m_toolbar);
    }
    row->insertWidget(0, toolbar, 1);
    widgets::applyPanelFocusRules(toolbar);
    m_toolbar = toolbar;
    m_compacting->clear();
    for (QToolButton *button : m_viewButtons)
        m_compacting->addButton(button);
    QList<QAbstractButton *> actions = toolbar->findChildren<QAbstractButton *>(Qt::FindDirectChildrenOnly);
    std::reverse(actions.begin(), actions.end());
    for (QAbstractButton *button : std::as_const(actions))
        m_compacting->addButton(button);
    m_compacting->refit();
}

void WorkspaceHeader::retranslate()
{
    const auto &messages = l10n::AppLocalizations::of(this);
    const std::array texts { messages.controls(), messages.monitoring(), messages.computerManagement() };
    // The rounded ends belong to the outer segments whichever way the row runs.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    for (std::size_t i = 0; i < m_viewButtons.size(); ++i) {
        const std::size_t end = rtl ? m_viewButtons.size() - 1 - i : i;
        m_viewButtons[i]->setProperty("segment", QString::fromLatin1(segmentNames[end]));
        m_viewButtons[i]->style()->unpolish(m_viewButtons[i]);
        m_viewButtons[i]->style()->polish(m_viewButtons[i]);
        m_viewButtons[i]->setText(QString(texts[i]).replace(u'&', u"&&"_s));
    }
    tintIcons();
    showOpening();
    // Buttons that show their icons alone take the new texts as their tooltips.
    m_compacting->refit();
}

void WorkspaceHeader::tintIcons()
{
    const widgets::ThemeRoles roles = widgets::ThemeRoles::of(this);
    for (std::size_t i = 0; i < m_viewButtons.size(); ++i)
        m_viewButtons[i]->setIcon(widgets::tintedIcon(QString::fromLatin1(viewIcons[i]), roles.onSurface, 16));
}

void WorkspaceHeader::changeEvent(QEvent *event)
{
    // Colours reach only the icons: the buttons are not styled again for them (the style sheet gives
    // each widget its palette as it is polished).
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::LayoutDirectionChange)
        retranslate();
    else if (event->type() == QEvent::PaletteChange)
        tintIcons();
    QWidget::changeEvent(event);
}

} // namespace shell
